#include "game/combat/RamWarning.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/render/Camera.h"
#include "platform/ui/Gui.h"
#include "platform/vehicle/ComputerDriver.h"
#include "game/GameTags.h"

namespace iw {

// A short looped beep (two pulses of a bright tone); the source's pitch makes it rise.
AudioClipPtr RamWarning::makeTone() {
  constexpr int kRate = 22050;
  constexpr float kSeconds = 0.25f, kHz = 880.0f;  // 220 whole cycles: the loop has no click
  const int n = int(kRate * kSeconds);
  std::vector<int16_t> s(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float t = float(i) / kRate;
    const float pulse = std::fmod(t * 8.0f, 1.0f) < 0.6f ? 1.0f : 0.0f;  // 8 pulses a second
    const float v = std::sin(6.2831853f * kHz * t) + 0.3f * std::sin(6.2831853f * 2 * kHz * t);
    s[size_t(i)] = int16_t(std::clamp(v * pulse * 0.45f, -1.0f, 1.0f) * 32767.0f);
  }
  return AudioClip::fromSamples("ram_warning", kRate, 1, std::move(s));
}

// Enemies are the drivers that hunt the player; they are all spawned when the level starts,
// looked for again now and then in case a scene adds one later. The walk captures only `this`
// and builds no list; new drivers are set up after it, as that adds to the tree being walked.
void RamWarning::scan() {
  if (boxes_.capacity() < 32) boxes_.reserve(32);  // before play reaches the GUI pass
  fresh_.clear();
  world().forEachEntity([this](Entity& e) {
    if (!e.activeInHierarchy()) return;
    ComputerDriver* d = e.getComponent<ComputerDriver>();
    if (!d || d->targetTag != tags::Player || e.tag == tags::Player) return;
    const bool known = std::any_of(watch_.begin(), watch_.end(), [d](const Watch& w) { return w.driver.get() == d; });
    if (!known) fresh_.push_back(d);
  });
  for (ComputerDriver* d : fresh_) watch(d);
  fresh_.clear();
}

void RamWarning::watch(ComputerDriver* d) {
  Watch w;
  w.driver = d;
  Entity& enemy = d->entity();
  // The tone lives on the enemy itself, so it sounds on while the badge blinks off.
  AudioSource* a = enemy.addComponent<AudioSource>();
  if (!clip_) clip_ = makeTone();
  a->clip = clip_;
  a->loop = true;
  a->spatialBlend = 1.0f;
  a->minDistance = 10;
  a->maxDistance = 300;
  a->volume = volume;
  w.tone = a;
  watch_.push_back(std::move(w));
}

const RamWarning::Watch* RamWarning::find(const Entity& e) const {
  for (const Watch& w : watch_)
    if (w.driver && &w.driver->entity() == &e) return &w;
  return nullptr;
}

bool RamWarning::windingUp(const Entity& e, bool* lit) const {
  const Watch* w = find(e);
  if (lit) *lit = w && w->lit;
  return w && w->on;
}

AudioSource* RamWarning::toneOf(const Entity& e) const {
  const Watch* w = find(e);
  return w ? w->tone.get() : nullptr;
}

bool RamWarning::badgeOf(const Entity& e, vec2* centre, float* diameter) const {
  const Watch* w = find(e);
  if (!w || !w->drawn) return false;
  if (centre) *centre = w->centre;
  if (diameter) *diameter = w->diameter;
  return true;
}

bool RamWarning::place(vec3 enemy, vec3 anchor, vec2 screen, float diameter, float clear, vec2& centre) {
  // An enemy beside or behind the camera projects to nonsense (a point behind the camera lands
  // mirrored on the screen): its edge arrow shows the cue.
  if (!(enemy.z > 0 && enemy.x >= 0 && enemy.x <= 1 && enemy.y >= 0 && enemy.y <= 1)) return false;
  // The anchor over a boat right under the camera may lie behind it: fall back to the boat.
  const vec2 v = anchor.z > 0 ? vec2(anchor) : vec2(enemy);
  const float r = diameter * 0.5f + 4;
  const float bottom = std::min((1 - v.y) * screen.y, (1 - enemy.y) * screen.y - clear);
  centre.x = std::clamp(v.x * screen.x, r, std::max(r, screen.x - r));
  centre.y = std::clamp(bottom - diameter * 0.5f, r, std::max(r, screen.y - r));
  return true;
}

vec2 RamWarning::clearOfBoxes(vec2 c, float dia, vec2 screen, std::span<const vec4> boxes) {
  const float r = dia * 0.5f + 4.0f;
  for (int pass = 0; pass < 2; ++pass) {  // a move out of one box may land in a neighbour
    for (const vec4& b : boxes) {
      if (c.x + r <= b.x || b.x + b.z <= c.x - r || c.y + r <= b.y || b.y + b.w <= c.y - r) continue;
      const std::array<vec2, 4> moves{vec2(b.x - r - c.x, 0), vec2(b.x + b.z + r - c.x, 0),
                                      vec2(0, b.y - r - c.y), vec2(0, b.y + b.w + r - c.y)};
      vec2 best = c;
      float bestLen = 1e30f;
      for (const vec2& m : moves) {
        const vec2 p = c + m;
        if (p.x < r || p.y < r || p.x > screen.x - r || p.y > screen.y - r) continue;
        if (const float len = glm::length(m); len < bestLen) bestLen = len, best = p;
      }
      c = best;
    }
  }
  return c;
}

void RamWarning::update() {
  const float dt = world().time().deltaTime;
  nextScan_ -= dt;
  if (nextScan_ <= 0) {
    nextScan_ = 2.0f;
    scan();
  }
  warning_ = 0;
  for (Watch& w : watch_) {
    ComputerDriver* d = w.driver.get();
    const bool on = d && d->isActiveAndEnabled() && d->mode() == ComputerDriver::Mode::WindUp;
    const float p = on ? d->windUpProgress() : 0.0f;
    if (on) ++warning_;
    if (on) {
      w.phase += dt * (flashLow + (flashHigh - flashLow) * p);
      w.lit = std::fmod(w.phase, 1.0f) < 0.6f;
    } else {
      w.phase = 0;
      w.lit = false;
    }
    w.on = on;
    if (AudioSource* a = w.tone.get()) {
      if (on) {
        a->pitch = toneLow + (toneHigh - toneLow) * p;
        if (!a->isPlaying()) a->play();
      } else if (a->isPlaying()) {
        a->stop();
      }
    }
  }
}

void RamWarning::onGui() {
  for (Watch& w : watch_) w.drawn = false;
  if (world().time().timeScale <= 0 || warning_ == 0) return;  // a panel is up, or nobody winds up
  Camera* cam = Camera::main();
  if (!cam) return;
  const vec2 screen{float(Gui::screenWidth()), float(Gui::screenHeight())};
  const float k = screen.y / 720.0f;  // sizes are authored for a 720-pixel-high screen
  const float dia = size * k;
  GuiStyle mark = GuiStyle::label();
  mark.fontSize = dia * 0.78f;
  mark.fontStyle = ui::FontStyle::Bold;
  mark.alignment = ui::TextAnchor::MiddleCenter;
  // The HUD's boxes in pixels, from the fractions of the screen the enemy bars read.
  boxes_.clear();
  for (const vec4& b : HealthBar::screenKeepOut())
    boxes_.push_back(vec4(b.x * screen.x, b.y * screen.y, b.z * screen.x, b.w * screen.y));
  for (Watch& w : watch_) {
    ComputerDriver* d = w.driver.get();
    if (!w.on || !d) continue;
    // In view or not as the edge arrows judge it (the body's position); drawn on the drawn boat.
    const vec3 p = d->entity().renderPosition();
    vec2 c;
    if (!place(cam->worldToViewportPoint(d->entity().position()), cam->worldToViewportPoint(p + vec3(0, height, 0)),
               screen, dia, clear * k, c))
      continue;
    c = clearOfBoxes(c, dia, screen, boxes_);
    w.drawn = true;
    w.centre = c;
    w.diameter = dia;
    // Dimmed rather than gone between flashes, so the eye does not lose it.
    const float a = w.lit ? 1.0f : 0.45f;
    std::array<vec2, 16> ring, disc;
    for (size_t i = 0; i < ring.size(); ++i) {
      const float t = 6.2831853f * float(i) / float(ring.size());
      const vec2 u(std::cos(t), std::sin(t));
      ring[i] = c + u * (dia * 0.5f + 3 * k);
      disc[i] = c + u * (dia * 0.5f);
    }
    Gui::DrawPolygon(ring, Color(1.0f, 0.95f, 0.85f, 0.9f * a));
    Gui::DrawPolygon(disc, w.lit ? Color(0.95f, 0.12f, 0.08f, 1.0f) : Color(0.55f, 0.08f, 0.06f, 0.6f));
    Gui::Label(GuiRect(c.x - dia / 2, c.y - dia / 2, dia, dia), "!", mark);
  }
}

void RamWarning::describe() {
  TypeBuilder<RamWarning>::component("RamWarning")
      .field("height", &RamWarning::height)
      .field("size", &RamWarning::size)
      .field("clear", &RamWarning::clear)
      .field("toneLow", &RamWarning::toneLow)
      .field("toneHigh", &RamWarning::toneHigh)
      .field("flashLow", &RamWarning::flashLow)
      .field("flashHigh", &RamWarning::flashHigh)
      .field("volume", &RamWarning::volume)
      .computed("watched", [](RamWarning& w) { return int32_t(w.watched()); })
      .computed("warning", [](RamWarning& w) { return int32_t(w.warning()); });
}

}  // namespace iw
