/*
 * Holds the shared configuration, built with its defaults on first call.
 */
#include "platform/vehicle/VehicleConfig.h"

namespace iw {

VehicleConfig& vehicleConfig() {
  static VehicleConfig config;
  return config;
}

}  // namespace iw
