#pragma once
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace iw {

class AudioSystem;

// A sound source on an entity; it follows the entity's position. Without an AudioSystem in the
// world it keeps its state (clip, playing) but nothing advances.
class AudioSource : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  AudioClipPtr clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  float spatialBlend = 0.0f;  // 0 = 2D (no panning, no distance), 1 = fully 3D
  float minDistance = 1.0f;   // full volume up to here
  float maxDistance = 500.0f; // attenuation stops falling beyond here

  // Plays `clip` from the start, cutting off what this source was playing. Does nothing on a
  // disabled source or an inactive entity.
  void play();
  void stop();
  bool isPlaying() const { return playing_; }
  // An extra copy of a clip on top of the source's own clip; stop() ends it too.
  void playOneShot(const AudioClipPtr& c, float volumeScale = 1.0f);

  // The clip the current play started with (clip may have been changed since).
  const AudioClipPtr& playingClip() const { return playingClip_; }
  // Play position in seconds.
  float time() const { return time_; }
  int oneShotsPlaying() const { return int(oneShots_.size()); }
  // Volume times distance attenuation, as last applied (before the global volume).
  float effectiveGain() const { return gain_; }
  // How many times play() started this source (effects restarting show up here).
  int playCount() const { return playCount_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  // A fully 3D one-shot at a point: an entity that plays `clip` once. One of the audio system's
  // prepared ones when it has any left (parked again when done), else a new one removed when it
  // has finished (in game time). Null for a missing or empty clip.
  static AudioSource* playClipAtPoint(World& world, const AudioClipPtr& clip, vec3 position, float volume = 1.0f,
                                      float minDistance = 1.0f);

 private:
  friend class AudioSystem;
  struct OneShot {
    AudioClipPtr clip;
    float scale = 1;
    float time = 0;
    uint32_t voice = 0;
  };
  AudioSystem* system_ = nullptr;
  uint32_t voice_ = 0;
  AudioClipPtr playingClip_;
  std::vector<OneShot> oneShots_;
  bool playing_ = false;
  float time_ = 0;
  float gain_ = 1;
  int playCount_ = 0;
};

// The ears of the scene: put one on the main camera.
class AudioListener : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class AudioSystem;
  AudioSystem* system_ = nullptr;
};

}  // namespace iw
