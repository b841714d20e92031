#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/TypeCast.h"

namespace iw {

class Scene;

// A moving body's pose after the last two physics steps. Drawing sits between them by the
// frame's share of the next step (Time::fixedAlpha), so motion looks smooth at any frame rate
// while gameplay reads the true pose. The physics system writes it after each step.
struct PoseHistory {
  vec3 previousPosition{0};
  quat previousRotation{1, 0, 0, 0};
  vec3 position{0};
  quat rotation{1, 0, 0, 0};
  uint64_t stamp = 0;  // the entity's transformStamp() when `position` was taken
  // 0: the previous step's pose, 1: the latest.
  vec3 positionAt(float alpha) const;
  quat rotationAt(float alpha) const;
};

// An entity's tag: a string whose assignments are counted, so that the worlds' tag look-ups
// know when an answer they keep may have changed (World::findAllWithTag).
class Tag : public std::string {
 public:
  Tag() = default;
  Tag(const Tag&) = default;
  Tag(const std::string& s) : std::string(s) {}
  Tag(std::string&& s) : std::string(std::move(s)) {}
  Tag(const char* s) : std::string(s) {}
  Tag& operator=(const Tag& o) { return set(o); }
  Tag& operator=(const std::string& s) { return set(s); }
  Tag& operator=(std::string&& s) {
    std::string::operator=(std::move(s));
    changes_.fetch_add(1, std::memory_order_relaxed);
    return *this;
  }
  Tag& operator=(const char* s) { return set(std::string_view(s)); }
  Tag& operator=(std::string_view s) { return set(s); }
  // How many tags have been assigned in this process: a changed count means look again.
  static uint64_t changes() { return changes_.load(std::memory_order_relaxed); }

 private:
  Tag& set(std::string_view s) {
    std::string::assign(s.data(), s.size());
    changes_.fetch_add(1, std::memory_order_relaxed);
    return *this;
  }
  // Changing a tag in place would bypass the count: assign a new one instead.
  using std::string::append;
  using std::string::assign;
  using std::string::clear;
  using std::string::erase;
  using std::string::insert;
  using std::string::operator+=;
  using std::string::pop_back;
  using std::string::push_back;
  using std::string::replace;
  using std::string::resize;
  using std::string::swap;
  inline static std::atomic<uint64_t> changes_{0};
};

// A scene object: name, tag, active flag, a transform and components. Children are owned by
// their parent, in order; root entities by their scene.
class Entity : public Object {
 public:
  Entity(World& world, std::string name);
  ~Entity() override;

  std::string name;
  Tag tag;

  World& world() const { return *world_; }
  Scene* scene() const { return scene_; }

  // Activation
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool active);

  // Hierarchy
  Entity* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Entity>>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  Entity* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  // Keeps the world pose unless worldPositionStays is false. nullptr makes it a root of its scene.
  void setParent(Entity* newParent, bool worldPositionStays = true);
  size_t siblingIndex() const;
  void setSiblingIndex(size_t i);
  // Finds a descendant by a path of names ("HUD/Timer"), inactive ones included.
  Entity* find(std::string_view path) const;
  bool isChildOf(const Entity* ancestor) const;
  // "Canvas/HUD/Timer" from the root.
  std::string path() const;

  // Transform, local
  vec3 localPosition() const { return localPos_; }
  quat localRotation() const { return localRot_; }
  vec3 localScale() const { return localScale_; }
  vec3 localEulerAngles() const { return eulerFromQuat(localRot_); }
  void setLocalPosition(vec3 p);
  void setLocalRotation(quat q);
  void setLocalScale(vec3 s);
  void setLocalEulerAngles(vec3 e) { setLocalRotation(quatFromEuler(e)); }

  // Transform, world
  vec3 position() const;
  quat rotation() const;
  vec3 lossyScale() const;
  vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setPosition(vec3 p);
  void setRotation(quat q);
  void setEulerAngles(vec3 e) { setRotation(quatFromEuler(e)); }
  void setPositionAndRotation(vec3 p, quat q);
  mat4 localToWorld() const;
  mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
  vec3 forward() const { return rotation() * kForward; }
  vec3 up() const { return rotation() * kUp; }
  vec3 right() const { return rotation() * kRight; }
  vec3 transformPoint(vec3 p) const { return vec3(localToWorld() * vec4(p, 1)); }
  vec3 inverseTransformPoint(vec3 p) const { return vec3(worldToLocal() * vec4(p, 1)); }
  void translate(vec3 d) { setPosition(position() + d); }
  void rotate(vec3 eulerDeg);  // about the entity's own axes
  void lookAt(vec3 target, vec3 up = kUp);
  // Bumped whenever this entity's or an ancestor's transform changes (physics follows it).
  uint64_t transformStamp() const;

  // The pose to draw: a moving body and everything it carries sit between its last two physics
  // steps; anything else, or a body moved since its last step (a teleport), is drawn where it is.
  mat4 renderLocalToWorld() const;
  vec3 renderPosition() const;
  quat renderRotation() const;
  vec3 renderForward() const { return renderRotation() * kForward; }
  // For the physics system: the body on this entity stepped (or stopped being a moving body).
  void setPoseHistory(const PoseHistory& h);
  void clearPoseHistory() { hasPoseHistory_ = false; }
  const PoseHistory* poseHistory() const { return hasPoseHistory_ ? &poseHistory_ : nullptr; }

  // Components
  template <class T>
  T* addComponent();
  Component* addComponent(const TypeInfo& type);
  template <class T>
  T* getComponent() const;
  template <class T>
  T* getComponentInParent() const;  // this entity or the nearest ancestor
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;  // this entity first, then depth first
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponents() const;
  Component* getComponent(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool isBeingDestroyed() const { return destroying_; }

 private:
  friend class World;
  friend class Scene;
  void attachComponent(std::unique_ptr<Component> c);
  void markMoved();
  // How the drawn pose differs from the true one: drawn = shiftRot * true + shiftPos.
  bool renderShift(quat& shiftRot, vec3& shiftPos) const;

  World* world_;
  Scene* scene_ = nullptr;
  Entity* parent_ = nullptr;
  std::vector<std::unique_ptr<Entity>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  vec3 localPos_{0};
  quat localRot_{1, 0, 0, 0};
  vec3 localScale_{1};
  uint64_t stamp_ = 0;
  // localToWorld() as of transformStamp() == worldStamp_: stamps only grow, so any change on
  // the way to the root shows as a new stamp.
  mutable mat4 worldCache_{1};
  mutable uint64_t worldStamp_ = 0;
  mutable bool worldValid_ = false;
  // rotation() on the same terms.
  mutable quat rotationCache_{1, 0, 0, 0};
  mutable uint64_t rotationStamp_ = 0;
  mutable bool rotationValid_ = false;
  PoseHistory poseHistory_;
  bool hasPoseHistory_ = false;
  // The drawn pose's shift at shiftAlpha_, kept until the history or the alpha changes: every
  // marker, bar and camera that follows a body asks for it several times a frame.
  mutable quat shiftRot_{1, 0, 0, 0};
  mutable vec3 shiftPos_{0};
  mutable float shiftAlpha_ = 0;
  mutable bool shiftValid_ = false;
  bool active_ = true;
  bool destroying_ = false;
  bool prototype_ = false;  // part of a stored template: never receives hooks
};

template <class T>
T* Entity::addComponent() {
  const TypeInfo* info = TypeRegistry::get().find(typeid(T));
  if (info) return static_cast<T*>(addComponent(*info));
  // Unregistered helper components still work from code.
  auto c = std::make_unique<T>();
  T* raw = c.get();
  attachComponent(std::move(c));
  return raw;
}

template <class T>
T* Entity::getComponent() const {
  for (auto& c : components_)
    if (auto* t = cachedCast<T>(c.get()); t && !c->destroying_) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Entity::getComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = cachedCast<T>(c.get()); t && !c->destroying_) out.push_back(t);
  return out;
}

template <class T>
T* Entity::getComponentInParent() const {
  for (const Entity* e = this; e; e = e->parent_)
    if (T* t = e->getComponent<T>()) return t;
  return nullptr;
}

template <class T>
T* Entity::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* t = getComponent<T>()) return t;
  for (auto& ch : children_)
    if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void Entity::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return;
  for (auto& c : components_)
    if (auto* t = cachedCast<T>(c.get()); t && !c->destroying_) out.push_back(t);
  for (auto& ch : children_) ch->getComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* Component::getComponent() const { return entity_->getComponent<T>(); }
template <class T>
T* Component::getComponentInParent() const { return entity_->getComponentInParent<T>(); }
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const { return entity_->getComponentInChildren<T>(includeInactive); }

}  // namespace iw
