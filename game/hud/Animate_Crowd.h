#pragma once
// A spectator's flip-book: eight frames of a 2 x 4 picture sheet, one every TimeDiff seconds of
// game time, each spectator starting at its own random moment so a crowd never moves in step.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/MeshRenderer.h"

namespace iw {

class Animate_Crowd : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<MeshRenderer> Rend;
  float TimeDiff = 0.1f;
  float StartDelay = 0.1f;  // replaced by a random 0.1..0.75 at start
  int32_t step = 0;         // the next frame, 0..7

  void start() override;
  void Anim();

  // Texture offset of a frame: two columns of half width, four rows of quarter height.
  static vec2 frameOffset(int32_t step);
};

}  // namespace iw
