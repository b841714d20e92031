/*
 * Registers ServicesSettings as a record, tying two field names to the string members behind them.
 */
#include "platform/services/ServicesTypes.h"

#include "platform/services/AdvertisingService.h"

namespace iw {

void registerServicesTypes() {
  TypeBuilder<ServicesSettings>::record("ServicesSettings")
      .field("moreAppsUrl", &ServicesSettings::moreAppsUrl)
      .field("rateUsUrl", &ServicesSettings::rateUsUrl);
}

}  // namespace iw
