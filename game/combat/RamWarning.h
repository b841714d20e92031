#pragma once
#include <span>
// The ram wind-up cue: while an enemy's driver winds up a ram, a "!" badge over that enemy
// flashes faster and faster and a tone from it rises in pitch, so the player sees and hears the
// charge coming and can get out of the way. The badge is drawn in the GUI pass at a fixed size on
// screen; an enemy the camera does not see shows it on its edge arrow instead (EnemyArrows asks
// windingUp()). One per level scene; it watches every enemy driver.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace iw {

class AudioSource;
class ComputerDriver;

class RamWarning : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  float height = 8.5f;      // of the badge's anchor over the enemy's origin, above its health bar and lock marker
  float size = 44;          // badge diameter, pixels on a 720-pixel-high screen
  float clear = 128;        // least gap between the boat and the badge's bottom, same pixels
  float toneLow = 0.7f;     // pitch at the start of the wind-up
  float toneHigh = 1.9f;    // pitch as the ram is launched
  float flashLow = 3;       // flashes per second at the start of the wind-up
  float flashHigh = 12;     // and at its end
  float volume = 0.8f;

  // Where the badge of an enemy goes on a screen of `screen` GUI pixels (top-left origin), from
  // the viewport points (x, y from the bottom-left in 0..1, z = depth) of the enemy and of the
  // anchor over it: its bottom on the anchor, and at least `clear` pixels over the boat (its lock
  // marker and health bar keep a fixed size on screen too). False when the enemy itself is out
  // of view: its edge arrow carries the cue.
  static bool place(vec3 enemyViewport, vec3 anchorViewport, vec2 screen, float diameter, float clear, vec2& centre);
  // Moves a badge of that diameter out of any HUD box it overlaps (boxes in GUI pixels), the
  // shortest way that keeps it on screen: a warning is never hidden under the HUD.
  static vec2 clearOfBoxes(vec2 centre, float diameter, vec2 screen, std::span<const vec4> boxes);

  // Enemies watched, and how many of them show the cue this frame.
  int watched() const { return int(watch_.size()); }
  int warning() const { return warning_; }
  // True while the enemy entity `e` winds up a ram; `lit` tells whether its flash is on now.
  bool windingUp(const Entity& e, bool* lit = nullptr) const;
  AudioSource* toneOf(const Entity& e) const;
  // The badge drawn over `e` in the latest GUI pass: its centre and diameter in GUI pixels.
  // False when none was drawn there (no wind-up, or the enemy is off screen).
  bool badgeOf(const Entity& e, vec2* centre = nullptr, float* diameter = nullptr) const;

  void update() override;
  void onGui() override;

 private:
  struct Watch {
    Ref<ComputerDriver> driver;
    Ref<AudioSource> tone;
    float phase = 0;
    bool on = false, lit = false;
    bool drawn = false;  // a badge over the enemy in the latest GUI pass
    vec2 centre{0};
    float diameter = 0;
  };
  const Watch* find(const Entity& e) const;
  void scan();
  void watch(ComputerDriver* d);
  static AudioClipPtr makeTone();
  std::vector<Watch> watch_;
  std::vector<ComputerDriver*> fresh_;  // found by a scan, not yet watched
  std::vector<vec4> boxes_;             // the HUD boxes in pixels, kept between frames
  AudioClipPtr clip_;
  float nextScan_ = 0;
  int warning_ = 0;
};

}  // namespace iw
