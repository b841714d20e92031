/*
 * Opens the configured web pages in the system's browser. The static entry points look the service
 * up in the World and forward to its methods, which share open(): it loads the settings, checks
 * the chosen address with validPageUrl(), then records it or hands it to SDL according to the mode
 * set at construction.
 */
#include "platform/services/AdvertisingService.h"

#include <SDL.h>

#include <cctype>

#include "platform/core/Log.h"

namespace iw {

AdvertisingService::AdvertisingService(World& world, Mode mode) : world_(&world), mode_(mode) {}

AdvertisingService* AdvertisingService::of(World& world) {
  auto* s = world.system<AdvertisingService>();
  if (!s) log::warn("advertising: no service installed; page not opened");
  return s;
}

bool AdvertisingService::validPageUrl(std::string_view url) {
  // Only web pages: whatever else the system's opener understands (files, mail, intents,
  // scripts) is refused.
  auto lower = [](std::string_view v) {
    std::string out(v);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  const size_t colon = url.find("://");
  if (colon == std::string_view::npos) return false;
  const std::string scheme = lower(url.substr(0, colon));
  if (scheme != "https" && scheme != "http") return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7f || c == '"' || c == '\'' || c == '\\' || c == '`' || c == '<' || c == '>') return false;
  const std::string_view rest = url.substr(colon + 3);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // No user part: "https://store.example@elsewhere/" would lead somewhere else than it reads.
  if (authority.find('@') != std::string_view::npos) return false;
  std::string_view host = authority;
  // Splits at the last colon. A bracketed IPv6 address such as "[::1]:80" leaves "[::1]" as host,
  // which the character check below refuses.
  if (const size_t p = authority.rfind(':'); p != std::string_view::npos) {
    const std::string_view port = authority.substr(p + 1);
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
      if (c < '0' || c > '9') return false;
    host = authority.substr(0, p);
  }
  if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '-') return false;
  for (char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
  return host.find("..") == std::string_view::npos;
}

bool AdvertisingService::openMoreApps(World& world) {
  auto* s = of(world);
  return s && s->moreApps();
}

bool AdvertisingService::openRateUs(World& world) {
  auto* s = of(world);
  return s && s->rateUs();
}

bool AdvertisingService::moreApps() { return open("more apps", &ServicesSettings::moreAppsUrl); }
bool AdvertisingService::rateUs() { return open("rate us", &ServicesSettings::rateUsUrl); }

// The member pointer picks the address, so both pages go through the same checks. An exception
// from loading becomes a logged false and does not reach the menu.
bool AdvertisingService::open(const char* what, std::string ServicesSettings::*which) {
  std::shared_ptr<ServicesSettings> settings;
  try {
    settings = world_->loadData<ServicesSettings>("Services");
  } catch (const std::exception& e) {
    log::error("advertising: {} page not opened: {}", what, e.what());
    return false;
  }
  // Refers into the settings object, which the local shared_ptr keeps alive until return.
  const std::string& url = (*settings).*which;
  if (!validPageUrl(url)) {
    log::error("advertising: {} page not opened: data/Services.json holds no valid http(s) address for it", what);
    return false;
  }
  // Comes after the address check, so a recording run refuses the same addresses as a live one.
  if (mode_ == Mode::Record) {
    recorded_.push_back(url);
    log::info("advertising: {} page {} (recorded, not opened)", what, url);
    return true;
  }
  // Success means the request was handed over, not that the page loaded.
  if (SDL_OpenURL(url.c_str()) != 0) {
    log::warn("advertising: cannot open {}: {}", url, SDL_GetError());
    return false;
  }
  return true;
}

void ServicesSettings::describe() {
  TypeBuilder<ServicesSettings>::record("ServicesSettings")
      .field("moreAppsUrl", &ServicesSettings::moreAppsUrl)
      .field("rateUsUrl", &ServicesSettings::rateUsUrl);
}

}  // namespace iw
