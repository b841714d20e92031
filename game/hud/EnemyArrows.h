#pragma once
// Arrows at the screen edge toward every live enemy the main camera does not see, each with the
// distance from the player's boat ("41 m"); an enemy winding up a ram adds a flashing "!" to its
// arrow. Enemies that lie in nearly the same direction share
// one arrow that shows how many they are. Drawn in the GUI pass; hidden while a panel stops time.
#include <span>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Math.h"
#include "game/GameTags.h"

namespace iw {

class Camera;
class Entity;
class RamWarning;

class EnemyArrows : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  std::string TargetTag = tags::EnemyCollider;  // the enemy vessels' roots
  float Margin = 64;       // arrow centre from the screen edge, pixels on a 720-pixel-high screen
  float MergeAngle = 12;   // degrees: enemies closer together than this on the edge share an arrow
  Color ArrowColor{1.0f, 0.36f, 0.2f, 0.95f};
  // HUD boxes the arrows slide clear of along the edge (x, y, width, height from the top-left,
  // pixels on a 1280 x 720 screen, scaled with the screen height and anchored to the nearer side).
  std::vector<vec4> KeepOut;
  // HUD panels that come and go (the first level's controls card): kept clear of while shown.
  std::vector<Ref<Entity>> KeepOutPanels;
  // Every box kept clear of now, in GUI pixels: KeepOut scaled, and the panels shown.
  void hudBoxes(vec2 screen, std::vector<vec4>& out) const;

  // Where one enemy lies for the camera: its viewport point (x, y from the bottom-left in 0..1,
  // z = depth along the view), its view-space position, and its distance from the player.
  struct Target {
    vec3 viewport{0};
    vec3 view{0};
    float distance = 0;
    bool warn = false;  // winding up a ram (RamWarning); `lit` while its flash is on
    bool lit = false;
  };
  // One arrow: its centre in GUI pixels (top-left origin, y down), the direction it points
  // (radians, 0 = right, y down), how many enemies it stands for, and the nearest one's distance.
  struct Arrow {
    vec2 position{0};
    float angle = 0;
    int count = 0;
    float distance = 0;
    bool warn = false;  // one of its enemies winds up a ram: the arrow carries the "!"
    bool lit = false;
  };
  // The arrows for these targets on a screen of `screen` pixels; targets in view get none.
  static void layout(std::span<const Target> targets, vec2 screen, float margin, float mergeDegrees,
                     std::vector<Arrow>& out, std::span<const vec4> keepOut = {});
  // The KeepOut boxes on a screen of `screen` GUI pixels (the other HUD drawings keep clear of them too).
  static void scaleBoxes(std::span<const vec4> authored, vec2 screen, std::vector<vec4>& out);
  // Whether a GUI rectangle (x, y, width, height) touches any of the boxes.
  static bool overlaps(vec4 rect, std::span<const vec4> boxes);
  // "41 m", or "41 m ×3" for an arrow that stands for three enemies (the nearest one's distance).
  static std::string label(const Arrow& a);

  void onGui() override;
  void onDestroy() override;
  // ArrowColor, or the enemy colour of the colour-blind-safe palette when that is in use.
  Color colour() const;

  // The arrows of the latest GUI pass.
  const std::vector<Arrow>& arrows() const { return arrows_; }

 private:
  std::vector<Entity*> found_;
  std::vector<Target> targets_;
  std::vector<Arrow> arrows_;
  std::vector<vec4> keepOut_;
  std::vector<vec4> barKeepOut_;  // keepOut_ as fractions of the screen
  Ref<RamWarning> cue_;
  bool cueLooked_ = false;

 public:
  EnemyArrows() {
    // A level's enemies and boxes, sized once so the GUI pass never grows them.
    found_.reserve(128);
    targets_.reserve(128);
    arrows_.reserve(128);
    keepOut_.reserve(16);
    barKeepOut_.reserve(16);
  }
};

}  // namespace iw
