/*
 * Spawns the player's vehicle and a run of enemies when the scene wakes, from indices kept in the
 * store. awake reads both indices, picks the palette and text size, places the player and then
 * calls GamePlay, which relies on the enemy index having been read. Kills change no state here,
 * and a loss reloads the scene, which runs the whole set-up again.
 */
#include "game/level/Free_Mode_GameManager.h"

#include <algorithm>

#include "game/hud/HudPalette.h"
#include "game/level/Progress.h"
#include "game/level/StoreKeys.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace iw {

void Free_Mode_GameManager::awake() {
  instance = this;
  Store& s = progress(*this);
  Selected_Vehicles = s.getInt(keys::SelectedPlayerCarIndex);
  Selected_Enemy_vehicles = s.getInt(keys::Seleced_Vehicle_cars);
  HudPalette::chooseFrom(s);
  applyTextSize(s);
  const TemplateRef* v = tableEntry(Player_Vehicles, Selected_Vehicles, "Free_Mode_GameManager", "Player_Vehicles");
  const Ref<Entity>* at = tableEntry(Player_Spawn, 0, "Free_Mode_GameManager", "Player_Spawn");
  // player_ stays empty unless the vehicle entry, its template and the first spawn point all
  // exist, so users of playerVehicle() must accept null.
  if (v && v->tmpl && at && at->get()) player_ = world().instantiate(*v->tmpl, (*at)->position(), (*at)->rotation());
  GamePlay();
}

void Free_Mode_GameManager::GamePlay() {
  // The menu writes the enemy index without bounds; keep it within the slots we have.
  const int32_t slots = int32_t(std::min(Enemy_Vehicles.size(), Enemy_Spawn.size()));
  int32_t last = Selected_Enemy_vehicles;
  if (last > slots - 1) {
    log::warn("Free_Mode_GameManager: enemy index {} beyond the last slot {}; spawning up to it", last, slots - 1);
    last = slots - 1;
  }
  // The index names the last slot and is not a count: 2 fills slots 0, 1 and 2. A negative index,
  // or empty lists (slots 0, last -1), spawns nothing.
  for (int32_t i = 0; i <= last; ++i) {
    const TemplateRef& t = Enemy_Vehicles[size_t(i)];
    Entity* at = Enemy_Spawn[size_t(i)].get();
    // A slot without a template or a spawn point is passed over, and the later ones still spawn.
    if (!t.tmpl || !at) continue;
    world().instantiate(*t.tmpl, at->position(), at->rotation())->setActive(true);
  }
}

void Free_Mode_GameManager::Enemy_Count() { log::info("free mode: enemy destroyed"); }

void Free_Mode_GameManager::OnFail() {
  log::info("free mode: player vehicle lost, back to the start");
  world().reloadActiveSceneInBackground();
}

void Free_Mode_GameManager::describe() {
  TypeBuilder<Free_Mode_GameManager>::component("Free_Mode_GameManager")
      .field("Player_Spawn", &Free_Mode_GameManager::Player_Spawn)
      .field("Player_Vehicles", &Free_Mode_GameManager::Player_Vehicles)
      .field("Enemy_Vehicles", &Free_Mode_GameManager::Enemy_Vehicles)
      .field("Enemy_Spawn", &Free_Mode_GameManager::Enemy_Spawn)
      .field("Selected_Vehicles", &Free_Mode_GameManager::Selected_Vehicles)
      .field("Selected_Enemy_vehicles", &Free_Mode_GameManager::Selected_Enemy_vehicles)
      .op("GamePlay", &Free_Mode_GameManager::GamePlay)
      .op("Enemy_Count", &Free_Mode_GameManager::Enemy_Count)
      .op("OnFail", &Free_Mode_GameManager::OnFail);
}

}  // namespace iw
