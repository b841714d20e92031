#pragma once
// The ram wind-up cue: while an enemy's driver winds up a ram, a marker over that enemy flashes
// faster and faster and a tone from it rises in pitch, so the player sees and hears the charge
// coming and can get out of the way. One per level scene; it watches every enemy driver.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/MeshRenderer.h"

namespace iw {

class AudioSource;
class ComputerDriver;

class RamWarning : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  TemplateRef marker;       // cloned over each enemy; hidden until it winds up
  float height = 8.5f;      // of the marker over the enemy's origin, above its health bar and lock marker
  float toneLow = 0.7f;     // pitch at the start of the wind-up
  float toneHigh = 1.9f;    // pitch as the ram is launched
  float flashLow = 3;       // flashes per second at the start of the wind-up
  float flashHigh = 12;     // and at its end
  float volume = 0.8f;

  // Enemies watched, and how many of them show the cue this frame.
  int watched() const { return int(watch_.size()); }
  int warning() const { return warning_; }
  // The cue of the enemy entity `e` (null when it is not watched).
  Entity* markerOf(const Entity& e) const;
  AudioSource* toneOf(const Entity& e) const;

  void update() override;

 private:
  struct Watch {
    Ref<ComputerDriver> driver;
    Ref<Entity> marker;
    Ref<AudioSource> tone;
    std::vector<Ref<MeshRenderer>> lights;
    float phase = 0;
  };
  void scan();
  void watch(ComputerDriver* d);
  static AudioClipPtr makeTone();
  std::vector<Watch> watch_;
  std::vector<ComputerDriver*> fresh_;  // found by a scan, not yet watched
  AudioClipPtr clip_;
  float nextScan_ = 0;
  int warning_ = 0;
};

}  // namespace iw
