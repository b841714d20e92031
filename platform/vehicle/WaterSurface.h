#pragma once
// What the boats float on. The game's ocean implements this and adds itself while enabled;
// with no surface registered the sea is flat at y = 0, so boats work in any scene.
#include <vector>

#include "platform/core/Math.h"

namespace iw {

class WaterSurface {
 public:
  virtual ~WaterSurface();
  // World height of the water surface above (x, z); y of the point is ignored.
  virtual float heightAt(vec3 worldPos) const = 0;

  // The newest registered surface is the active one. A surface removes itself when destroyed,
  // so a forgotten remove() never leaves a dangling pointer.
  static void add(WaterSurface* s);
  static void remove(WaterSurface* s);
  static WaterSurface* active();
  // The active surface's height, or 0 (flat calm sea) when there is none.
  static float height(vec3 worldPos);
};

// A flat sea at a fixed level (tests, pools, editor scenes).
class FlatWater : public WaterSurface {
 public:
  explicit FlatWater(float level = 0) : level(level) {}
  float level;
  float heightAt(vec3) const override { return level; }
};

}  // namespace iw
