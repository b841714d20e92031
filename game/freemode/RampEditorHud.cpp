#include "game/freemode/RampEditorHud.h"

#include "game/freemode/AdditionalWorks.h"
#include "game/freemode/FirstTrack.h"
#include "platform/ui/Graphic.h"

namespace iw {

void RampEditorHud::update() {
  AdditionalWorks* ed = Editor.get();
  if (!ed) return;
  const int n = ed->FirstTrack ? ed->FirstTrack->TracksLenth : 0;
  ui::Text* pieces = PiecesText.get();
  if (pieces && (n != shownPieces_ || ed->MaxTrackLimit != shownLimit_)) {
    shownPieces_ = n;
    shownLimit_ = ed->MaxTrackLimit;
    pieces->text = std::to_string(n) + " / " + std::to_string(ed->MaxTrackLimit);
  }
  ui::Text* tilt = TiltText.get();
  if (tilt && ed->level() != shownLevel_) {
    shownLevel_ = ed->level();
    tilt->text = std::to_string(int(float(ed->level()) * -AdditionalWorks::kTiltStep)) + "\u00b0";
  }
}

void RampEditorHud::describe() {
  TypeBuilder<RampEditorHud>::component("RampEditorHud")
      .field("Editor", &RampEditorHud::Editor)
      .field("PiecesText", &RampEditorHud::PiecesText)
      .field("TiltText", &RampEditorHud::TiltText);
}

}  // namespace iw
