#pragma once
// What the game tells the boat package at start-up: the package knows no tag of its own.
#include <string>

namespace iw {

struct VehicleConfig {
  // The player's boat: what the drive controls and the chase camera follow when not told, and
  // what a computer driver hunts when its template names no target tag. Empty: no player boat.
  std::string playerTag;
  // The enemy boats: what the autopilot hunts.
  std::string enemyTag;
  // The computer drives the player's boat too (the --autopilot run).
  bool autopilot = false;
};

// The one configuration of the process (the game sets it before the first scene loads).
VehicleConfig& vehicleConfig();

}  // namespace iw
