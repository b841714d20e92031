#pragma once
// Piece count and tilt readouts of the ramp editor. A piece tilted to a wall or past it is one no
// boat can ride: the tilt turns red and the hint line says so.
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Component.h"
#include "platform/core/Entity.h"

namespace iw {
namespace ui {
class Text;
}
class AdditionalWorks;

class RampEditorHud : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<AdditionalWorks> Editor;
  Ref<ui::Text> PiecesText;
  Ref<ui::Text> TiltText;
  Ref<ui::Text> HintText;
  std::string SteepHint = "Too steep: no boat climbs a wall. TILT DOWN to ride it";
  static constexpr int kFirstWall = 6;  // tilt step of a vertical piece

  void start() override;

  void update() override;

 private:
  int shownPieces_ = -1, shownLimit_ = -1, shownLevel_ = -1;
  std::string hint_;  // the scene's own hint
  Color tiltColour_{1, 1, 1, 1}, hintColour_{1, 1, 1, 1};
};

}  // namespace iw
