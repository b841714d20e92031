#include "game/combat/RamWarning.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"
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
  if (marker.tmpl) {
    Entity* m = world().instantiate(*marker.tmpl, enemy.position() + vec3(0, height, 0), quat(1, 0, 0, 0), &enemy);
    m->setLocalPosition(vec3(0, height, 0));
    m->setActive(false);
    w.marker = m;
    std::vector<MeshRenderer*> rs;
    m->getComponentsInChildren<MeshRenderer>(rs, true);
    for (MeshRenderer* r : rs) w.lights.push_back(r);
  }
  // The tone lives on the enemy itself, so it sounds on while the marker blinks off.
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

Entity* RamWarning::markerOf(const Entity& e) const {
  for (const Watch& w : watch_)
    if (w.driver && &w.driver->entity() == &e) return w.marker.get();
  return nullptr;
}

AudioSource* RamWarning::toneOf(const Entity& e) const {
  for (const Watch& w : watch_)
    if (w.driver && &w.driver->entity() == &e) return w.tone.get();
  return nullptr;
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
    if (Entity* m = w.marker.get()) {
      if (on) {
        w.phase += dt * (flashLow + (flashHigh - flashLow) * p);
        const bool lit = std::fmod(w.phase, 1.0f) < 0.6f;
        if (!m->activeSelf()) m->setActive(true);
        for (const Ref<MeshRenderer>& r : w.lights)
          if (r) r->visible = lit;
        // Swells as the ram nears, and always stands upright over the hull.
        m->setLocalScale(vec3(1.0f + 0.6f * p));
        m->setRotation(quat(1, 0, 0, 0));
      } else if (m->activeSelf()) {
        m->setActive(false);
        w.phase = 0;
      }
    }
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

void RamWarning::describe() {
  TypeBuilder<RamWarning>::component("RamWarning")
      .field("marker", &RamWarning::marker)
      .field("height", &RamWarning::height)
      .field("toneLow", &RamWarning::toneLow)
      .field("toneHigh", &RamWarning::toneHigh)
      .field("flashLow", &RamWarning::flashLow)
      .field("flashHigh", &RamWarning::flashHigh)
      .field("volume", &RamWarning::volume)
      .computed("watched", [](RamWarning& w) { return int32_t(w.watched()); })
      .computed("warning", [](RamWarning& w) { return int32_t(w.warning()); });
}

}  // namespace iw
