/*
 * Copies the editor's piece count, limit and tilt into texts, comparing them each frame with the
 * values last shown and writing only on a change. start() must run before the first update(),
 * because it saves the scene's colours and hint that update() later overwrites and restores.
 */
#include "game/freemode/RampEditorHud.h"

#include "game/freemode/AdditionalWorks.h"
#include "game/freemode/FirstTrack.h"
#include "platform/ui/Graphic.h"

namespace iw {

void RampEditorHud::start() {
  if (ui::Text* t = TiltText.get()) tiltColour_ = t->color;
  if (ui::Text* h = HintText.get()) {
    hint_ = h->text;
    hintColour_ = h->color;
  }
}

void RampEditorHud::update() {
  AdditionalWorks* ed = Editor.get();
  if (!ed) return;
  const int n = ed->FirstTrack ? ed->FirstTrack->TracksLenth : 0;
  ui::Text* pieces = PiecesText.get();
  // The shown values start at -1, so a count of 0 is still written the first time.
  if (pieces && (n != shownPieces_ || ed->MaxTrackLimit != shownLimit_)) {
    shownPieces_ = n;
    shownLimit_ = ed->MaxTrackLimit;
    pieces->text = std::to_string(n) + " / " + std::to_string(ed->MaxTrackLimit);
  }
  ui::Text* tilt = TiltText.get();
  if (tilt && ed->level() != shownLevel_) {
    shownLevel_ = ed->level();
    tilt->text = std::to_string(int(float(ed->level()) * -AdditionalWorks::kTiltStep)) + "\u00b0";
    const bool wall = ed->level() >= kFirstWall;
    const Color warn(1.0f, 0.42f, 0.36f, 1.0f);
    tilt->color = wall ? warn : tiltColour_;
    // The hint follows the tilt text: it changes only when the level does, and not at all without
    // TiltText.
    if (ui::Text* h = HintText.get()) {
      h->text = wall ? SteepHint : hint_;
      h->color = wall ? warn : hintColour_;
    }
  }
}

void RampEditorHud::describe() {
  TypeBuilder<RampEditorHud>::component("RampEditorHud")
      .field("Editor", &RampEditorHud::Editor)
      .field("PiecesText", &RampEditorHud::PiecesText)
      .field("TiltText", &RampEditorHud::TiltText)
      .field("HintText", &RampEditorHud::HintText)
      .field("SteepHint", &RampEditorHud::SteepHint);
}

}  // namespace iw
