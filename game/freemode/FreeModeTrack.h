#pragma once
// The ramp track of the free-mode scene. When a finished custom track is held, it is shown in
// place of the scene's own track; the player's boat is handed to the track root as the watched
// vehicle, and the out-of-track watch is switched on whenever the boat comes onto the track.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"

namespace iw {

class FirstTrack;

class FreeModeTrack : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  // The scene's own track root, used when no custom track is held.
  Ref<Entity> DefaultTrack;

  // The track driven in this scene (the custom one or the default).
  iw::FirstTrack* track() const { return track_.get(); }
  bool showingCustomTrack() const { return custom_.get() != nullptr; }

  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  Ref<iw::FirstTrack> track_;
  Ref<Entity> custom_;
};

namespace ui {
class Text;
}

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
