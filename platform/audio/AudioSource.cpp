#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Entity.h"
#include "platform/core/World.h"

namespace iw {

void AudioSource::play() {
  playingClip_ = clip;
  time_ = 0;
  playing_ = clip != nullptr && clip->frames() > 0;
  ++playCount_;
  if (system_) {
    if (playing_) system_->startVoice(*this);
    else system_->stopVoice(*this);
  }
}

void AudioSource::stop() {
  playing_ = false;
  time_ = 0;
  if (system_) system_->stopVoice(*this);
  oneShots_.clear();
}

void AudioSource::playOneShot(const AudioClipPtr& c, float volumeScale) {
  if (!c || c->frames() == 0) return;
  oneShots_.push_back(OneShot{c, volumeScale, 0, 0});
  if (system_) system_->startOneShot(*this);
}

void AudioSource::onEnable() {
  if (auto* sys = world().system<AudioSystem>()) sys->attach(this);
  if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
  stop();
  if (system_) system_->detach(this);
}

void AudioSource::onDestroy() {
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

}  // namespace iw
