/*
 * Keeps a turning copy of the stored selection's showcase boat on the menu, checking the store
 * every frame and rebuilding the copy when the selection changes. It hides the copy while any of
 * MainMenuHandler's showroom clones is active.
 */
#include "game/frontend/MenuBoatDisplay.h"

#include "game/frontend/MainMenuHandler.h"
#include "game/frontend/PlayerCars.h"
#include "game/level/StoreKeys.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"

namespace iw {

void MenuBoatDisplay::update() {
  bool showroomBusy = false;
  if (MainMenuHandler* menu = MainMenuHandler::Instance())
    for (const auto& c : menu->createdCars)
      if (c && c->activeSelf()) showroomBusy = true;

  Store* store = world().store();
  const int32_t selected = store ? store->getInt(keys::SelectedPlayerCarIndex, 0) : 0;
  // shownIndex_ starts at -1, so a stored index of 0 builds the boat on the first update. The
  // index is noted even if no boat can be made, so a failed one is not tried again until the
  // selection changes.
  if (selected != shownIndex_) {
    if (Entity* old = shown_.get()) world().destroy(old);
    shown_ = Ref<Entity>();
    shownIndex_ = selected;
    PlayerCars* cat = PlayerCars::Instance(world());
    if (cat && selected >= 0 && size_t(selected) < cat->cars.size() && cat->cars[size_t(selected)].playerCarShowcase) {
      Entity* at = spot ? spot.get() : &entity();
      shown_ = Ref<Entity>(world().instantiate(*cat->cars[size_t(selected)].playerCarShowcase.get(), at->position(),
                                               at->rotation(), &entity()));
      shown_->name = "TurntableBoat";
    }
  }
  if (Entity* e = shown_.get()) {
    // Equal flags mean the wrong state: shown while the showroom is busy, or hidden while it is
    // free.
    if (e->activeSelf() == showroomBusy) e->setActive(!showroomBusy);
    // A slow turn so the boat shows all its sides.
    e->setLocalRotation(e->localRotation() * quatFromEuler({0, 12.0f * world().time().deltaTime, 0}));
  }
}

void MenuBoatDisplay::describe() {
  TypeBuilder<MenuBoatDisplay>::component("MenuBoatDisplay").field("spot", &MenuBoatDisplay::spot);
}

}  // namespace iw
