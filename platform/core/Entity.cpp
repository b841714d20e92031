/*
 * Keeps a tree of entities and works out world poses from local ones when asked. Transform setters
 * store a local value and take a fresh stamp from the world; cached poses are reused while the
 * highest stamp on the way to the root is the one they were made at, so moving a parent need not
 * touch its children. The world is told of tree, activation and component changes, with hooks held
 * back for prototypes and entities without a scene. Drawn poses add a shift from the nearest
 * body's pose history.
 */
#include "platform/core/Entity.h"

#include <algorithm>

#include "platform/core/World.h"

namespace iw {

Entity::Entity(World& world, std::string n) : name(std::move(n)), world_(&world) {}

// Members are destroyed in reverse order of declaration, which would take components_ before
// children_; the explicit clears turn that round.
Entity::~Entity() {
  // Children first, then our components, so nothing outlives the entity it points at.
  children_.clear();
  components_.clear();
}

bool Entity::activeInHierarchy() const {
  for (const Entity* e = this; e; e = e->parent_)
    if (!e->active_) return false;
  return true;
}

void Entity::setActive(bool a) {
  if (active_ == a) return;
  // Under an inactive ancestor the flag flips without a hook, as the effective state stays
  // inactive either way.
  const bool parentActive = !parent_ || parent_->activeInHierarchy();
  active_ = a;
  world_->treeChanged();
  if (parentActive && scene_ && !prototype_) world_->onEntityActivationChanged(*this, a);
}

// The setter comes in as a function pointer because scene_ is private: the lambda in setParent has
// access, this free function does not.
static void setSceneRecursive(Entity& e, Scene* s, void (*setter)(Entity&, Scene*)) {
  setter(e, s);
  for (auto& c : e.children()) setSceneRecursive(*c, s, setter);
}

void Entity::setParent(Entity* np, bool worldPositionStays) {
  if (np == parent_) return;
  if (np && (np == this || np->isChildOf(this))) return;  // would make a cycle
  // World values are read while the old parent is still linked; after the move the same calls
  // would go through the new one.
  const vec3 wp = position();
  const quat wr = rotation();
  const vec3 ws = lossyScale();
  const bool wasActive = activeInHierarchy();

  if (!parent_ && !scene_) return;  // a stored template root: not re-parented
  std::unique_ptr<Entity> self;
  auto& from = parent_ ? parent_->children_ : scene_->roots;
  for (auto it = from.begin(); it != from.end(); ++it)
    if (it->get() == this) {
      self = std::move(*it);
      from.erase(it);
      break;
    }
  if (!self) return;
  parent_ = np;
  Scene* target = np ? np->scene_ : scene_;
  if (np) np->children_.push_back(std::move(self));
  else if (target) target->roots.push_back(std::move(self));
  if (target != scene_) setSceneRecursive(*this, target, [](Entity& e, Scene* s) { e.scene_ = s; });
  world_->treeChanged();

  if (worldPositionStays) {
    setPosition(wp);
    setRotation(wr);
    const vec3 ps = np ? np->lossyScale() : vec3(1);
    // Local scale is world scale over the parent's, axis by axis: 2 under a parent of 4 gives 0.5.
    // A zero parent axis cannot be divided by, so the world value is stored there.
    localScale_ = vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  // Needed even when worldPositionStays is false: the new chain's highest stamp could equal the
  // one the caches were made at, and they would pass as current.
  markMoved();
  const bool nowActive = activeInHierarchy();
  if (wasActive != nowActive && active_ && scene_ && !prototype_) world_->onEntityActivationChanged(*this, nowActive);
}

size_t Entity::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return i;
  return 0;
}

// The index counts places after the entity has been taken out: in A, B, C, moving A to 2 leaves B,
// C and inserts at the end, giving B, C, A. Larger values are clamped to the end.
void Entity::setSiblingIndex(size_t idx) {
  auto& list = parent_ ? parent_->children_ : scene_->roots;
  size_t cur = siblingIndex();
  auto self = std::move(list[cur]);
  list.erase(list.begin() + long(cur));
  idx = std::min(idx, list.size());
  list.insert(list.begin() + long(idx), std::move(self));
  world_->treeChanged();
}

// Takes one name per level and goes down into the first match without backtracking: with two
// children named HUD, "HUD/Timer" is sought in the first alone. An empty path returns this entity.
Entity* Entity::find(std::string_view path) const {
  const Entity* cur = this;
  while (!path.empty() && cur) {
    const size_t slash = path.find('/');
    const std::string_view seg = path.substr(0, slash);
    const Entity* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name == seg && !c->destroying_) {
        next = c.get();
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Entity*>(cur);
}

bool Entity::isChildOf(const Entity* a) const {
  for (const Entity* e = parent_; e; e = e->parent_)
    if (e == a) return true;
  return false;
}

std::string Entity::path() const { return parent_ ? parent_->path() + "/" + name : name; }

void Entity::markMoved() { stamp_ = world_->nextStamp(); }

void Entity::setLocalPosition(vec3 p) {
  localPos_ = p;
  markMoved();
}
void Entity::setLocalRotation(quat q) {
  localRot_ = glm::normalize(q);
  markMoved();
}
void Entity::setLocalScale(vec3 s) {
  localScale_ = s;
  markMoved();
}

mat4 Entity::localToWorld() const {
  const uint64_t s = transformStamp();
  if (worldValid_ && worldStamp_ == s) return worldCache_;
  mat4 m = glm::translate(mat4(1), localPos_) * glm::mat4_cast(localRot_) * glm::scale(mat4(1), localScale_);
  if (parent_) m = parent_->localToWorld() * m;
  worldCache_ = m;
  worldStamp_ = s;
  worldValid_ = true;
  return m;
}

vec3 Entity::position() const { return parent_ ? parent_->transformPoint(localPos_) : localPos_; }
quat Entity::rotation() const {
  if (!parent_) return localRot_;
  const uint64_t s = transformStamp();
  if (rotationValid_ && rotationStamp_ == s) return rotationCache_;
  rotationCache_ = parent_->rotation() * localRot_;
  rotationStamp_ = s;
  rotationValid_ = true;
  return rotationCache_;
}
vec3 Entity::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Entity::setPosition(vec3 p) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p); }
void Entity::setRotation(quat q) { setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q); }
void Entity::setPositionAndRotation(vec3 p, quat q) {
  setPosition(p);
  setRotation(q);
}
void Entity::rotate(vec3 e) { setLocalRotation(localRot_ * quatFromEuler(e)); }
void Entity::lookAt(vec3 target, vec3 up) {
  const vec3 d = target - position();
  if (glm::length(d) > 1e-6f) setRotation(lookRotation(d, up));
}

uint64_t Entity::transformStamp() const {
  uint64_t s = 0;
  for (const Entity* e = this; e; e = e->parent_) s = std::max(s, e->stamp_);
  return s;
}

vec3 PoseHistory::positionAt(float alpha) const { return glm::mix(previousPosition, position, alpha); }
quat PoseHistory::rotationAt(float alpha) const { return slerp(previousRotation, rotation, alpha); }

void Entity::setPoseHistory(const PoseHistory& h) {
  poseHistory_ = h;
  hasPoseHistory_ = true;
  shiftValid_ = false;
}

bool Entity::renderShift(quat& shiftRot, vec3& shiftPos) const {
  // The nearest body up the tree decides: what it carries moves with its drawn pose.
  for (const Entity* e = this; e; e = e->parent_) {
    if (!e->hasPoseHistory_) continue;
    const PoseHistory& h = e->poseHistory_;
    if (h.stamp != e->transformStamp()) return false;  // moved since its step: no smear back
    const float a = world_->time().fixedAlpha;
    if (!e->shiftValid_ || e->shiftAlpha_ != a) {
      e->shiftRot_ = h.rotationAt(a) * glm::inverse(h.rotation);
      // Chosen so that the body's true position maps onto its drawn one. Unrotated, a step from x
      // 0 to 1 at alpha 0.25 draws at 0.25: the shift is -0.75, and something carried at x 3 is
      // drawn at 2.75.
      e->shiftPos_ = h.positionAt(a) - e->shiftRot_ * h.position;
      e->shiftAlpha_ = a;
      e->shiftValid_ = true;
    }
    shiftRot = e->shiftRot_;
    shiftPos = e->shiftPos_;
    return true;
  }
  return false;
}

mat4 Entity::renderLocalToWorld() const {
  quat r;
  vec3 p;
  if (!renderShift(r, p)) return localToWorld();
  return glm::translate(mat4(1), p) * glm::mat4_cast(r) * localToWorld();
}

vec3 Entity::renderPosition() const {
  quat r;
  vec3 p;
  return renderShift(r, p) ? r * position() + p : position();
}

quat Entity::renderRotation() const {
  quat r;
  vec3 p;
  return renderShift(r, p) ? glm::normalize(r * rotation()) : rotation();
}

Component* Entity::addComponent(const TypeInfo& type) {
  if (!type.factory) return nullptr;
  auto c = type.factory();
  c->type_ = &type;
  Component* raw = c.get();
  attachComponent(std::move(c));
  return raw;
}

// Takes ownership. Owner, type and list entry are in place before the world hears of the
// component, so its hook can use them. Without a scene, or in a prototype, nothing is reported
// here.
void Entity::attachComponent(std::unique_ptr<Component> c) {
  c->entity_ = this;
  if (!c->type_) c->type_ = TypeRegistry::get().find(typeid(*c));
  Component* raw = c.get();
  components_.push_back(std::move(c));
  if (scene_ && !prototype_) world_->componentAttached(*raw);
}

Component* Entity::getComponent(std::string_view typeName) const {
  for (auto& c : components_)
    if (!c->destroying_ && c->typeName() == typeName) return c.get();
  return nullptr;
}

}  // namespace iw
