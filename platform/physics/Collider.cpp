/*
 * Turns changes to a collider's settings into marks on its ColliderState, which the physics module
 * acts on at its next sync instead of touching Bullet at once. Enabling and disabling register and
 * unregister that state with the world's Impl. A trigger or layer change asks for rehoming, a size
 * change for a new shape and a new centre for a fresh placement, so several setters in one frame
 * cost one rebuild. The describe functions bind the fields, and their checks refuse negative sizes
 * with a LoadError.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsInternal.h"

namespace iw {

using namespace physics_detail;

Collider::Collider() : state_(std::make_unique<ColliderState>(this)) {}

// No exits are sent here. state_->impl is null when the collider was disabled first or the system
// has gone, since both clear it.
Collider::~Collider() {
  if (state_->impl) state_->impl->unregisterCollider(*state_, false);
}

// Does nothing without a physics system; PhysicsSystem::addedToWorld() registers components that
// were enabled before it came.
void Collider::onEnable() {
  if (Impl* impl = Impl::of(world())) impl->registerCollider(*state_);
}

void Collider::onDisable() {
  if (state_->impl) state_->impl->unregisterCollider(*state_, true);
}

// Rehoming takes the collider out of the simulation and joins it again, because a trigger has its
// own Bullet object while a solid on a body is a child of the compound.
void Collider::setIsTrigger(bool t) {
  if (isTrigger_ == t) return;
  isTrigger_ = t;
  state_->rehome = true;
}

void Collider::setLayer(int32_t l) {
  // The layer is used as a shift into 32-bit masks, so a value outside 0..31 must not get through.
  if (l < 0 || l > 31) {
    log::warn("{}: collider layer {} is not in 0..31, kept at {}", entityPtr() ? entity().path() : "?", l, layer_);
    return;
  }
  if (layer_ == l) return;
  layer_ = l;
  state_->rehome = true;
}

void Collider::setMaterial(const PhysicsMaterial& m) { material_ = m; }

void Collider::setCenter(vec3 c) {
  center_ = c;
  state_->stamp = 0;  // placed again at the next sync, like a moved entity
}

void Collider::shapeChanged() { state_->shapeDirty = true; }

Rigidbody* Collider::attachedRigidbody() const {
  // Until a sync has placed the collider, the owner is looked up by walking the entities, so a
  // body is found right after enabling.
  if (!state_->impl) return nullptr;
  if (state_->joined) return state_->body ? state_->body->self : nullptr;
  BodyState* b = state_->impl->ownerOf(*state_);
  return b ? b->self : nullptr;
}

bool Collider::inWorld() const { return state_->inWorld(); }

uint64_t Collider::serial() const { return state_->serial; }

void Collider::bounds(vec3& mn, vec3& mx) const {
  mn = mx = vec3(0);
  const ColliderState& s = *state_;
  if (!s.inWorld() || !s.shape) return;
  btTransform t;
  if (s.object) {
    t = s.object->getWorldTransform();
  } else {
    // A solid on a body has no object of its own, so its pose is that of the compound child. With
    // relPose at x = 4 and com at x = 3, the child sits at x = 1 in the body's frame.
    btTransform child = s.relPose;
    child.setOrigin(child.getOrigin() - bt(s.body->com));
    t = s.body->body->getWorldTransform() * child;
  }
  btVector3 a, b;
  s.shape->getAabb(t, a, b);
  mn = gl(a);
  mx = gl(b);
}

void BoxCollider::setSize(vec3 s) {
  size_ = s;
  shapeChanged();
}

void BoxCollider::fitBounds(vec3 mn, vec3 mx) {
  setCenter((mn + mx) * 0.5f);
  // abs() lets the two corners come in either order.
  setSize(glm::abs(mx - mn));
}

void SphereCollider::setRadius(float r) {
  radius_ = r;
  shapeChanged();
}

void CapsuleCollider::setRadius(float r) {
  radius_ = r;
  shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
  height_ = h;
  shapeChanged();
}

void CapsuleCollider::setDirection(Axis a) {
  direction_ = a;
  shapeChanged();
}

void MeshCollider::setMesh(PhysicsMesh m) {
  mesh_ = std::move(m);
  shapeChanged();
}

void MeshCollider::setConvex(bool c) {
  convex_ = c;
  shapeChanged();
}

namespace {
// A negative extent gives a shape turned inside out: contacts and pushes point the wrong way.
void notNegative(float v, const char* what) {
  if (v < 0) throw LoadError(std::string(what) + " must not be negative, found " + std::to_string(v));
}
}  // namespace

void PhysicsMaterial::describe() {
  TypeBuilder<PhysicsMaterial>::record("PhysicsMaterial")
      .field("friction", &PhysicsMaterial::friction)
      .field("bounciness", &PhysicsMaterial::bounciness);
}

template <class T>
TypeBuilder<T>& Collider::describeShared(TypeBuilder<T>& b) {
  // The casts turn pointers to Collider's private members into pointers to members of T. The
  // template is defined in this .cpp, so its callers have to be here too.
  b.template field<bool>("isTrigger", static_cast<bool T::*>(&Collider::isTrigger_))
      .template field<int32_t>("layer", static_cast<int32_t T::*>(&Collider::layer_))
      .template field<PhysicsMaterial>("material", static_cast<PhysicsMaterial T::*>(&Collider::material_))
      .template field<vec3>("center", static_cast<vec3 T::*>(&Collider::center_))
      .computed("inWorld", [](T& c) { return c.inWorld(); });
  return b;
}

void BoxCollider::describe() {
  auto box = TypeBuilder<BoxCollider>::component("BoxCollider");
  describeShared(box).field("size", &BoxCollider::size_).check("size", [](BoxCollider& c) {
    notNegative(c.size().x, "size");
    notNegative(c.size().y, "size");
    notNegative(c.size().z, "size");
  });
}

void SphereCollider::describe() {
  auto sphere = TypeBuilder<SphereCollider>::component("SphereCollider");
  describeShared(sphere).field("radius", &SphereCollider::radius_).check("radius", [](SphereCollider& c) {
    notNegative(c.radius(), "radius");
  });
}

void CapsuleCollider::describe() {
  registerEnum<CapsuleCollider::Axis>({{"X", 0}, {"Y", 1}, {"Z", 2}});
  auto capsule = TypeBuilder<CapsuleCollider>::component("CapsuleCollider");
  describeShared(capsule)
      .field("radius", &CapsuleCollider::radius_)
      .field("height", &CapsuleCollider::height_)
      .field("direction", &CapsuleCollider::direction_)
      .check("radius", [](CapsuleCollider& c) { notNegative(c.radius(), "radius"); })
      .check("height", [](CapsuleCollider& c) { notNegative(c.height(), "height"); });
}

void MeshCollider::describe() {
  auto mesh = TypeBuilder<MeshCollider>::component("MeshCollider");
  describeShared(mesh).field("convex", &MeshCollider::convex_);
}

}  // namespace iw
