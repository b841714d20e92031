/*
 * Shows the panel in List that belongs to its own carIndex: each step hides the old panel, moves
 * the index and shows the new one, in that order. It does not read MainMenuHandler's index, so the
 * two agree only while both get the same steps and List has one panel per boat.
 */
#include "game/frontend/PlayerCarsSpecUI.h"

#include "game/level/StoreKeys.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"

namespace iw {

void PlayerCarsSpecUI::show(bool on) {
  // The stored selection may lie beyond the panels, in which case it is logged and nothing is
  // shown.
  if (carIndex < 0 || size_t(carIndex) >= List.size()) {
    log::warn("PlayerCarsSpecUI: no panel for boat {} ({} panels)", carIndex, List.size());
    return;
  }
  if (Entity* e = List[size_t(carIndex)].get()) e->setActive(on);
}

void PlayerCarsSpecUI::start() {
  Store* store = world().store();
  carIndex = store ? store->getInt(keys::SelectedPlayerCarIndex, 0) : 0;
  show(true);
}

void PlayerCarsSpecUI::PositiveCarIndex() {
  if (List.empty()) return;
  show(false);
  ++carIndex;
  if (carIndex >= int32_t(List.size())) carIndex = 0;
  show(true);
}

void PlayerCarsSpecUI::NegativeCarIndex() {
  if (List.empty()) return;
  show(false);
  --carIndex;
  if (carIndex < 0) carIndex = int32_t(List.size()) - 1;
  show(true);
}

void PlayerCarsSpecUI::ShowSelected() {
  if (List.empty()) return;
  // Checked here so that leaving an index without a panel does not log a warning.
  if (carIndex >= 0 && size_t(carIndex) < List.size()) show(false);
  Store* store = world().store();
  carIndex = store ? store->getInt(keys::SelectedPlayerCarIndex, 0) : 0;
  show(true);
}

void PlayerCarsSpecUI::describe() {
  TypeBuilder<PlayerCarsSpecUI>::component("PlayerCarsSpecUI")
      .field("List", &PlayerCarsSpecUI::List)
      .field("carIndex", &PlayerCarsSpecUI::carIndex)
      .op("PositiveCarIndex", &PlayerCarsSpecUI::PositiveCarIndex)
      .op("NegativeCarIndex", &PlayerCarsSpecUI::NegativeCarIndex)
      .op("ShowSelected", &PlayerCarsSpecUI::ShowSelected);
}

}  // namespace iw
