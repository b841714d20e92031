#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"

namespace iw {

class AudioSource;
class AudioListener;
class AudioBackend;
struct ListenerPose;

enum class AudioOutput {
  Auto,      // the default OpenAL device; silent (logged once) when there is none
  Silent,    // headless runs: no device, same state, positions advance by frame time
  Loopback,  // OpenAL mixing into memory by frame time (renders and tests)
};

// Plays every AudioSource of its world, once its owner has added it there.
class AudioSystem : public WorldSystem {
 public:
  SystemPhase phase() const override { return SystemPhase::Audio; }
  struct Options {
    AudioOutput output = AudioOutput::Auto;
    int loopbackRate = 44100;  // stereo 16-bit
    bool captureLoopback = true;
  };
  explicit AudioSystem(World& world) : AudioSystem(world, Options{}) {}
  AudioSystem(World& world, Options o);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // False when running on the silent backend.
  bool audible() const;
  std::string backendName() const;

  void setVolume(float v);
  float volume() const { return volume_; }
  // Global pause: sources keep their clip and position and go on from there.
  void setPaused(bool p);
  bool paused() const { return paused_; }

  // The loopback mix so far: interleaved stereo 16-bit at loopbackRate.
  const std::vector<int16_t>& captured() const { return captured_; }
  int captureRate() const { return options_.loopbackRate; }
  void clearCapture() { captured_.clear(); }

  size_t sourceCount() const { return sources_.size(); }
  // Where the ears are: the first enabled AudioListener, else the main camera, else the
  // entity tagged "MainCamera"; null when none (the listener then stays at the origin).
  const Entity* listenerEntity() const;

  // The world's audio system, or null (nothing then plays, and nothing needs to).
  static AudioSystem* of(World& world) { return world.system<AudioSystem>(); }
  // Global volume (0..1) and pause of the current world's audio; no-ops without one.
  static void setGlobalVolume(float v);
  static void setGlobalPause(bool paused);

  void endFrame() override;
  void addedToWorld() override;  // takes in the sources already playing

  // Sources for AudioSource::playClipAtPoint, parked inactive in the active scene between plays,
  // so that a hit's sound in the middle of play allocates nothing. Tops the pool up to `count`.
  void prepareOneShots(int count);
  // A parked one, now counted as playing (parked again once it has finished); null when none.
  AudioSource* takeOneShot();
  int parkedOneShots() const;

  // For AudioSource and AudioListener.
  void attach(AudioSource* s);
  void detach(AudioSource* s);
  void attach(AudioListener* l);
  void detach(AudioListener* l);
  void startVoice(AudioSource& s);
  void stopVoice(AudioSource& s);
  void startOneShot(AudioSource& s);

 private:
  void applyParams(AudioSource& s, const ListenerPose& ear);
  ListenerPose ear() const;
  World* world_;
  Options options_;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<AudioSource*> sources_;
  std::vector<Ref<AudioSource>> parkedShots_, playingShots_;
  std::vector<AudioListener*> listeners_;
  mutable Ref<Entity> taggedCamera_;
  std::vector<int16_t> captured_;
  float volume_ = 1;
  bool paused_ = false;
};

// Distance attenuation of a source: 1 up to minDistance, then minDistance/d, held from
// maxDistance on; spatialBlend mixes between none (0) and all of it (1).
float audioAttenuation(float distance, float minDistance, float maxDistance, float spatialBlend);

}  // namespace iw
