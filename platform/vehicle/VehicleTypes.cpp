#include "platform/vehicle/VehicleTypes.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Entity.h"
#include "platform/vehicle/BoatController.h"
#include "platform/vehicle/BoatModel.h"
#include "platform/vehicle/ComputerDriver.h"
#include "platform/vehicle/DriveControls.h"
#include "platform/vehicle/DriveInput.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/VehicleConfig.h"

namespace iw {

void registerVehicleTypes() {
  BoatController::describe();
  registerEnum<ComputerDriver::Mode>({{"Hunt", 0}, {"Ram", 1}, {"BackOff", 2}, {"Circle", 3}, {"Unstick", 4}, {"Extend", 5}, {"WindUp", 6}, {"TurnBack", 7}});
  TypeBuilder<ComputerDriver>::component("ComputerDriver")
      .field("target", &ComputerDriver::target)
      .field("targetTag", &ComputerDriver::targetTag)
      .field("aggression", &ComputerDriver::aggression)
      .field("speedFactor", &ComputerDriver::speedFactor)
      .field("turnSkill", &ComputerDriver::turnSkill)
      .field("ramDistance", &ComputerDriver::ramDistance)
      .field("backOffTime", &ComputerDriver::backOffTime)
      .field("circleTime", &ComputerDriver::circleTime)
      .field("windUpTime", &ComputerDriver::windUpTime)
      .field("chargeTime", &ComputerDriver::chargeTime)
      .field("arenaCenter", &ComputerDriver::arenaCenter)
      .field("arenaRadius", &ComputerDriver::arenaRadius)
      .field("avoidRadius", &ComputerDriver::avoidRadius)
      .field("seed", &ComputerDriver::seed)
      .computed("mode", [](ComputerDriver& d) { return d.mode(); })
      .computed("hits", [](ComputerDriver& d) { return int32_t(d.hits()); })
      .computed("windUpProgress", [](ComputerDriver& d) { return d.windUpProgress(); })
      .staticField("autopilotPlayer", &vehicleConfig().autopilot);
  HoldInput::describe();
  DriveControls::describe();
  FollowCamera::describe();
  BoatModel::describe();
}

}  // namespace iw
