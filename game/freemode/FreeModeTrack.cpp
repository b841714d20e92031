#include "game/freemode/FreeModeTrack.h"

#include "game/freemode/CustomizedRampHolder.h"
#include "game/freemode/FirstTrack.h"
#include "game/level/Free_Mode_GameManager.h"
#include "game/level/Progress.h"
#include "game/level/StoreKeys.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"
#include "platform/vehicle/BoatController.h"

namespace iw {

void FreeModeTrack::start() {
  Entity* root = DefaultTrack.get();
  CustomizedRampHolder* holder = CustomizedRampHolder::instance;
  if (holder && holder->AnyCustomRampExists()) {
    Entity* custom = holder->GetLastRamp();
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
  track_ = ft;
  ft->Reset();
  ft->InGamePlay = false;
  Entity* boat = Free_Mode_GameManager::instance ? Free_Mode_GameManager::instance->playerVehicle() : nullptr;
  ft->car = boat ? boat->getComponent<BoatController>() : nullptr;
  if (!ft->car) log::warn("free mode: no player boat for the track to watch");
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
      ft->car = nullptr;
    }
    custom->setActive(false);
  }
}

void FreeModeHud::update() {
  Store& s = progress(*this);
  auto show = [](ui::Text* t, int32_t value, int64_t& shown) {
    if (!t || shown == value) return;
    shown = value;
    t->text = " " + std::to_string(value);
  };
  show(CurrencyText.get(), s.getInt(keys::Currency, 0), shownCurrency_);
  show(SessionText.get(), s.getInt(keys::SessionCurrency, 0), shownSession_);
}

void FreeModeNavigation::Home() { world().loadScene("MainMenu"); }

void FreeModeNavigation::OpenRampEditor() { world().loadScene("RampEditor"); }

void FreeModeTrack::describe() {
  TypeBuilder<FreeModeTrack>::component("FreeModeTrack")
      .field("DefaultTrack", &FreeModeTrack::DefaultTrack)
      .computed("showingCustomTrack", [](FreeModeTrack& t) { return t.showingCustomTrack(); });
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

}  // namespace iw
