/*
 * Runs the static describe() of each boat component, which registers the type with its fields
 * under the name that scene files use. A new component needs its call added here.
 */
#include "platform/vehicle/VehicleTypes.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Entity.h"
#include "platform/vehicle/BoatController.h"
#include "platform/vehicle/BoatModel.h"
#include "platform/vehicle/ComputerDriver.h"
#include "platform/vehicle/DriveControls.h"
#include "platform/vehicle/DriveInput.h"
#include "platform/vehicle/FollowCamera.h"

namespace iw {

void registerVehicleTypes() {
  BoatController::describe();
  ComputerDriver::describe();
  HoldInput::describe();
  DriveControls::describe();
  FollowCamera::describe();
  BoatModel::describe();
}

}  // namespace iw
