/*
 * Keeps lights and environments findable per world. On enable a component registers with its
 * world's RenderSystem, on disable it withdraws, and the queries read those tracked lists. In a
 * world without a RenderSystem the hooks do nothing and the queries scan the components instead.
 * Both queries accept a null world and then use the current one.
 */
#include "platform/render/Light.h"

#include <algorithm>

#include "platform/core/Entity.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"

namespace iw {

// The lists live in the world's renderer; a world without one reads its entities.
template <class T>
static std::vector<T*> enabledIn(const World& w, const std::vector<T*>& (RenderSystem::*list)() const) {
  // The copy made here keeps a caller's loop valid if lights are enabled or disabled meanwhile.
  // The pointers in it are not owned.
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

// Never fails: with no world or no enabled environment it returns the static defaults. Otherwise
// the reference points into a component, so it is only good while that component lives.
const Environment& Environment::current(const World* world) {
  static const Environment defaults;
  if (!world) world = World::currentOrNull();
  if (!world) return defaults;
  // Reads the tracked list directly, which avoids the vector copy enabledIn() would make on each
  // call.
  if (auto* rs = world->system<RenderSystem>())
    return rs->enabledEnvironments().empty() ? defaults : *rs->enabledEnvironments().front();
  const auto found = enabledIn(*world, &RenderSystem::enabledEnvironments);
  return found.empty() ? defaults : *found.front();
}

void Light::describe() {
  // The enum names are registered ahead of the field that uses them.
  registerEnum<LightType>({{"Directional", int(LightType::Directional)}, {"Point", int(LightType::Point)}});

  TypeBuilder<Light>::component("Light")
      .field("lightType", &Light::type)  // "type" names the component itself in scene files
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range);
}

void Environment::describe() {
  registerEnum<FogMode>({{"Off", int(FogMode::Off)}, {"Linear", int(FogMode::Linear)}, {"Exp2", int(FogMode::Exp2)}});
  TypeBuilder<Environment>::component("Environment")
      .field("ambient", &Environment::ambient)
      .field("fogMode", &Environment::fogMode)
      .field("fogColor", &Environment::fogColor)
      .field("fogStart", &Environment::fogStart)
      .field("fogEnd", &Environment::fogEnd)
      .field("fogDensity", &Environment::fogDensity)
      .field("skyTop", &Environment::skyTop)
      .field("skyHorizon", &Environment::skyHorizon)
      .field("skyBottom", &Environment::skyBottom)
      .field("sunSize", &Environment::sunSize)
      .field("sunGlow", &Environment::sunGlow);
}

}  // namespace iw
