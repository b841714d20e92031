#include "platform/services/AdvertisingService.h"

#include <SDL.h>

#include "platform/core/Log.h"

namespace iw {

AdvertisingService::AdvertisingService(World& world, Mode mode) : world_(&world), mode_(mode) { world.addSystem(this); }

AdvertisingService::~AdvertisingService() {
  if (!worldGone_) world_->removeSystem(this);
}

void AdvertisingService::sceneUnloading(Scene& s) {
  if (&s == &world_->persistentScene()) worldGone_ = true;
}

AdvertisingService* AdvertisingService::of(World& world) {
  auto* s = world.system<AdvertisingService>();
  if (!s) log::warn("advertising: no service installed; page not opened");
  return s;
}

bool AdvertisingService::validPageUrl(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (url.substr(0, scheme.size()) != scheme) return false;
  const std::string_view rest = url.substr(scheme.size());
  if (rest.empty() || rest.front() == '/' || rest.front() == '.') return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '`') return false;
  return true;
}

bool AdvertisingService::moreApps() { return open("more apps", &ServicesSettings::moreAppsUrl); }
bool AdvertisingService::rateUs() { return open("rate us", &ServicesSettings::rateUsUrl); }

bool AdvertisingService::open(const char* what, std::string ServicesSettings::*which) {
  std::shared_ptr<ServicesSettings> settings;
  try {
    settings = world_->loadData<ServicesSettings>("Services");
  } catch (const std::exception& e) {
    log::error("advertising: {} page not opened: {}", what, e.what());
    return false;
  }
  const std::string& url = (*settings).*which;
  if (!validPageUrl(url)) {
    log::error("advertising: {} page not opened: data/Services.json holds no valid https address for it", what);
    return false;
  }
  if (mode_ == Mode::Record) {
    recorded_.push_back(url);
    log::info("advertising: {} page {} (recorded, not opened)", what, url);
    return true;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    log::warn("advertising: cannot open {}: {}", url, SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace iw
