#include "game/freemode/RampEditorHud.h"

#include "game/freemode/AdditionalWorks.h"
#include "game/freemode/FirstTrack.h"
#include "platform/ui/Graphic.h"

namespace iw {

void RampEditorHud::update() {
  AdditionalWorks* ed = Editor.get();
  if (!ed) return;
  if (ui::Text* t = PiecesText.get()) {
    const int n = ed->FirstTrack ? ed->FirstTrack->TracksLenth : 0;
    t->text = std::to_string(n) + " / " + std::to_string(ed->MaxTrackLimit);
  }
  if (ui::Text* t = TiltText.get()) t->text = std::to_string(int(float(ed->level()) * -AdditionalWorks::kTiltStep)) + "\u00b0";
}

}  // namespace iw
