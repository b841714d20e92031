#pragma once
// The ramp track of the free-mode scene. When a finished custom track is held, it is shown in
// place of the scene's own track; the player's boat is handed to the track root as the watched
// vehicle, and the out-of-track watch is switched on whenever the boat comes onto the track.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Reflection.h"

namespace iw {

class FirstTrack;

class FreeModeTrack : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  // The scene's own track root, used when no custom track is held.
  Ref<Entity> DefaultTrack;
  // The ramp piece that saved tracks are built of (the ramp editor's).
  TemplateRef TrackTemplate;

  // Builds the track of these tilt steps where the scene's own track stands, shows it in place
  // of the one shown and puts the player's boat back at the start. False (nothing changed) for
  // tilts that are no track.
  bool RideTilts(const std::vector<int>& tilts);
  // The scene's own track (or the one the ramp editor handed over) again.
  void RideDefault();

  // The track driven in this scene (the custom one or the default).
  iw::FirstTrack* track() const { return track_.get(); }
  bool showingCustomTrack() const { return custom_.get() != nullptr; }
  bool showingSavedTrack() const { return built_.get() != nullptr; }

  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  void drive(iw::FirstTrack* ft);
  void boatToStart();
  Entity* shownRoot() const;
  Ref<iw::FirstTrack> track_;
  Ref<Entity> custom_;
  Ref<Entity> built_;  // a saved track built in this scene; goes with the scene
};

namespace ui {
class Text;
}

// The free mode's MY TRACKS list: the saved tracks, each a button that rides it, and the free
// ride's own track. Rows are the scene's; each shows one saved track in slot order. The game
// waits while the list is up, so no enemy rams a boat whose player is choosing.
class SavedTrackList : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<FreeModeTrack> Track;
  Ref<Entity> Panel;
  std::vector<Ref<Entity>> Rows;  // buttons with texts on entities "Name" and "Pieces" below them
  Ref<ui::Text> EmptyText;         // shown when nothing is saved
  Ref<ui::Text> NowText;           // what is being ridden
  Ref<Entity> Hud;                 // the ride's own buttons, hidden while the list is up

  void Open();
  void Close();
  // Rides the saved track of a row; false when the row has none.
  bool RideRow(int32_t row);
  void RideDefault();
  int32_t shownCount() const { return int32_t(slots_.size()); }

  void start() override;
  void onDestroy() override;

 private:
  void fill();
  void now(const std::string& name);
  std::vector<int> slots_;  // the slot of each shown row
  bool paused_ = false;     // the list stopped the game's time while it is up
};

// The free ride's menu (Escape, pad Start, the MENU button): the game waits while it is up, and
// the keys and the pad walk its buttons. The ride's own buttons hide meanwhile, so their keys do
// not reach past the panel.
class FreeModePause : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<Entity> Panel;
  Ref<Entity> Hud;

  void Open();
  void Close();
  bool isOpen() const;

  void start() override;
  void onDestroy() override;

 private:
  bool paused_ = false;  // the menu stopped the game's time while it is up
};

// The free-mode balance readouts: the currency and the session's checkpoint points, read from
// the store every frame like the level HUD.
class FreeModeHud : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<ui::Text> CurrencyText;
  Ref<ui::Text> SessionText;

  void update() override;

 private:
  // Texts are rebuilt only when a balance changes: no allocation per frame.
  int64_t shownCurrency_ = INT64_MIN, shownSession_ = INT64_MIN;
};

// Scene buttons of the free mode and the ramp editor.
class FreeModeNavigation : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  void Home();
  void OpenRampEditor();
};

}  // namespace iw
