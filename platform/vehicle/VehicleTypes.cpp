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
  TypeBuilder<BoatController>::component("BoatController")
      .field("topSpeed", &BoatController::topSpeed)
      .field("acceleration", &BoatController::acceleration)
      .field("reverseSpeed", &BoatController::reverseSpeed)
      .field("turnRate", &BoatController::turnRate)
      .field("turnSpeed", &BoatController::turnSpeed)
      .field("boostSpeed", &BoatController::boostSpeed)
      .field("boostAcceleration", &BoatController::boostAcceleration)
      .field("nitroCapacity", &BoatController::nitroCapacity)
      .field("nitroRecharge", &BoatController::nitroRecharge)
      .field("lean", &BoatController::lean)
      .field("hullSize", &BoatController::hullSize)
      .field("buoyancyPoints", &BoatController::buoyancyPoints)
      .field("draft", &BoatController::draft)
      .field("buoyancyDamping", &BoatController::buoyancyDamping)
      .field("maxBuoyancy", &BoatController::maxBuoyancy)
      .field("planingSpeed", &BoatController::planingSpeed)
      .field("forwardDrag", &BoatController::forwardDrag)
      .field("lateralDrag", &BoatController::lateralDrag)
      .field("angularDrag", &BoatController::angularDrag)
      .field("yawGrip", &BoatController::yawGrip)
      .field("thrustPoint", &BoatController::thrustPoint)
      .field("uprightStrength", &BoatController::uprightStrength)
      .field("waveFollow", &BoatController::waveFollow)
      .field("waterHold", &BoatController::waterHold)
      .field("launchKick", &BoatController::launchKick)
      .field("airLevelling", &BoatController::airLevelling)
      .field("model", &BoatController::model)
      .field("engineAudio", &BoatController::engineAudio)
      .field("throttle", &BoatController::throttle)
      .field("steering", &BoatController::steering)
      .field("boost", &BoatController::boost)
      .computed("speed", [](BoatController& b) { return b.speed(); })
      .computed("forwardSpeed", [](BoatController& b) { return b.forwardSpeed(); })
      .computed("nitro", [](BoatController& b) { return b.nitro(); })
      .computed("boosting", [](BoatController& b) { return b.boosting(); })
      .computed("submerged", [](BoatController& b) { return b.submergedFraction(); })
      .op("setInput", &BoatController::setInput);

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

  TypeBuilder<HoldInput>::component("HoldInput")
      .field("input", &HoldInput::input)
      .field("sensitivity", &HoldInput::sensitivity)
      .computed("pressing", [](HoldInput& h) { return h.pressing(); })
      .op("OnPress", &HoldInput::OnPress);

  TypeBuilder<DriveControls>::component("DriveControls")
      .field("accelerate", &DriveControls::accelerate)
      .field("reverse", &DriveControls::reverse)
      .field("left", &DriveControls::left)
      .field("right", &DriveControls::right)
      .field("boostButton", &DriveControls::boostButton)
      .field("vehicle", &DriveControls::vehicle)
      .field("autoWire", &DriveControls::autoWire)
      .field("keyboard", &DriveControls::keyboard)
      .field("gamepad", &DriveControls::gamepad)
      .field("sensitivity", &DriveControls::sensitivity)
      .computed("throttle", [](DriveControls& d) { return d.throttle(); })
      .computed("steering", [](DriveControls& d) { return d.steering(); })
      .computed("steerSensitivity", [](DriveControls& d) { return d.steerSensitivity(); });

  TypeBuilder<FollowCamera>::component("FollowCamera")
      .field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("lookAhead", &FollowCamera::lookAhead)
      .field("lookHeight", &FollowCamera::lookHeight)
      .field("speedPullBack", &FollowCamera::speedPullBack)
      .field("positionSmoothing", &FollowCamera::positionSmoothing)
      .field("rotationSmoothing", &FollowCamera::rotationSmoothing)
      .field("waterClearance", &FollowCamera::waterClearance)
      .field("shakeOnImpact", &FollowCamera::shakeOnImpact)
      .field("snapOnStart", &FollowCamera::snapOnStart)
      .op("Shake", &FollowCamera::Shake);

  TypeBuilder<BoatModel>::component("BoatModel")
      .field("style", &BoatModel::style)
      .field("hullColor", &BoatModel::hullColor)
      .field("deckColor", &BoatModel::deckColor)
      .field("accentColor", &BoatModel::accentColor)
      .field("darkColor", &BoatModel::darkColor)
      .field("metalColor", &BoatModel::metalColor);
}

}  // namespace iw
