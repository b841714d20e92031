/*
 * Registers the settings record that AdvertisingService loads its addresses from.
 */
#include "platform/services/ServicesTypes.h"

#include "platform/services/AdvertisingService.h"

namespace iw {

void registerServicesTypes() {
  ServicesSettings::describe();
}

}  // namespace iw
