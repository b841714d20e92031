#include "platform/render/Light.h"

#include <algorithm>

#include "platform/core/Entity.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"

namespace iw {

// The lists live in the world's renderer; a world without one reads its entities.
template <class T>
static std::vector<T*> enabledIn(const World& w, const std::vector<T*>& (RenderSystem::*list)() const) {
  if (auto* rs = w.system<RenderSystem>()) return (rs->*list)();
  std::vector<T*> out;
  for (T* c : w.findComponents<T>())
    if (c->isActiveAndEnabled()) out.push_back(c);
  return out;
}

void Light::onEnable() {
  if (auto* rs = world().system<RenderSystem>()) rs->track(this, true);
}
void Light::onDisable() {
  if (auto* rs = world().system<RenderSystem>()) rs->track(this, false);
}

std::vector<Light*> Light::all(const World* world) {
  if (!world) world = World::currentOrNull();
  return world ? enabledIn(*world, &RenderSystem::enabledLights) : std::vector<Light*>{};
}

void Environment::onEnable() {
  if (auto* rs = world().system<RenderSystem>()) rs->track(this, true);
}
void Environment::onDisable() {
  if (auto* rs = world().system<RenderSystem>()) rs->track(this, false);
}

const Environment& Environment::current(const World* world) {
  static const Environment defaults;
  if (!world) world = World::currentOrNull();
  if (!world) return defaults;
  if (auto* rs = world->system<RenderSystem>())
    return rs->enabledEnvironments().empty() ? defaults : *rs->enabledEnvironments().front();
  const auto found = enabledIn(*world, &RenderSystem::enabledEnvironments);
  return found.empty() ? defaults : *found.front();
}

}  // namespace iw
