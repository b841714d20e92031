/*
 * Fetches the boat catalogue through the world's asset cache and describes its two record types to
 * reflection, field by field.
 */
#include "game/frontend/PlayerCars.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace iw {

PlayerCars* PlayerCars::Instance() { return Instance(World::current()); }

PlayerCars* PlayerCars::Instance(World& world) {
  // The world caches data assets for its whole run, which is the catalogue's lifetime.
  try {
    // The cache keeps the asset alive, so this raw pointer is borrowed and must not be deleted.
    return world.loadData<PlayerCars>("PlayerCars").get();
  } catch (const LoadError& e) {
    log::error("PlayerCars: the vehicle catalogue could not be loaded: {}", e.what());
    // Callers have to handle null. Only a LoadError is turned into it; other exceptions pass
    // through.
    return nullptr;
  }
}

void registerPlayerCarsTypes() {
  TypeBuilder<Cars>::record("Cars")
      .field("playerCar", &Cars::playerCar)
      .field("playerCarShowcase", &Cars::playerCarShowcase)
      .field("maxSpeed", &Cars::maxSpeed)
      .field("maxHandling", &Cars::maxHandling)
      .field("maxBraking", &Cars::maxBraking)
      .field("unlocked", &Cars::unlocked)
      .field("price", &Cars::price);
  TypeBuilder<PlayerCars>::record("PlayerCars")
      .field("bombedVehicleForBombMode", &PlayerCars::bombedVehicleForBombMode)
      .field("cars", &PlayerCars::cars);
}

}  // namespace iw
