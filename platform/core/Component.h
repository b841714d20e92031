#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"

namespace iw {

class Entity;
class World;
class Collider;
struct Contact;

// A component: a class attached to an entity, with optional hooks that the world calls at fixed
// moments. A hook a class does not declare costs nothing per frame.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  // Hooks, in the order a frame meets them (docs/architecture.md has the whole frame).
  // Once, when the component is created with an active entity (or first activated); other
  // components of the same scene may not be awake yet.
  virtual void awake() {}
  // Each time it becomes enabled and its entity active in the hierarchy, after awake.
  virtual void onEnable() {}
  // Each time it stops receiving hooks (disabled, entity deactivated, or about to be removed).
  virtual void onDisable() {}
  // Once, at the start of the first frame it is live in, before any update or physics step;
  // every component of its scene is awake by then.
  virtual void start() {}
  // Every frame, after the physics steps due; the frame's scaled time is time().deltaTime.
  virtual void update() {}
  // Every frame, after every update, the timed calls and the routines (cameras follow here).
  virtual void lateUpdate() {}
  // Every physics step (0.02 s of game time), before the simulation; none while paused.
  virtual void fixedUpdate() {}
  // After a physics step's simulation (never inside Bullet), on the components of both sides'
  // collider and body entities. A hook may remove or deactivate anything; a side switched off
  // by the other side's hook hears nothing more of this contact.
  virtual void onContactEnter(const Contact&) {}
  virtual void onContactStay(const Contact&) {}
  virtual void onContactExit(const Contact&) {}
  // The same moment as contacts, for trigger colliders; the argument is the other collider.
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  // During the GUI pass, after the cameras have drawn: immediate-mode drawing only.
  virtual void onGui() {}
  // At the end of the frame of its removal (or its scene's unload), after onDisable.
  virtual void onDestroy() {}
  // Not a frame hook: called through World::prepareTree on a component parked in an inactive tree
  // (an effect shown later), to build now what it would otherwise build in the middle of play.
  virtual void prepare() {}

  Entity& entity() const { return *entity_; }
  Entity* entityPtr() const { return entity_; }
  const TypeInfo& typeInfo() const { return *type_; }
  const std::string& typeName() const;
  World& world() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  // Enabled, and its entity active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Timed calls: a named operation of this component, after `delay` seconds of game time.
  void invoke(std::string_view op, float delay);
  void invokeRepeating(std::string_view op, float delay, float rate);
  void cancelInvoke();
  void cancelInvoke(std::string_view op);
  bool isInvoking(std::string_view op) const;

  // Routines run until their first wait at once, then from the world's frame loop.
  void startRoutine(Routine r);
  void stopAllRoutines();

  template <class T>
  T* getComponent() const;
  template <class T>
  T* getComponentInParent() const;
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;

 private:
  friend class Entity;
  friend class World;
  Entity* entity_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;       // currently receiving hooks
  bool destroying_ = false;
  uint32_t slots_[4] = {0, 0, 0, 0};  // positions in the world's per-hook lists, +1
};

namespace detail {
// Which hooks a type overrides: &T::update names Component::update unless T (or a base between)
// declares its own.
template <class T>
uint32_t hookMask() {
  uint32_t m = 0;
  if (!std::is_same_v<decltype(&T::awake), void (Component::*)()>) m |= kHookAwake;
  if (!std::is_same_v<decltype(&T::onEnable), void (Component::*)()>) m |= kHookEnable;
  if (!std::is_same_v<decltype(&T::onDisable), void (Component::*)()>) m |= kHookDisable;
  if (!std::is_same_v<decltype(&T::start), void (Component::*)()>) m |= kHookStart;
  if (!std::is_same_v<decltype(&T::update), void (Component::*)()>) m |= kHookUpdate;
  if (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
  if (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
  using CH = void (Component::*)(const Contact&);
  if (!std::is_same_v<decltype(&T::onContactEnter), CH> || !std::is_same_v<decltype(&T::onContactStay), CH> ||
      !std::is_same_v<decltype(&T::onContactExit), CH>)
    m |= kHookCollision;
  using TH = void (Component::*)(Collider&);
  if (!std::is_same_v<decltype(&T::onTriggerEnter), TH> || !std::is_same_v<decltype(&T::onTriggerStay), TH> ||
      !std::is_same_v<decltype(&T::onTriggerExit), TH>)
    m |= kHookTrigger;
  if (!std::is_same_v<decltype(&T::onGui), void (Component::*)()>) m |= kHookGui;
  if (!std::is_same_v<decltype(&T::onDestroy), void (Component::*)()>) m |= kHookDestroy;
  return m;
}
}  // namespace detail

template <class T>
TypeBuilder<T> TypeBuilder<T>::component(const std::string& name) {
  static_assert(std::is_base_of_v<Component, T>);
  TypeInfo& info = TypeRegistry::get().add(name, typeid(T));
  info.isComponent = true;
  info.hooks = detail::hookMask<T>();
  info.factory = [] { return std::unique_ptr<Component>(new T()); };
  return TypeBuilder(info);
}

}  // namespace iw
