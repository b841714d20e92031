/*
 * Runs the free ride: it picks the track to drive, gives it the player's boat, and serves the
 * track list, the menu, the balance texts and the scene changes. track_ points at the watch of the
 * track being driven, and only drive() changes it. The list turns a chosen row into tilts through
 * TrackCodes and passes them to RideTilts(), which builds the new track and swaps it in. List and
 * menu share the helpers that open and close a panel, but each keeps its own pause flag.
 */
#include "game/freemode/FreeModeTrack.h"

#include "game/freemode/CustomizedRampHolder.h"
#include "game/freemode/AdditionalWorks.h"
#include "game/freemode/CheckPoint.h"
#include "game/freemode/FirstTrack.h"
#include "game/freemode/TrackCodes.h"
#include "game/freemode/TrackCode.h"
#include "game/freemode/TrackSocketHolder.h"
#include "game/level/Free_Mode_GameManager.h"
#include "game/level/Progress.h"
#include "game/level/StoreKeys.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Graphic.h"
#include "platform/vehicle/BoatController.h"

namespace iw {

void FreeModeTrack::start() {
  Entity* root = DefaultTrack.get();
  CustomizedRampHolder* holder = CustomizedRampHolder::instance;
  if (holder && holder->AnyCustomRampExists()) {
    Entity* custom = holder->GetLastRamp();
    // A held entity without the watch component is left alone: custom_ stays empty, so the scene's
    // own track remains the one shown and onDestroy() does not touch the held one.
    if (custom->getComponent<iw::FirstTrack>()) {
      custom_ = custom;
      custom->setActive(true);
      if (root) root->setActive(false);
      root = custom;
    } else {
      log::warn("free mode: the held track '{}' has no FirstTrack; showing the scene's own track", custom->name);
    }
  }
  iw::FirstTrack* ft = root ? root->getComponent<iw::FirstTrack>() : nullptr;
  if (!ft) {
    log::warn("free mode: no track to drive");
    return;
  }
  drive(ft);
  if (!ft->car) log::warn("free mode: no player boat for the track to watch");
}

// Makes ft the watched track, with timers cleared and the watch off; update() switches it on once
// the boat is in range. Without a manager or a boat, car becomes null and the watch does not
// start.
void FreeModeTrack::drive(iw::FirstTrack* ft) {
  track_ = ft;
  ft->Reset();
  ft->InGamePlay = false;
  Entity* boat = Free_Mode_GameManager::instance ? Free_Mode_GameManager::instance->playerVehicle() : nullptr;
  ft->car = boat ? boat->getComponent<BoatController>() : nullptr;
}

// The order matters: a saved track hides the custom or default one without clearing custom_, so
// the built track has to be looked for first.
Entity* FreeModeTrack::shownRoot() const {
  if (Entity* b = built_.get()) return b;
  if (Entity* c = custom_.get()) return c;
  return DefaultTrack.get();
}

void FreeModeTrack::boatToStart() {
  Free_Mode_GameManager* gm = Free_Mode_GameManager::instance;
  Entity* boat = gm ? gm->playerVehicle() : nullptr;
  Entity* spawn = gm && !gm->Player_Spawn.empty() ? gm->Player_Spawn[0].get() : nullptr;
  if (!boat || !spawn) return;
  boat->setPosition(spawn->position());
  boat->setRotation(spawn->rotation());
  // The body keeps its own motion when the entity is moved, so both velocities are zeroed;
  // otherwise the boat would leave the start with the speed and spin it had before.
  if (auto* rb = boat->getComponent<Rigidbody>()) {
    rb->setVelocity(vec3(0));
    rb->setAngularVelocity(vec3(0));
  }
}

// All checks come before the first instantiate, so a refused list leaves the scene as it was. The
// old track is stopped and hidden only after the new one is fully built.
bool FreeModeTrack::RideTilts(const std::vector<int>& tilts) {
  Entity* shown = shownRoot();
  const Template* piece = TrackTemplate.get();
  if (!piece || !shown || tilts.empty() || int32_t(tilts.size()) > trackcode::kMaxPieces) return false;
  for (int t : tilts)
    if (t < 0 || t > AdditionalWorks::kMaxLevel) return false;
  auto tilt = [](int level) { return quatFromEuler(vec3(float(level) * AdditionalWorks::kTiltStep, 0, 0)); };
  // Where the scene's own track stands, as the editor builds it: the base carries the watch,
  // every further piece sits on the far socket of the one before with its own tilt.
  Entity* anchor = DefaultTrack.get() ? DefaultTrack.get() : shown;
  // The first tilt belongs to the base piece, which is also the parent of the rest. It takes the
  // default track's position even while a custom track is shown, so every saved track starts at
  // the same place.
  Entity* root = world().instantiate(*piece, anchor->position(), tilt(tilts[0]));
  root->name = "SavedTrack";
  auto* ft = root->addComponent<iw::FirstTrack>();
  // The new watch is added in code and has no countdown display of its own, so it borrows the one
  // set on the anchor's watch.
  if (auto* def = anchor->getComponent<iw::FirstTrack>()) ft->CountDownTemplate = def->CountDownTemplate;
  ft->AllTracks.push_back(root);
  ft->TracksLenth = 1;
  Entity* last = root;
  for (size_t i = 1; i < tilts.size(); ++i) {
    auto* socket = last->getComponent<TrackSocketHolder>();
    // A piece without a socket gives the next one no place to stand, so the chain ends there and
    // the pieces built so far become the track.
    if (!socket) break;
    Entity* next = world().instantiate(*piece, socket->getNextPostion(), tilt(tilts[i]));
    next->setParent(root, true);
    // A piece is listed when its successor is placed, and the root was listed above. With three
    // tilts AllTracks ends up holding the root and the second piece, while TracksLenth is 3.
    if (last != root) ft->AllTracks.push_back(last);
    ft->TracksLenth += 1;
    last = next;
  }
  // A track of one piece gets no last checkpoint, because its only piece is also the base.
  if (tilts.size() > 1)
    if (auto* cp = last->getComponentInChildren<CheckPoint>()) cp->type = CheckPointType::LastPoint;

  // The old watch is reset while track_ still points at it; drive() below replaces that pointer,
  // and a countdown display left up would stay over the new ride.
  if (iw::FirstTrack* old = track_.get()) {
    old->Reset();
    old->InGamePlay = false;
  }
  // shown was looked up before built_ changes, so this hides whichever track was up. Only an
  // earlier saved track is then destroyed; the custom and default ones are kept for RideDefault().
  shown->setActive(false);
  if (Entity* b = built_.get()) world().destroy(b);
  built_ = root;
  drive(ft);
  boatToStart();
  return true;
}

// Does nothing unless a saved track is up. custom_ survives a saved ride, so the player returns to
// the custom track if there is one and to the scene's own otherwise.
void FreeModeTrack::RideDefault() {
  Entity* b = built_.get();
  if (!b) return;
  world().destroy(b);
  built_ = nullptr;
  Entity* root = custom_.get() ? custom_.get() : DefaultTrack.get();
  iw::FirstTrack* ft = root ? root->getComponent<iw::FirstTrack>() : nullptr;
  if (!ft) return;
  root->setActive(true);
  drive(ft);
  boatToStart();
}

void FreeModeTrack::update() {
  // The watch runs while the player drives the track: it starts again on every return to it.
  iw::FirstTrack* ft = track_.get();
  if (ft && !ft->InGamePlay && ft->car && !ft->IsOut()) ft->InGamePlay = true;
}

void FreeModeTrack::onDestroy() {
  // The held track outlives this scene: put it back to rest under its holder.
  if (Entity* custom = custom_.get()) {
    if (iw::FirstTrack* ft = custom->getComponent<iw::FirstTrack>()) {
      ft->Reset();
      ft->InGamePlay = false;
      // The boat reference is dropped as well, so the held track does not carry this scene's boat
      // into the next one.
      ft->car = nullptr;
    }
    custom->setActive(false);
  }
}

void SavedTrackList::start() {
  if (Entity* p = Panel.get()) p->setActive(false);
  now("");
}

// An empty name stands for the ride's own track, and the label then depends on whether a custom
// track was taken over in FreeModeTrack::start().
void SavedTrackList::now(const std::string& name) {
  const FreeModeTrack* track = Track.get();
  const char* own = track && track->showingCustomTrack() ? "YOUR NEW TRACK" : "FREE RIDE TRACK";
  if (ui::Text* t = NowText.get()) t->text = name.empty() ? own : name;
}

namespace {
// A row's text by the name of the entity it sits on, at any depth below the row.
ui::Text* rowText(Entity& row, std::string_view name) {
  std::vector<ui::Text*> texts;
  row.getComponentsInChildren(texts, true);
  for (ui::Text* t : texts)
    if (t->entity().name == name) return t;
  return nullptr;
}
}  // namespace

// Rows are packed while slots may have gaps: with only slots 0 and 2 saved, slots_ becomes {0, 2},
// and row 1 rides slot 2. Saved tracks beyond the number of rows are not listed.
void SavedTrackList::fill() {
  Store& s = progress(*this);
  slots_.clear();
  std::string name;
  std::vector<int> tilts;
  for (int slot = 0; slot < TrackCodes::kSlots; ++slot) {
    if (!TrackCodes::savedTrack(s, slot, name, tilts)) continue;
    const size_t row = slots_.size();
    if (row >= Rows.size()) break;
    slots_.push_back(slot);
    Entity* r = Rows[row].get();
    // The slot is already recorded at this point, so a missing row entity does not shift the
    // numbers of the rows after it.
    if (!r) continue;
    r->setActive(true);
    if (ui::Text* t = rowText(*r, "Name")) t->text = name;
    if (ui::Text* t = rowText(*r, "Pieces")) t->text = std::to_string(tilts.size()) + (tilts.size() == 1 ? " PIECE" : " PIECES");
  }
  for (size_t row = slots_.size(); row < Rows.size(); ++row)
    if (Entity* r = Rows[row].get()) r->setActive(false);
  if (ui::Text* t = EmptyText.get()) t->setEnabled(slots_.empty());
}

namespace {

// A panel over the ride (the track list, the menu): while it is up the ride's own buttons hide
// and game time stops; `paused` says whether this panel stopped it, so only it restarts it.
void openOverRide(World& w, Entity* panel, Entity* hud, bool& paused) {
  // Without a panel nothing may pause, since the player would have no button to start the game
  // again.
  if (!panel) return;
  panel->setActive(true);
  if (hud) hud->setActive(false);
  // If time already stands still, someone else stopped it and paused stays false. Opening twice is
  // harmless too: the flag keeps its value from the first call.
  if (!paused && w.time().timeScale > 0) {
    w.setTimeScale(0);
    paused = true;
  }
}

// Clearing the flag makes a second call do nothing, so onDestroy() after a normal Close() leaves
// the time scale alone.
void releasePause(World& w, bool& paused) {
  if (paused) w.setTimeScale(1);
  paused = false;
}

void closeOverRide(World& w, Entity* panel, Entity* hud, bool& paused) {
  if (panel) panel->setActive(false);
  if (hud) hud->setActive(true);
  releasePause(w, paused);
}

}  // namespace

void SavedTrackList::Open() {
  // Filled on each opening, before the panel shows, so tracks saved or removed since the last time
  // are taken into account.
  fill();
  openOverRide(world(), Panel.get(), Hud.get(), paused_);
}

void SavedTrackList::Close() { closeOverRide(world(), Panel.get(), Hud.get(), paused_); }

// Left with the list up (HOME, RAMP EDITOR): the next scene starts in running time.
void SavedTrackList::onDestroy() { releasePause(world(), paused_); }

bool SavedTrackList::RideRow(int32_t row) {
  FreeModeTrack* track = Track.get();
  // The row is checked against slots_ and not Rows, because hidden rows have no slot behind them.
  if (!track || row < 0 || row >= int32_t(slots_.size())) return false;
  std::string name;
  std::vector<int> tilts;
  // Read again: the store may have changed since the list was filled.
  if (!TrackCodes::savedTrack(progress(*this), slots_[size_t(row)], name, tilts) || !track->RideTilts(tilts)) {
    log::warn("free mode: saved track of row {} cannot be ridden", row);
    // The list stays open with fresh rows, so the player can choose another track; the current
    // ride has not changed.
    fill();
    return false;
  }
  now(name);
  Close();
  return true;
}

// When no saved track is up the track ignores the call, but the list still closes, so the button
// also serves to carry on riding.
void SavedTrackList::RideDefault() {
  if (FreeModeTrack* track = Track.get()) track->RideDefault();
  now("");
  Close();
}

void FreeModePause::start() {
  if (Entity* p = Panel.get()) p->setActive(false);
}

// The panel's own active flag is the only record of being open, so there is no second state to
// keep in step.
bool FreeModePause::isOpen() const {
  const Entity* p = Panel.get();
  return p && p->activeSelf();
}

void FreeModePause::Open() { openOverRide(world(), Panel.get(), Hud.get(), paused_); }

void FreeModePause::Close() { closeOverRide(world(), Panel.get(), Hud.get(), paused_); }

// Left from the menu (HOME, RAMP EDITOR): the next scene starts in running time.
void FreeModePause::onDestroy() { releasePause(world(), paused_); }

void FreeModeHud::update() {
  Store& s = progress(*this);
  auto show = [](ui::Text* t, int32_t value, int64_t& shown) {
    // The shown values start at INT64_MIN, which no int32_t can equal, so the first frame writes
    // the text even for a balance of 0.
    if (!t || shown == value) return;
    shown = value;
    t->text = " " + std::to_string(value);
  };
  show(CurrencyText.get(), s.getInt(keys::Currency, 0), shownCurrency_);
  show(SessionText.get(), s.getInt(keys::SessionCurrency, 0), shownSession_);
}

void FreeModeNavigation::Home() { world().loadScene("MainMenu"); }

void FreeModeNavigation::OpenRampEditor() { world().loadScene("RampEditor"); }

// RideTilts() is not registered as an operation; SavedTrackList::RideRow() calls it directly.
void FreeModeTrack::describe() {
  TypeBuilder<FreeModeTrack>::component("FreeModeTrack")
      .field("DefaultTrack", &FreeModeTrack::DefaultTrack)
      .field("TrackTemplate", &FreeModeTrack::TrackTemplate)
      .computed("showingCustomTrack", [](FreeModeTrack& t) { return t.showingCustomTrack(); })
      .computed("showingSavedTrack", [](FreeModeTrack& t) { return t.showingSavedTrack(); })
      .op("RideDefault", &FreeModeTrack::RideDefault);
}

void FreeModeHud::describe() {
  TypeBuilder<FreeModeHud>::component("FreeModeHud")
      .field("CurrencyText", &FreeModeHud::CurrencyText)
      .field("SessionText", &FreeModeHud::SessionText);
}

void FreeModeNavigation::describe() {
  TypeBuilder<FreeModeNavigation>::component("FreeModeNavigation")
      .op("Home", &FreeModeNavigation::Home)
      .op("OpenRampEditor", &FreeModeNavigation::OpenRampEditor);
}

void FreeModePause::describe() {
  TypeBuilder<FreeModePause>::component("FreeModePause")
      .field("Panel", &FreeModePause::Panel)
      .field("Hud", &FreeModePause::Hud)
      .computed("isOpen", [](FreeModePause& m) { return m.isOpen(); })
      .op("Open", &FreeModePause::Open)
      .op("Close", &FreeModePause::Close);
}

void SavedTrackList::describe() {
  TypeBuilder<SavedTrackList>::component("SavedTrackList")
      .field("Track", &SavedTrackList::Track)
      .field("Panel", &SavedTrackList::Panel)
      .field("Rows", &SavedTrackList::Rows)
      .field("EmptyText", &SavedTrackList::EmptyText)
      .field("NowText", &SavedTrackList::NowText)
      .field("Hud", &SavedTrackList::Hud)
      .computed("shownCount", [](SavedTrackList& l) { return l.shownCount(); })
      .op("Open", &SavedTrackList::Open)
      .op("Close", &SavedTrackList::Close)
      .op("RideRow", &SavedTrackList::RideRow)
      .op("RideDefault", &SavedTrackList::RideDefault);
}

}  // namespace iw
