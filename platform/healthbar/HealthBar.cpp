#include "platform/healthbar/HealthBar.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"
#include "platform/render/Texture.h"

namespace iw {

namespace {

// 5 x 7 digits, top row first.
constexpr std::array<std::array<const char*, 7>, 10> kDigits = {{
    {"01110", "10001", "10011", "10101", "11001", "10001", "01110"},
    {"00100", "01100", "00100", "00100", "00100", "00100", "01110"},
    {"01110", "10001", "00001", "00010", "00100", "01000", "11111"},
    {"11111", "00010", "00100", "00010", "00001", "10001", "01110"},
    {"00010", "00110", "01010", "10010", "11111", "00010", "00010"},
    {"11111", "10000", "11110", "00001", "00001", "10001", "01110"},
    {"00110", "01000", "10000", "11110", "10001", "10001", "01110"},
    {"11111", "00001", "00010", "00100", "01000", "01000", "01000"},
    {"01110", "10001", "10001", "01110", "10001", "10001", "01110"},
    {"01110", "10001", "10001", "01111", "00001", "00010", "01100"},
}};
// Neighbouring digits are drawn one pixel column closer than the cell width, so their outline
// columns overlap.
constexpr int kCellW = 7, kCellH = 9;  // glyph plus a one-pixel outline all round

// White digits with a dark outline, one cell each, side by side.
std::shared_ptr<Texture> digitAtlas() {
  static std::shared_ptr<Texture> tex;
  if (tex) return tex;
  Image img;
  img.width = kCellW * 10;
  img.height = kCellH;
  img.rgba.assign(size_t(img.width * img.height * 4), 0);
  // Out-of-range positions count as empty, which lets the outline search below look past the
  // glyph's edges.
  auto on = [](int d, int gx, int gy) {  // gy from the top
    return gx >= 0 && gx < 5 && gy >= 0 && gy < 7 && kDigits[size_t(d)][size_t(gy)][gx] == '1';
  };
  for (int d = 0; d < 10; ++d)
    for (int cy = 0; cy < kCellH; ++cy)
      for (int cx = 0; cx < kCellW; ++cx) {
        // Cell coordinates include the border, so glyph pixel (0, 0) sits at cell pixel (1, 1).
        const int gx = cx - 1, gy = cy - 1;
        bool outline = false;
        // A pixel belongs to the outline when it or one of its eight neighbours is lit. Lit pixels
        // pass this test too, so the white case must be checked first when the colour is written.
        for (int dy = -1; dy <= 1 && !outline; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (on(d, gx + dx, gy + dy)) { outline = true; break; }
        const int x = d * kCellW + cx, y = kCellH - 1 - cy;  // image rows start at the bottom
        uint8_t* p = &img.rgba[size_t((y * img.width + x) * 4)];
        if (on(d, gx, gy)) { p[0] = p[1] = p[2] = 255; p[3] = 255; }
        else if (outline) { p[0] = p[1] = p[2] = 20; p[3] = 220; }
      }
  tex = Texture::fromImage(img, false);
  tex->name = "healthbar_digits";
  tex->filterMode = FilterMode::Point;
  tex->wrapMode = WrapMode::Clamp;
  return tex;
}

std::shared_ptr<Mesh> unitQuad() {
  static std::shared_ptr<Mesh> q = makeQuad(vec2(1));
  return q;
}

// A unit quad (centred) showing digit d of the atlas.
std::shared_ptr<Mesh> digitQuad(int d) {
  static std::array<std::shared_ptr<Mesh>, 10> meshes;
  auto& m = meshes[size_t(d)];
  if (m) return m;
  m = std::make_shared<Mesh>();
  m->name = "healthbar_digit" + std::to_string(d);
  // Each digit takes a tenth of the texture's width: digit 3 runs from u = 21/70 = 0.3 to 28/70 =
  // 0.4.
  const float u0 = float(d * kCellW) / float(kCellW * 10), u1 = float((d + 1) * kCellW) / float(kCellW * 10);
  m->setPositions({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}});
  m->setNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
  m->setUvs({{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}});
  m->setIndices({0, 2, 1, 0, 3, 2});
  m->recalculateBounds();
  return m;
}

// Returns null when the shader material cannot be created, and drawFor then draws nothing. Depth
// writes are off so that the stacked translucent layers do not hide each other through the depth
// buffer.
std::shared_ptr<Material> overlayMaterial(Color c, std::shared_ptr<Texture> tex = nullptr) {
  auto m = Material::create("unlit");
  if (!m) return nullptr;
  m->name = "healthbar";
  m->blend = BlendMode::Transparent;
  m->renderQueue = kQueueTransparent + 50;  // after the boats' wakes and spray
  m->depthWrite = false;
  m->cull = CullMode::Off;
  m->setColor(c);
  if (tex) m->setMainTexture(std::move(tex));
  return m;
}

Color mix(Color a, Color b, float t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

}  // namespace

// Two linear ramps meet at yellow. For f = 0.75 the upper ramp runs with t = 0.5, halfway from
// yellow to green; for f = 0.25 the lower one gives halfway from red to yellow.
Color HealthBar::colorFor(float f) {
  const Color red(0.9f, 0.12f, 0.1f), yellow(1.0f, 0.82f, 0.1f), green(0.2f, 0.85f, 0.25f);
  f = clamp01(f);
  return f > 0.5f ? mix(yellow, green, (f - 0.5f) * 2) : mix(red, yellow, f * 2);
}

namespace {
HealthBar::TeamColours g_team;
}

namespace {
std::vector<vec4> g_keepOut;
}

void HealthBar::setScreenKeepOut(std::span<const vec4> boxes) { g_keepOut.assign(boxes.begin(), boxes.end()); }
std::span<const vec4> HealthBar::screenKeepOut() { return g_keepOut; }

vec4 HealthBar::screenBox(vec2 vp, float aspect) const {
  // The bar keeps one size on screen: `pixelWidth` of a 720-high screen for `width` world units.
  const float u = pixelWidth / 720.0f / std::max(width, 1e-3f);  // screen heights per bar unit
  const float halfW = (width * 0.5f + 0.06f) * u / std::max(aspect, 1e-3f);
  const float above = (0.14f + 0.06f + (showValue ? 0.5f * 1.1f : 0.0f)) * u, below = (0.14f + 0.06f) * u;
  return {vp.x - halfW, 1.0f - (vp.y + above), halfW * 2.0f, above + below};
}

bool HealthBar::hiddenByHud(vec2 vp, float aspect) const {
  const vec4 r = screenBox(vp, aspect);
  for (const vec4& b : g_keepOut)
    if (r.x < b.x + b.z && b.x < r.x + r.z && r.y < b.y + b.w && b.y < r.y + r.w) return true;
  return false;
}

void HealthBar::setTeamColours(const TeamColours& c) { g_team = c; }
const HealthBar::TeamColours& HealthBar::teamColours() { return g_team; }

Color HealthBar::fillFor(float f, int32_t team) {
  if (g_team.on && team == 1) return g_team.player;
  if (g_team.on && team == 2) return g_team.enemy;
  return colorFor(f);
}

float HealthBar::worldWidthFor(float depth, float fovDegrees, float px) {
  // The view is 2 d tan(fov / 2) world units high at depth d; on any screen the bar takes the
  // same share of the height as `px` pixels do of 720.
  const float viewHeight = 2.0f * depth * std::tan(glm::radians(fovDegrees) * 0.5f);
  return viewHeight * px / 720.0f;
}

void HealthBar::SetValue(int32_t v) {
  // The inner max keeps the upper bound at 0 or more, since std::clamp is undefined when the
  // bounds are reversed. With maxValue 100, a write of 130 stores 100 and a write of -5 stores 0.
  value = std::clamp(v, int32_t(0), std::max(maxValue, int32_t(0)));
  refresh();
}

void HealthBar::refresh() {
  ++refreshes_;
  text_ = std::to_string(value);
  fillColor_ = fillFor(fraction(), team);
  if (fillMat_) fillMat_->setColor(fillColor_);
}

namespace {
uint64_t g_wakes = 0;
}

uint64_t HealthBar::wakeCount() { return g_wakes; }

void HealthBar::awake() {
  ++g_wakes;
  if (maxValue < 0) {
    log::warn("{}: health bar maximum {} is below 0; using 0", entity().path(), maxValue);
    maxValue = 0;
  }
  value = std::clamp(value, int32_t(0), maxValue);
  refresh();
  // Every digit's quad now: the first time a bar shows a new digit is in the middle of play.
  for (int d = 0; d < 10; ++d) digitQuad(d);
  if (deathEffect) {
    // Cloned under an inactive holder so nothing of it wakes, then parked at the scene's root:
    // it must outlive the vessel.
    Entity* holder = world().createEntity("HealthBarDeathEffectHolder");
    holder->setActive(false);
    Entity* fx = world().instantiate(*deathEffect.get(), holder);
    fx->setActive(false);
    fx->setParent(nullptr, true);
    world().destroyImmediate(holder);
    world().prepareTree(*fx);
    effect_ = fx;
  }
}

// A second call neither moves nor restarts the effect. The flag is set even without an effect, and
// it tells onDestroy to leave a shown effect in the scene.
void HealthBar::death() {
  if (!effectShown_) {
    if (Entity* fx = effect_.get()) {
      fx->setPositionAndRotation(entity().position() + vec3(0, 3, 0), entity().rotation());
      fx->setActive(true);
    }
    effectShown_ = true;
  }
  // The entity lives until the end of the frame, so this flag stops the bar from being drawn in
  // the meantime.
  dead_ = true;
  world().destroy(&entity());
}

void HealthBar::onEnable() {
  // The callback captures this, so the hook must not outlive the component; onDisable and
  // onDestroy both drop it. Without a render system no hook is taken and nothing is drawn.
  if (auto* rs = world().system<RenderSystem>()) hook_ = rs->addPreCull([this](Camera& c) { drawFor(c); });
}

void HealthBar::onDisable() { hook_.reset(); }

void HealthBar::onDestroy() {
  hook_.reset();
  // An effect that was never shown would linger inactive in the scene.
  if (!effectShown_)
    if (Entity* fx = effect_.get()) world().destroy(fx);
}

void HealthBar::ensureMaterials() {
  if (frameMat_) return;
  frameMat_ = overlayMaterial(Color(0.02f, 0.03f, 0.05f, 0.75f));
  // A red back would read as a team colour beside the team fills: grey then.
  backMat_ = overlayMaterial(g_team.on && team != 0 ? Color(0.12f, 0.13f, 0.15f, 0.85f) : Color(0.25f, 0.05f, 0.05f, 0.85f));
  fillMat_ = overlayMaterial(fillColor_);
  textMat_ = overlayMaterial(Color(1, 1, 1, 1), digitAtlas());
}

void HealthBar::drawFor(Camera& cam) {
  // The minimap and other orthographic or offscreen views show icons, not bars.
  if (!visible || dead_ || cam.orthographic || cam.targetTexture) return;
  auto* rs = world().system<RenderSystem>();
  if (!rs) return;
  ensureMaterials();
  if (!frameMat_ || !backMat_ || !fillMat_ || !textMat_) return;

  const Entity& ce = cam.entity();
  const quat rot = ce.rotation();
  const vec3 camFwd = ce.forward(), camPos = ce.position();
  const vec3 anchor = entity().renderPosition() + vec3(0, offset, 0);  // rides the drawn boat
  if (rs->warmingUp()) {
    // Every digit once, as a speck: a digit's first upload would otherwise come in play.
    const mat4 speck = glm::translate(mat4(1), anchor) * glm::scale(mat4(1), vec3(1e-4f));
    for (int d = 0; d < 10; ++d) rs->drawMesh(digitQuad(d), speck, textMat_, 0, &cam);
  }
  const vec3 toBar = anchor - camPos;
  const float along = glm::dot(toBar, camFwd);
  if (along <= cam.nearClipPlane) return;  // behind the camera
  if (!g_keepOut.empty() && cam.pixelHeight() > 0 &&
      hiddenByHud(vec2(cam.worldToViewportPoint(anchor)), float(cam.pixelWidth()) / float(cam.pixelHeight())))
    return;
  // One size on screen: a close enemy's bar must not fill the view, a far one stays readable.
  const float s = worldWidthFor(along, cam.fieldOfView, pixelWidth) / std::max(width, 1e-3f);
  const vec3 right = ce.right(), up = ce.up();
  const float w = width * s, h = 0.28f * s;
  auto model = [&](vec3 centre, float sx, float sy, float towardCam) {
    const vec3 c = centre - camFwd * towardCam;
    return glm::translate(mat4(1), c) * glm::mat4_cast(rot) * glm::scale(mat4(1), vec3(sx, sy, 1));
  };
  const float pad = 0.06f * s;
  rs->drawMesh(unitQuad(), model(anchor, w + pad * 2, h + pad * 2, 0.00f), frameMat_, 0, &cam);
  rs->drawMesh(unitQuad(), model(anchor, w, h, 0.01f * s), backMat_, 0, &cam);
  const float f = clamp01(fraction());
  if (f > 0) {
    const vec3 left = anchor - right * (w * 0.5f);
    rs->drawMesh(unitQuad(), model(left + right * (w * f * 0.5f), w * f, h, 0.02f * s), fillMat_, 0, &cam);
  }
  if (showValue && !text_.empty()) {
    const float th = 0.5f * s, cw = th * float(kCellW) / float(kCellH), adv = th * float(kCellW - 1) / float(kCellH);
    const float total = adv * float(text_.size() - 1) + cw;
    const vec3 base = anchor + up * (h * 0.5f + pad + th * 0.55f) - right * (total * 0.5f - cw * 0.5f);
    for (size_t i = 0; i < text_.size(); ++i) {
      const int d = text_[i] - '0';
      if (d < 0 || d > 9) continue;
      rs->drawMesh(digitQuad(d), model(base + right * (adv * float(i)), cw, th, 0.03f * s), textMat_, 0, &cam);
    }
  }
}

void HealthBar::describe() {
  TypeBuilder<HealthBar>::component("HealthBar")
      .field("value", &HealthBar::value)
      .field("maxValue", &HealthBar::maxValue)
      .field("deathEffect", &HealthBar::deathEffect)
      .field("offset", &HealthBar::offset)
      .field("width", &HealthBar::width)
      .field("pixelWidth", &HealthBar::pixelWidth)
      .field("showValue", &HealthBar::showValue)
      .field("team", &HealthBar::team)
      .field("visible", &HealthBar::visible)
      .computed("dead", [](HealthBar& h) { return h.dead(); })
      .computed("valueText", [](HealthBar& h) { return h.valueText(); })
      .op("GetValue", &HealthBar::GetValue)
      .op("SetValue", &HealthBar::SetValue)
      .op("death", &HealthBar::death);
}

}  // namespace iw
