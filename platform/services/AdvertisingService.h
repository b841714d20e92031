#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"

namespace iw {

// The pages the menu links to, read from assets/data/Services.json.
struct ServicesSettings {
  static void describe();  // registers this type, its fields and its operations
  std::string moreAppsUrl;
  std::string rateUsUrl;
};

// "More apps" and "rate us": open a configured web page in the system's browser. The addresses
// are settings (data/Services.json), never built from input. Nothing is sent anywhere else.
// Headless and test runs log and record the address instead of opening it.
class AdvertisingService : public WorldSystem {
 public:
  SystemPhase phase() const override { return SystemPhase::Services; }
  enum class Mode { Open, Record };
  AdvertisingService(World& world, Mode mode);

  // True when the page was opened (or recorded); false, with a logged reason, otherwise.
  bool moreApps();
  bool rateUs();

  const std::vector<std::string>& recorded() const { return recorded_; }
  Mode mode() const { return mode_; }

  // An absolute http or https address with a plain host name (no user part), an optional
  // port, and no spaces, quotes or control characters.
  static bool validPageUrl(std::string_view url);
  // The world's service, or null with a logged warning.
  static AdvertisingService* of(World& world);
  // The menu's entry points: false (logged) when there is no service or no valid page.
  static bool openMoreApps(World& world);
  static bool openRateUs(World& world);

 private:
  bool open(const char* what, std::string ServicesSettings::*which);
  World* world_;
  Mode mode_;
  std::vector<std::string> recorded_;
};

}  // namespace iw
