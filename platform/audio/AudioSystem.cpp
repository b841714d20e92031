/*
 * Gives attached sources their voices on a backend and moves all sound forward once a frame.
 * Starting and stopping act on the backend at once; endFrame() then sends the ear and current
 * parameters, advances the backend, reads back what still plays and retires finished one-shots.
 * sources_ and listeners_ hold raw pointers, so components must detach before they go away, while
 * the one-shot pool holds Refs that are checked before use.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"

namespace iw {

// These defaults stand when the scene has no entity to listen from.
struct ListenerPose {
  vec3 position{0};
  vec3 forward = kForward;
  vec3 up = kUp;
};

// Inverse-distance falloff mixed with full volume by spatialBlend. With min 2, max 10 and distance
// 8, a blend of 1 gives 2 / 8 = 0.25 and a blend of 0.5 gives 0.625; from distance 10 on, full
// blend stays at 0.2. The small floor on min prevents division by zero, and a max below min is
// raised to min, which gives 1 everywhere.
float audioAttenuation(float distance, float minDistance, float maxDistance, float spatialBlend) {
  const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
  const float lo = std::max(minDistance, 1e-4f);
  const float hi = std::max(maxDistance, lo);
  const float d = std::clamp(distance, lo, hi);
  const float att = lo / d;
  return (1.0f - blend) + blend * att;
}

AudioSystem::AudioSystem(World& world, Options o) : world_(&world), options_(o) {
  if (o.output != AudioOutput::Silent) {
    std::string err;
    backend_ = makeOpenAlBackend(o.output == AudioOutput::Loopback, o.loopbackRate, &err);
    if (backend_) {
      log::info("audio: {} output", backend_->name());
    } else {
      // No device is no error: the game runs silent, and says so once per run.
      static bool told = false;
      // A failed loopback request is reported each time, a missing device only the first time.
      if (!told || o.output == AudioOutput::Loopback) log::warn("audio: {}; running silent", err);
      told = true;
    }
  }
  // The other methods use backend_ without a null check, so the constructor falls back to the
  // silent one.
  if (!backend_) {
    backend_ = makeSilentBackend();
    if (o.output == AudioOutput::Silent) log::info("audio: silent output");
  }
}

void AudioSystem::addedToWorld() {
  // Sources that were enabled before the system came.
  world_->forEachEntity([this](Entity& e) {
    if (!e.activeInHierarchy()) return;
    for (auto* s : e.getComponents<AudioSource>())
      if (s->enabled()) {
        // attach() ignores a source that already belongs to this system, so none is listed twice.
        attach(s);
        if (s->isPlaying()) startVoice(*s);
      }
    for (auto* l : e.getComponents<AudioListener>())
      if (l->enabled()) attach(l);
  });
}

AudioSystem::~AudioSystem() {
  // Components may outlive the system. Clearing their back pointers keeps a later onDisable() or
  // onDestroy() from calling into a destroyed object.
  for (auto* s : sources_) {
    for (auto& o : s->oneShots_) o.voice = 0;
    s->system_ = nullptr;
    s->voice_ = 0;
  }
  for (auto* l : listeners_) l->system_ = nullptr;
}

bool AudioSystem::audible() const { return backend_->audible(); }
std::string AudioSystem::backendName() const { return backend_->name(); }

void AudioSystem::setGlobalVolume(float v) {
  if (World* w = World::currentOrNull())
    if (auto* a = of(*w)) a->setVolume(v);
}

void AudioSystem::setGlobalPause(bool p) {
  if (World* w = World::currentOrNull())
    if (auto* a = of(*w)) a->setPaused(p);
}

void AudioSystem::setVolume(float v) { volume_ = std::clamp(v, 0.0f, 1.0f); }

void AudioSystem::setPaused(bool p) {
  paused_ = p;
  backend_->setPaused(p);
}

void AudioSystem::attach(AudioSource* s) {
  if (s->system_ == this) return;
  s->system_ = this;
  sources_.push_back(s);
}

void AudioSystem::detach(AudioSource* s) {
  if (s->system_ != this) return;
  if (s->voice_) backend_->destroyVoice(s->voice_);
  for (auto& o : s->oneShots_)
    if (o.voice) backend_->destroyVoice(o.voice);
  s->voice_ = 0;
  s->system_ = nullptr;
  sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end());
}

void AudioSystem::attach(AudioListener* l) {
  if (l->system_ == this) return;
  l->system_ = this;
  listeners_.push_back(l);
}

void AudioSystem::detach(AudioListener* l) {
  if (l->system_ != this) return;
  l->system_ = nullptr;
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

const Entity* AudioSystem::listenerEntity() const {
  // The first attached listener wins, then this world's main camera, then an entity tagged
  // MainCamera. Camera::main() can belong to another world, hence the world comparison.
  if (!listeners_.empty()) return &listeners_.front()->entity();
  if (const Camera* c = Camera::main(); c && &c->world() == world_) return &c->entity();
  // A main camera whose Camera component has not come up (or headless scenes without one);
  // remembered so the search does not run every frame.
  if (const Entity* e = taggedCamera_.get(); e && e->tag == "MainCamera" && e->activeInHierarchy()) return e;
  // Reached when the remembered entity is gone, retagged or inactive. A null result is not
  // remembered as such, so the next call searches again.
  taggedCamera_ = world_->findWithTag("MainCamera");
  return taggedCamera_.get();
}

ListenerPose AudioSystem::ear() const {
  ListenerPose p;
  if (const Entity* e = listenerEntity()) {
    p.position = e->position();
    p.forward = e->forward();
    p.up = e->up();
  }
  return p;
}

// Also writes the gain through the reference; callers pass s.gain_, which is what effectiveGain()
// reports. A negative volume counts as 0, and any blend above 0 makes the voice positional.
static VoiceParams paramsFor(AudioSource& s, float& gain, const ListenerPose& ear) {
  const vec3 pos = s.entity().position();
  gain = std::max(s.volume, 0.0f) * audioAttenuation(glm::length(pos - ear.position), s.minDistance, s.maxDistance, s.spatialBlend);
  VoiceParams p;
  p.gain = gain;
  p.pitch = s.pitch;
  p.loop = s.loop;
  p.positional = s.spatialBlend > 0.0f;
  p.position = pos;
  return p;
}

void AudioSystem::applyParams(AudioSource& s, const ListenerPose& ear) {
  VoiceParams p = paramsFor(s, s.gain_, ear);
  if (s.voice_) backend_->setParams(s.voice_, p);
  // Cleared only after the source's own voice has its parameters: one-shots share its pitch and
  // position, but a looping one would never finish. Their gain is scaled on top, so 0.5 with a
  // scale of 0.4 gives 0.2.
  p.loop = false;
  for (auto& o : s.oneShots_) {
    VoiceParams q = p;
    q.gain = p.gain * o.scale;
    if (o.voice) backend_->setParams(o.voice, q);
  }
}

void AudioSystem::startVoice(AudioSource& s) {
  // The voice is kept between plays and released in detach(), so a restart reuses it.
  if (!s.voice_) s.voice_ = backend_->createVoice();
  if (!s.voice_) {
    // Out of voices: the sound is dropped (logged by the backend), not left "playing" forever.
    s.playing_ = false;
    return;
  }
  backend_->start(s.voice_, s.playingClip_, paramsFor(s, s.gain_, ear()));
}

void AudioSystem::stopVoice(AudioSource& s) {
  if (s.voice_) backend_->stop(s.voice_);
  for (auto& o : s.oneShots_)
    if (o.voice) backend_->destroyVoice(o.voice);
}

void AudioSystem::startOneShot(AudioSource& s) {
  auto& o = s.oneShots_.back();
  o.voice = backend_->createVoice();
  // The entry stays in the list with voice 0, and the next endFrame() removes it.
  if (!o.voice) return;
  VoiceParams p = paramsFor(s, s.gain_, ear());
  p.gain *= o.scale;
  p.loop = false;
  backend_->start(o.voice, o.clip, p);
}

void AudioSystem::endFrame() {
  // One pose serves the listener and every source, so distances and panning agree within the
  // frame.
  const ListenerPose pose = ear();
  backend_->setListener(pose.position, pose.forward, pose.up, volume_);
  for (auto* s : sources_) applyParams(*s, pose);
  // Sound runs in real (unscaled) time: pausing the game does not freeze the music.
  backend_->advance(world_->time().unscaledDeltaTime, options_.captureLoopback ? &captured_ : nullptr);
  for (auto* s : sources_) {
    if (s->playing_ && s->voice_) {
      float t = 0;
      // When the voice has ended, playing_ turns false and the time goes back to 0.
      s->playing_ = backend_->state(s->voice_, t);
      s->time_ = s->playing_ ? t : 0.0f;
    }
    auto& shots = s->oneShots_;
    // k moves on only when a shot is kept, because erasing shifts the next one into its place.
    for (size_t k = 0; k < shots.size();) {
      float t = 0;
      if (shots[k].voice && backend_->state(shots[k].voice, t)) {
        shots[k].time = t;
        ++k;
      } else {
        if (shots[k].voice) backend_->destroyVoice(shots[k].voice);
        shots.erase(shots.begin() + std::ptrdiff_t(k));
      }
    }
  }
  // Finished one-shots go back to the pool (after the loop: parking detaches them).
  for (size_t i = 0; i < playingShots_.size();) {
    AudioSource* s = playingShots_[i].get();
    if (s && (s->isPlaying() || s->oneShotsPlaying() > 0)) {
      ++i;
      continue;
    }
    if (s) {
      s->entity().setActive(false);
      parkedShots_.push_back(s);
    }
    // Order does not matter here, so the last entry fills the gap; i stays put so that the moved
    // entry is examined next. A source that no longer exists is dropped without being parked.
    playingShots_[i] = std::move(playingShots_.back());
    playingShots_.pop_back();
  }
}

void AudioSystem::prepareOneShots(int count) {
  auto gone = [](const Ref<AudioSource>& r) { return !r; };
  // Dead references go first, because the loop below counts both lists towards the total: a count
  // of 16 with 5 parked and 3 playing creates 8.
  std::erase_if(parkedShots_, gone);
  std::erase_if(playingShots_, gone);
  parkedShots_.reserve(size_t(std::max(count, 0)));
  playingShots_.reserve(size_t(std::max(count, 0)));
  sources_.reserve(sources_.size() + size_t(std::max(count, 0)) + 256);  // and the effects that sound
  while (int(parkedShots_.size() + playingShots_.size()) < count) {
    Entity* e = world_->createEntity("One shot audio");
    // Made inactive before the source is added, so the new source starts out parked.
    e->setActive(false);
    auto* s = e->addComponent<AudioSource>();
    s->spatialBlend = 1.0f;
    parkedShots_.push_back(s);
  }
}

AudioSource* AudioSystem::takeOneShot() {
  while (!parkedShots_.empty()) {
    AudioSource* s = parkedShots_.back().get();
    parkedShots_.pop_back();
    if (!s || s->entity().isBeingDestroyed()) continue;
    // Listed as playing before it has started, so the caller must call play() before the next
    // endFrame(), which would otherwise park it again.
    playingShots_.push_back(s);
    return s;
  }
  return nullptr;
}

int AudioSystem::parkedOneShots() const {
  // Counts live references only, since a parked entity can be destroyed while it waits.
  return int(std::count_if(parkedShots_.begin(), parkedShots_.end(), [](const Ref<AudioSource>& r) { return bool(r); }));
}

}  // namespace iw
