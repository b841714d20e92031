#include "game/hud/TargetLocator.h"

#include <algorithm>
#include <cmath>

#include "game/hud/EnemyArrows.h"
#include "game/hud/HudPalette.h"
#include "game/hud/HudTextures.h"
#include "platform/core/Entity.h"
#include "platform/core/World.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Gui.h"
#include "platform/render/RenderCodecs.h"

namespace iw {

namespace {
// A zero vector stays zero, so an entity at the locator's own position fails the cone test
// instead of turning into NaN.
vec3 direction(vec3 from, vec3 to) {
  const vec3 d = to - from;
  const float len = glm::length(d);
  return len > 0 ? d / len : vec3(0);
}
}  // namespace

void TargetLocator::start() {
  instance = this;
  keepOut_.reserve(16);  // sized before play: the GUI pass never grows it
}

// Clears the pointer only while it is still this locator's, so a newer locator that has already
// started stays registered.
void TargetLocator::onDestroy() {
  if (instance == this) instance = nullptr;
}

Camera* TargetLocator::findCamera() const {
  if (Camera* c = Camera::main()) return c;
  if (RenderSystem* rs = RenderSystem::active())
    if (Camera* c = rs->currentCamera()) return c;
  // Outside rendering there is no current camera; any enabled camera of the scene will do.
  auto all = Camera::all(&world());
  return all.empty() ? nullptr : all.front();
}

// A camera already held is kept; without one the search runs again on each update.
void TargetLocator::update() {
  if (!CurrentCamera) CurrentCamera = findCamera();
}

bool TargetLocator::isCandidate(const Entity& e) const {
  const vec3 p = entity().position();
  const vec3 d = direction(p, e.position());
  // With a unit forward axis, 0.8 admits directions within about 37 degrees of it. A dot product
  // equal to the limit passes, while a distance equal to DistanceLock does not.
  if (glm::dot(d, entity().forward()) < AimDirection) return false;
  return glm::distance(p, e.position()) < DistanceLock;
}

// The limit of 0.5 is 60 degrees off the camera's axis. A point behind the camera gives a negative
// product, so it is dropped before it is projected.
bool TargetLocator::inView(const Camera& cam, vec3 p) const {
  const vec3 c = direction(cam.entity().position(), p);
  return glm::dot(c, cam.entity().forward()) > 0.5f;
}

// Rests the bottom edge on the point: (400, 300) with a 64x32 texture on height 1080 gives x 368,
// y 748, and 748 + 32 = 1080 - 300.
vec4 TargetLocator::markerRect(vec2 s, int w, int th, float h) {
  return {s.x - float(w / 2), h - s.y - float(th), float(w), float(th)};
}

// Puts the middle on the point instead: the same input gives y 764.
vec4 TargetLocator::centredRect(vec2 s, int w, int th, float h) {
  return {s.x - float(w / 2), h - s.y - float(th / 2), float(w), float(th)};
}

vec4 TargetLocator::clearOfBar(vec4 r, float barTop, float gap) {
  r.y = std::min(r.y, barTop - gap - r.w);
  return r;
}

std::string TargetLocator::lockedLabel(const std::string& name, float distance) {
  return name + " " + std::to_string(int32_t(std::floor(distance))) + "m.";
}

Texture* TargetLocator::lockOnTexture() {
  const HudPalette& pal = HudPalette::current();
  if (!pal.colourBlind || !TargetLockOnTexture) return TargetLockOnTexture.get();
  // The marker in the enemy's colour of the colour-blind-safe palette, drawn once per level.
  if (!paletteLockOn_) {
    const hud::HudImage img = hud::makeLockOnMarker(TargetLockOnTexture->width(), TargetLockOnTexture->height(),
                                                    {pal.enemy.r, pal.enemy.g, pal.enemy.b}, {1.0f, 1.0f, 1.0f});
    Image gl;
    gl.width = img.width;
    gl.height = img.height;
    gl.rgba.resize(img.rgba.size());
    const size_t row = size_t(img.width) * 4;
    for (int y = 0; y < img.height; ++y)  // GL rows run bottom-up
      std::copy_n(img.rgba.begin() + ptrdiff_t(size_t(img.height - 1 - y) * row), row, gl.rgba.begin() + ptrdiff_t(size_t(y) * row));
    paletteLockOn_ = Texture::fromImage(gl, false);
  }
  return paletteLockOn_.get();
}

namespace {
// The GUI rectangle of an entity's floating bar and number; false when it has none shown.
bool barRect(const Entity& root, const Camera& cam, float h, vec4& out) {
  const HealthBar* bar = root.getComponent<HealthBar>();
  if (!bar || !bar->visible || bar->dead() || cam.pixelHeight() <= 0) return false;
  const vec3 vp = cam.worldToViewportPoint(root.renderPosition() + vec3(0, bar->offset, 0));
  if (vp.z <= 0) return false;
  const vec4 b = bar->screenBox(vec2(vp), float(cam.pixelWidth()) / float(cam.pixelHeight()));
  const float w = h * float(cam.pixelWidth()) / float(cam.pixelHeight());
  out = vec4(b.x * w, b.y * h, b.z * w, b.w * h);
  return true;
}
}  // namespace

void TargetLocator::drawMarker(Entity& e, Camera* cam, float h) {
  if (!ShowHUD || !cam) return;
  const vec3 p = e.renderPosition();  // on the drawn boat
  if (!inView(*cam, p)) return;
  const vec3 s = cam->worldToScreenPoint(p);
  if (Texture* t = lockOnTexture()) {
    vec4 r = markerRect(vec2(s), t->width(), t->height(), h);
    // A far boat's marker point sits just above its bar: the chevron then points at the bar's
    // number from above instead of covering it.
    vec4 bar;
    if (barRect(e.parent() ? *e.parent() : e, *cam, h, bar)) r = clearOfBar(r, bar.y);
    if (EnemyArrows::overlaps(r, keepOut_)) return;
    Gui::DrawTexture(GuiRect(r.x, r.y, r.z, r.w), t);
  }
}

void TargetLocator::drawLocked(Entity& e, Camera* cam, float h) {
  if (!ShowHUD || !cam) return;
  const vec3 p = e.renderPosition();
  if (!inView(*cam, p)) return;
  const vec3 s = cam->worldToScreenPoint(p);
  if (Texture* t = TargetLockedTexture.get()) {
    const vec4 r = centredRect(vec2(s), t->width(), t->height(), h);
    Gui::DrawTexture(GuiRect(r.x, r.y, r.z, r.w), t);
  }
  const float dist = glm::distance(entity().position(), e.position());
  Gui::Label(GuiRect(s.x + 40, h - s.y, 200, 30), lockedLabel(e.name, dist));
}

void TargetLocator::drawCrosshair(Camera* cam, float h) {
  if (!ShowCrosshair || !cam) return;
  const vec3 p = cam->worldToScreenPoint(AimPoint);
  crosshairPos += (p - crosshairPos) / 5.0f;
  if (Texture* t = CrosshairTexture.get()) {
    vec4 r = centredRect(vec2(crosshairPos), t->width(), t->height(), h);
    // From the chase camera the aim point can fall on the boat's own bar: keep the number readable.
    vec4 bar;
    if (barRect(entity(), *cam, h, bar) && EnemyArrows::overlaps(r, std::span<const vec4>(&bar, 1)))
      r = clearOfBar(r, bar.y);
    Gui::DrawTexture(GuiRect(r.x, r.y, r.z, r.w), t);
  }
}

bool TargetLocator::panelUp() const { return !ShowHUD || world().time().timeScale <= 0; }

void TargetLocator::onGui() {
  if (!OnActive) return;
  // The pause, fail, complete and time's-up panels cover the view: aiming marks over them only
  // confuse. The level manager clears ShowHUD for some of them; every one of them stops time.
  if (panelUp()) return;
  Camera* cam = CurrentCamera.get();
  const float h = float(Gui::screenHeight());
  if (!keepOutLooked_) {
    arrows_ = world().findComponent<EnemyArrows>();  // one per HUD scene, there from the start
    keepOutLooked_ = true;
  }
  if (auto* arrows = static_cast<EnemyArrows*>(arrows_.get()))
    arrows->hudBoxes(vec2(float(Gui::screenWidth()), h), keepOut_);
  else
    keepOut_.clear();
  if (Seeker) {
    if (Entity* t = target.get(); t && t->activeInHierarchy()) drawLocked(*t, cam, h);
    for (const std::string& tag : TargetTag) {
      // One search per tag: the list is the same as a search that only tests for emptiness.
      world().findAllWithTag(tag, found_);
      for (Entity* e : found_) {
        if (!isCandidate(*e)) continue;
        drawMarker(*e, cam, h);
      }
    }
  }
  drawCrosshair(cam, h);
}

// Drops the pitch and rescales to length 1, so a raised bow doesn't shorten the reach: forward (0,
// 0.6, 0.8) from the origin with 40 and 1.5 gives (0, 1.5, 40).
vec3 AimAhead::pointAhead(vec3 position, vec3 forward, float dist, float h) {
  vec3 flat(forward.x, 0, forward.z);
  const float len = glm::length(flat);
  flat = len > 1e-4f ? flat / len : kForward;  // straight up or down: keep aiming north
  return position + flat * dist + vec3(0, h, 0);
}

void AimAhead::update() {
  if (auto* loc = getComponent<TargetLocator>())
    loc->AimPoint = pointAhead(entity().position(), entity().forward(), distance, height);
}

void TargetLocator::describe() {
  TypeBuilder<TargetLocator>::component("TargetLocator")
      .field("TargetTag", &TargetLocator::TargetTag)
      .field("OnActive", &TargetLocator::OnActive)
      .field("ShowHUD", &TargetLocator::ShowHUD)
      .field("ShowCrosshair", &TargetLocator::ShowCrosshair)
      .field("CrosshairTexture", &TargetLocator::CrosshairTexture)
      .field("TargetLockOnTexture", &TargetLocator::TargetLockOnTexture)
      .field("TargetLockedTexture", &TargetLocator::TargetLockedTexture)
      .field("DistanceLock", &TargetLocator::DistanceLock)
      .field("AimDirection", &TargetLocator::AimDirection)
      .field("Seeker", &TargetLocator::Seeker)
      .field("TimeToLock", &TargetLocator::TimeToLock)
      .field("AimPoint", &TargetLocator::AimPoint)
      .field("CurrentCamera", &TargetLocator::CurrentCamera)
      .field("crosshairPos", &TargetLocator::crosshairPos)
      .field("target", &TargetLocator::target)
      .staticField("instance", &TargetLocator::instance);
}

void AimAhead::describe() {
  TypeBuilder<AimAhead>::component("AimAhead")
      .field("distance", &AimAhead::distance)
      .field("height", &AimAhead::height);
}

}  // namespace iw
