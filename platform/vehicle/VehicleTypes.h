#pragma once
namespace iw {
// Registers the boat package's components (BoatController, ComputerDriver, DriveControls,
// FollowCamera, BoatModel, HoldInput) for scene and template files.
void registerVehicleTypes();
}  // namespace iw
