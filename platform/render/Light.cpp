#include "platform/render/Light.h"

#include <algorithm>

#include "platform/core/Entity.h"
#include "platform/core/World.h"

namespace iw {

namespace {
std::vector<Light*>& lights() {
  // Room for the flashes and lamps of a busy level, so lights coming and going never grow it.
  static std::vector<Light*> l = [] {
    std::vector<Light*> v;
    v.reserve(256);
    return v;
  }();
  return l;
}
std::vector<Environment*>& environments() {
  static std::vector<Environment*> e;
  return e;
}
}  // namespace

void Light::onEnable() { lights().push_back(this); }
void Light::onDisable() { std::erase(lights(), this); }

const std::vector<Light*>& Light::enabledList() { return lights(); }

std::vector<Light*> Light::all(const World* world) {
  std::vector<Light*> out;
  for (Light* l : lights())
    if (!world || &l->world() == world) out.push_back(l);
  return out;
}

void Environment::onEnable() { environments().push_back(this); }
void Environment::onDisable() { std::erase(environments(), this); }

const Environment& Environment::current(const World* world) {
  for (Environment* e : environments())
    if (!world || &e->world() == world) return *e;
  static const Environment defaults;
  return defaults;
}

}  // namespace iw
