#pragma once
// The vehicle catalogue: the boats on offer in the showroom, in showroom order. A data asset
// ("PlayerCars", assets/data/PlayerCars.json) loaded on first use and cached for the run, so
// the unlocks the showroom notes in memory last until the game quits.
#include <memory>
#include <vector>

#include "platform/core/Reflection.h"

namespace iw {

class World;

struct Cars {
  TemplateRef playerCar;          // the drivable boat (the level scenes hold their own lists)
  TemplateRef playerCarShowcase;  // the display model cloned into the showroom
  float maxSpeed = 200;
  float maxHandling = 4;
  float maxBraking = 4;
  bool unlocked = false;
  int32_t price = 25000;
};

struct PlayerCars {
  TemplateRef bombedVehicleForBombMode;
  std::vector<Cars> cars;

  // The catalogue of the current world, loaded and cached on first use; null (with a logged
  // error) when the asset is missing or broken.
  static PlayerCars* Instance();
  static PlayerCars* Instance(World& world);
};

void registerPlayerCarsTypes();

}  // namespace iw
