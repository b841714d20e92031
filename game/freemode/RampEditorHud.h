#pragma once
// Piece count and tilt readouts of the ramp editor.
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

  void update() override;

 private:
  int shownPieces_ = -1, shownLimit_ = -1, shownLevel_ = -1;
};

}  // namespace iw
