/*
 * Holds the play state of a source and passes the audible part to the AudioSystem it is attached
 * to. Enabling attaches and may start playback, play() and stop() forward to the system when there
 * is one, and disabling stops and then detaches. playClipAtPoint() takes a prepared source from
 * the system or builds a temporary entity.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Entity.h"
#include "platform/core/World.h"

namespace iw {

void AudioSource::play() {
  // A disabled source (or one on an inactive entity) does not play.
  if (!isActiveAndEnabled()) {
    playing_ = false;
    return;
  }
  // Remembered apart from clip, so assigning a new clip later does not change what is reported as
  // playing.
  playingClip_ = clip;
  time_ = 0;
  playing_ = clip != nullptr && clip->frames() > 0;
  ++playCount_;
  // With a null or empty clip the voice is still stopped, so the previous sound is cut off either
  // way.
  if (system_) {
    if (playing_) system_->startVoice(*this);
    else system_->stopVoice(*this);
  }
}

void AudioSource::stop() {
  playing_ = false;
  time_ = 0;
  // Must come before the list is cleared, because stopVoice() walks oneShots_ to release their
  // voices.
  if (system_) system_->stopVoice(*this);
  oneShots_.clear();
}

void AudioSource::playOneShot(const AudioClipPtr& c, float volumeScale) {
  if (!c || c->frames() == 0) return;
  // Added first because startOneShot() works on the last entry of the list.
  oneShots_.push_back(OneShot{c, volumeScale, 0, 0});
  if (system_) system_->startOneShot(*this);
}

void AudioSource::onEnable() {
  // Attaching sets system_, which play() needs in order to start a voice.
  if (auto* sys = world().system<AudioSystem>()) sys->attach(this);
  if (playOnAwake && clip) play();
  // Played while its scene was still being built: the voice starts now.
  else if (playing_ && system_) system_->startVoice(*this);
}

AudioSource* AudioSource::playClipAtPoint(World& world, const AudioClipPtr& clip, vec3 position, float volume, float minDistance) {
  if (!clip || clip->frames() == 0) return nullptr;
  if (AudioSystem* sys = world.system<AudioSystem>())
    if (AudioSource* s = sys->takeOneShot()) {
      s->entity().setPosition(position);
      s->clip = clip;
      s->volume = volume;
      s->minDistance = minDistance;
      s->spatialBlend = 1.0f;
      // Activated before play(), which refuses a source on an inactive entity.
      s->entity().setActive(true);
      s->play();
      return s;
    }
  Entity* e = world.createEntity("One shot audio");
  e->setPosition(position);
  auto* s = e->addComponent<AudioSource>();
  s->clip = clip;
  s->volume = volume;
  s->minDistance = minDistance;
  s->spatialBlend = 1.0f;
  s->play();
  // Gone once the clip has played out (pitch 1; a little slack for the last mix).
  world.destroy(e, clip->length() + 0.1f);
  return s;
}

void AudioSource::onDisable() {
  // stop() reaches the voices through system_, and detach() clears that pointer, so the order
  // matters.
  stop();
  if (system_) system_->detach(this);
}

void AudioSource::onDestroy() {
  // Does nothing after onDisable() has detached, since system_ is null by then.
  if (system_) system_->detach(this);
}

void AudioListener::onEnable() {
  if (auto* sys = world().system<AudioSystem>()) sys->attach(this);
}

void AudioListener::onDisable() {
  if (system_) system_->detach(this);
}

void AudioListener::onDestroy() {
  if (system_) system_->detach(this);
}

void AudioSource::describe() {
  TypeBuilder<AudioSource>::component("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("spatialBlend", &AudioSource::spatialBlend)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance)
      .computed("isPlaying", [](AudioSource& s) { return s.isPlaying(); })
      .computed("playingClip", [](AudioSource& s) { return s.playingClip() ? s.playingClip()->name : std::string(); })
      .computed("time", [](AudioSource& s) { return s.time(); })
      .computed("playCount", [](AudioSource& s) { return s.playCount(); })
      .op("Play", &AudioSource::play)
      .op("Stop", &AudioSource::stop);
}

void AudioListener::describe() {
  TypeBuilder<AudioListener>::component("AudioListener");
}

}  // namespace iw
