/*
 * Builds a track piece by piece: Plus and Minus tilt the current piece, and attaching leaves it as
 * it stands and puts a new current piece at its socket. Level is the current piece's tilt and is
 * mirrored in the last entry of tilts_, which lists the pieces base first; attached_ holds the
 * pieces without the base. rebuild() replays the same steps from a list of tilts, and Done() hands
 * the track to CustomizedRampHolder before it loads the next scene.
 */
#include "game/freemode/AdditionalWorks.h"

#include "game/freemode/CheckPoint.h"
#include "game/freemode/CustomizedRampHolder.h"
#include "game/freemode/FirstTrack.h"
#include "game/freemode/TrackSocketHolder.h"
#include "game/level/Progress.h"
#include "game/level/StoreKeys.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace iw {

namespace {
// An unset reference is skipped, so the editor also works without some of its buttons.
void show(const Ref<Entity>& e, bool on) {
  if (Entity* x = e.get()) x->setActive(on);
}
}  // namespace

void AdditionalWorks::start() {
  progress(*this).setInt(keys::SelectedModeIndex, 2);
  MaxTrackLimit = 30;
  if (iw::FirstTrack* root = FirstTrack.get()) {
    root->AllTracks.push_back(&root->entity());
    // The count includes the base: a limit of 30 is the base and 29 attached pieces.
    root->TracksLenth = 1;
  } else {
    log::error("AdditionalWorks: no track root set (FirstTrack)");
  }
}

void AdditionalWorks::update() {
  // The limit is kept by hiding the attach button; nothing shows it again.
  if (iw::FirstTrack* root = FirstTrack.get(); root && root->TracksLenth >= MaxTrackLimit) show(AttachBtn, false);
}

// Applies Level to the current piece and records it in that piece's slot of tilts_. Level 3 gives
// 3 * -15 = -45 degrees about X.
void AdditionalWorks::RotateRamp() {
  // The whole world rotation is replaced: every piece keeps the world's heading.
  if (Entity* r = Ramp.get()) r->setRotation(quatFromEuler(vec3(float(Level) * kTiltStep, 0, 0)));
  if (!tilts_.empty()) tilts_.back() = Level;
}

void AdditionalWorks::Plus() {
  if (Level <= kMaxLevel - 1) {
    ++Level;
    show(MinusBtn, true);
    if (Level == kMaxLevel) show(PlusBtn, false);
  } else {
    // Reached when the button is pressed at the top level, which can happen because attaching
    // shows both buttons whatever Level is. The tilt stays as it was.
    show(PlusBtn, false);
  }
  RotateRamp();
}

void AdditionalWorks::Minus() {
  if (Level >= 1) {
    --Level;
    show(PlusBtn, true);
    if (Level == 0) show(MinusBtn, false);
  } else {
    show(MinusBtn, false);
  }
  RotateRamp();
}

void AdditionalWorks::AttachAnOther() {
  iw::FirstTrack* root = FirstTrack.get();
  Entity* current = Ramp.get();
  if (!root || !current || !TrackTemplate) {
    log::error("AdditionalWorks: cannot attach without a track root, a current piece and a piece template");
    return;
  }
  // The socket is looked up before anything is created, so a failure leaves the track as it was.
  auto* socket = current->getComponent<TrackSocketHolder>();
  if (!socket) {
    log::error("AdditionalWorks: piece '{}' has no TrackSocketHolder; the next piece cannot be placed", current->path());
    return;
  }
  Entity* piece = world().instantiate(*TrackTemplate.get());
  piece->setParent(&root->entity(), true);
  piece->setPosition(socket->getNextPostion());
  // The new piece starts with the tilt of the one before it, which is why Level carries over and
  // is pushed to tilts_ below.
  piece->setRotation(current->rotation());
  // The newest piece is never in the list: only the one it was attached to joins it.
  root->AllTracks.push_back(current);
  root->TracksLenth += 1;
  Ramp = piece;
  attached_.push_back(piece);
  // The new piece needs its own slot before the next RotateRamp(), which overwrites the last one;
  // without it the previous piece's tilt would be lost.
  tilts_.push_back(Level);
  show(MinusBtn, true);
  show(PlusBtn, true);
  if (Entity* t = OtherCamTarget.get()) t->setPosition(piece->position());
}

void AdditionalWorks::Done() {
  iw::FirstTrack* root = FirstTrack.get();
  if (!root) {
    log::error("AdditionalWorks: no track root to finish");
    return;
  }
  if (!CustomizedRampHolder::instance) {
    // Loading on would throw the track away; stay in the editor instead.
    log::error("AdditionalWorks: no CustomizedRampHolder alive; the track cannot be kept, staying in the editor");
    return;
  }
  if (Entity* current = Ramp.get())
    if (auto* cp = current->getComponentInChildren<CheckPoint>()) cp->type = CheckPointType::LastPoint;
  // This has to come before the load: the track hangs in the editor's scene until the holder takes
  // it.
  CustomizedRampHolder::instance->SetRampCustomDesignRamp(&root->entity(), false);
  world().loadScene(kBuildIndexAfterDone);
}

// Checks the whole list before it touches the track. kept_ is left alone, so a caller that opens a
// saved track has to call markKept() afterwards.
bool AdditionalWorks::rebuild(const std::vector<int>& tilts) {
  iw::FirstTrack* root = FirstTrack.get();
  if (!root || !TrackTemplate || tilts.empty() || int32_t(tilts.size()) > MaxTrackLimit) return false;
  for (int t : tilts)
    if (t < 0 || t > kMaxLevel) return false;
  for (auto& p : attached_)
    if (Entity* e = p.get()) {
      // Switched off first, so the old piece is out of play even if its destruction does not take
      // effect at once.
      e->setActive(false);
      world().destroy(e);
    }
  attached_.clear();
  root->AllTracks.clear();
  root->AllTracks.push_back(&root->entity());
  root->TracksLenth = 1;
  Ramp = &root->entity();
  tilts_.assign(1, 0);
  // Each piece is tilted before the next is attached, because the next one's position is read from
  // the tilted socket. With {2, 5} the base goes to level 2, the new piece starts with a copied 2,
  // and its slot is then overwritten with 5.
  for (size_t i = 0; i < tilts.size(); ++i) {
    if (i > 0) AttachAnOther();
    Level = tilts[i];
    RotateRamp();
  }
  // The buttons as the last piece's tilt and the piece count leave them.
  show(PlusBtn, Level < kMaxLevel);
  show(MinusBtn, Level > 0);
  // Unlike update(), this can bring the attach button back, when the rebuilt track is shorter than
  // the limit.
  show(AttachBtn, root->TracksLenth < MaxTrackLimit);
  if (Entity* t = OtherCamTarget.get(); t && Ramp.get()) t->setPosition(Ramp->position());
  // AttachAnOther() reports a failure only in the log, so a missing entry here is how a piece that
  // was not placed shows up.
  return int(tilts_.size()) == int(tilts.size());
}

// Reloads without asking about unsaved work; EditorLeaveGuard::RestartTrack() puts that question
// first.
void AdditionalWorks::Restart() { world().loadScene(world().activeScene().name); }

void AdditionalWorks::describe() {
  TypeBuilder<AdditionalWorks>::component("AdditionalWorks")
      .field("TrackTemplate", &AdditionalWorks::TrackTemplate)
      .field("FirstTrack", &AdditionalWorks::FirstTrack)
      .field("Ramp", &AdditionalWorks::Ramp)
      .field("MaxTrackLimit", &AdditionalWorks::MaxTrackLimit)
      .field("PlusBtn", &AdditionalWorks::PlusBtn)
      .field("MinusBtn", &AdditionalWorks::MinusBtn)
      .field("AttachBtn", &AdditionalWorks::AttachBtn)
      .field("OtherCamTarget", &AdditionalWorks::OtherCamTarget)
      .computed("Level", [](AdditionalWorks& a) { return a.level(); })
      .computed("unsaved", [](AdditionalWorks& a) { return a.unsaved(); })
      .op("RotateRamp", &AdditionalWorks::RotateRamp)
      .op("Plus", &AdditionalWorks::Plus)
      .op("Minus", &AdditionalWorks::Minus)
      .op("AttachAnOther", &AdditionalWorks::AttachAnOther)
      .op("Done", &AdditionalWorks::Done)
      .op("Restart", &AdditionalWorks::Restart);
}

}  // namespace iw
