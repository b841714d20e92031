/*
 * Gives an entity mass and motion through a Bullet body held in its BodyState. While a body
 * exists, velocities and pose are read from it; otherwise velocities live in the initial fields
 * and the pose comes from the entity. Changes of mass, kinematic mode or centre of mass only raise
 * a dirty flag, and steady forces and requested poses are stored in the state for the simulation
 * to take up. Impulses and velocity changes reach an existing body at once.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsInternal.h"

namespace iw {

using namespace physics_detail;

Rigidbody::Rigidbody() : state_(std::make_unique<BodyState>(this)) {}

// The state dies with this component, so one that is still registered must be withdrawn first.
Rigidbody::~Rigidbody() {
  if (state_->impl) state_->impl->unregisterBody(*state_, false);
}

void Rigidbody::onEnable() {
  if (Impl* impl = Impl::of(world())) impl->registerBody(*state_);
}

// A parked body's collider list, so that joining the simulation later allocates nothing here.
void Rigidbody::prepare() { state_->solids.reserve(4); }

void Rigidbody::onDisable() {
  if (state_->impl) state_->impl->unregisterBody(*state_, true);
}

void Rigidbody::setMass(float m) {
  // Written as a negation so that NaN is refused along with zero and negatives; the old mass then
  // stays, and addForce divides by it.
  if (!(m > 0)) {
    log::warn("{}: rigid body mass must be above 0, got {}", entityPtr() ? entity().path() : "?", m);
    return;
  }
  mass_ = m;
  state_->dirty = true;
}

void Rigidbody::setDrag(float d) { drag_ = d < 0 ? 0 : d; }
void Rigidbody::setAngularDrag(float d) { angularDrag_ = d < 0 ? 0 : d; }

void Rigidbody::setUseGravity(bool g) {
  useGravity_ = g;
  if (btRigidBody* rb = state_->body.get(); rb && !isKinematic_) {
    rb->setGravity(g && state_->impl ? bt(state_->impl->gravity) : btVector3(0, 0, 0));
    // A sleeping body would not react to the new gravity until something else woke it.
    rb->activate(true);
  }
}

void Rigidbody::setIsKinematic(bool k) {
  if (isKinematic_ == k) return;
  isKinematic_ = k;
  state_->dirty = true;
}

void Rigidbody::setConstraints(int32_t flags) {
  constraints_ = flags & kFreezeAll;
  if (state_->body && state_->impl) state_->impl->applyFlags(*state_);
}

vec3 Rigidbody::velocity() const { return state_->body ? gl(state_->body->getLinearVelocity()) : initialVelocity_; }

void Rigidbody::setVelocity(vec3 v) {
  if (btRigidBody* rb = state_->body.get()) {
    rb->setLinearVelocity(bt(v));
    // Writing zero does not wake the body, so a resting one can stay asleep.
    if (v != vec3(0)) rb->activate(true);
  } else {
    initialVelocity_ = v;
  }
}

vec3 Rigidbody::angularVelocity() const {
  return state_->body ? gl(state_->body->getAngularVelocity()) : initialAngularVelocity_;
}

void Rigidbody::setAngularVelocity(vec3 w) {
  if (btRigidBody* rb = state_->body.get()) {
    rb->setAngularVelocity(bt(w));
    if (w != vec3(0)) rb->activate(true);
  } else {
    initialAngularVelocity_ = w;
  }
}

// Adds the share of the spin: at (0, 2, 0) radians per second, a point offset by (1, 0, 0) gains
// (0, 0, -2).
vec3 Rigidbody::pointVelocity(vec3 p) const { return velocity() + glm::cross(angularVelocity(), p - worldCenterOfMass()); }

vec3 Rigidbody::centerOfMass() const { return state_->comSet ? state_->comUser : state_->com; }

void Rigidbody::setCenterOfMass(vec3 c) {
  state_->comSet = true;
  state_->comUser = c;
  state_->dirty = true;
}

void Rigidbody::resetCenterOfMass() {
  state_->comSet = false;
  state_->dirty = true;
}

vec3 Rigidbody::worldCenterOfMass() const {
  if (state_->body) return gl(state_->body->getWorldTransform().getOrigin());
  return entity().position() + entity().rotation() * centerOfMass();
}

bool Rigidbody::isSleeping() const { return state_->body && state_->body->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::sleep() {
  if (btRigidBody* rb = state_->body.get(); rb && !isKinematic_) {
    // Speeds are cleared first so that a later wake does not resume the old motion.
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->forceActivationState(ISLAND_SLEEPING);
  }
}

void Rigidbody::wakeUp() {
  if (btRigidBody* rb = state_->body.get(); rb && !isKinematic_) rb->activate(true);
}

vec3 Rigidbody::position() const {
  if (!state_->body) return entity().position();
  const btTransform& t = state_->body->getWorldTransform();
  // Steps back from the centre of mass, where Bullet keeps a body's origin, to the entity's
  // origin. It uses com because centerOfMass() may already return a newly set centre that is still
  // pending.
  return gl(t.getOrigin()) - gl(t.getRotation()) * state_->com;
}

quat Rigidbody::rotation() const {
  if (!state_->body) return entity().rotation();
  return glm::normalize(gl(state_->body->getWorldTransform().getRotation()));
}

namespace {
void changeVelocity(Rigidbody& r, BodyState& s, vec3 dv) {
  if (btRigidBody* rb = s.body.get()) {
    // The linear factor scales each axis, so an axis with factor 0 gains nothing.
    rb->setLinearVelocity(rb->getLinearVelocity() + bt(dv) * rb->getLinearFactor());
    rb->activate(true);
  } else {
    r.setVelocity(r.velocity() + dv);
  }
}
}  // namespace

// Force and Acceleration add up over calls. Impulse divides by mass, so 10 on a mass of 2 adds 5
// to the velocity.
void Rigidbody::addForce(vec3 f, ForceMode mode) {
  if (isKinematic_) return;
  switch (mode) {
    case ForceMode::Force: state_->force += f; break;
    case ForceMode::Acceleration: state_->accel += f; break;
    case ForceMode::Impulse: changeVelocity(*this, *state_, f / mass_); break;
    case ForceMode::VelocityChange: changeVelocity(*this, *state_, f); break;
  }
  if (state_->body) state_->body->activate(true);
}

void Rigidbody::addRelativeForce(vec3 f, ForceMode mode) { addForce(rotation() * f, mode); }

void Rigidbody::addTorque(vec3 t, ForceMode mode) {
  if (isKinematic_) return;
  btRigidBody* rb = state_->body.get();
  switch (mode) {
    case ForceMode::Force: state_->torque += t; break;
    case ForceMode::Acceleration: state_->angAccel += t; break;
    case ForceMode::Impulse:
      // Turning an angular impulse into spin takes the body's inertia, so without a body it is
      // kept aside.
      if (rb) rb->applyTorqueImpulse(bt(t));
      else state_->pendingAngImpulse += t;
      break;
    case ForceMode::VelocityChange:
      if (rb) rb->setAngularVelocity(rb->getAngularVelocity() + bt(t) * rb->getAngularFactor());
      else initialAngularVelocity_ += t;
      break;
  }
  if (rb) rb->activate(true);
}

void Rigidbody::addRelativeTorque(vec3 t, ForceMode mode) { addTorque(rotation() * t, mode); }

void Rigidbody::addForceAtPosition(vec3 f, vec3 p, ForceMode mode) {
  addForce(f, mode);
  // Lever arm cross force: an arm of (1, 0, 0) and a force of (0, 10, 0) give a torque of (0, 0,
  // 10).
  addTorque(glm::cross(p - worldCenterOfMass(), f), mode);
}

void Rigidbody::addExplosionForce(float force, vec3 position, float radius, float upwardsModifier, ForceMode mode) {
  const vec3 com = worldCenterOfMass();
  const float dist = glm::length(com - position);
  if (radius > 0 && dist > radius) return;
  // With force 100, radius 10 and distance 4 the falloff is 0.6, so 60 is applied. The distance
  // ignores upwardsModifier, which only tilts the direction.
  const float falloff = radius > 0 ? 1.0f - dist / radius : 1.0f;
  vec3 dir = com - (position - vec3(0, upwardsModifier, 0));
  const float len = glm::length(dir);
  // When the centres coincide there is no direction to normalize, so the push goes up.
  dir = len > 1e-6f ? dir / len : kUp;
  addForce(dir * (force * falloff), mode);
}

void Rigidbody::movePosition(vec3 p) {
  if (!state_->impl) {
    entity().setPosition(p);
    return;
  }
  // Only recorded here; a further call before the request is taken up replaces it.
  state_->hasMovePos = true;
  state_->movePos = p;
}

void Rigidbody::moveRotation(quat q) {
  if (!state_->impl) {
    entity().setRotation(q);
    return;
  }
  state_->hasMoveRot = true;
  state_->moveRot = glm::normalize(q);
}

void Rigidbody::describe() {
  registerEnum<ForceMode>({{"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3}});
  TypeBuilder<Rigidbody>::component("Rigidbody")
      .field("mass", &Rigidbody::mass_)
      .field("drag", &Rigidbody::drag_)
      .field("angularDrag", &Rigidbody::angularDrag_)
      .field("useGravity", &Rigidbody::useGravity_)
      .field("isKinematic", &Rigidbody::isKinematic_)
      .field("constraints", &Rigidbody::constraints_)
      .field("velocity", &Rigidbody::initialVelocity_)
      .field("angularVelocity", &Rigidbody::initialAngularVelocity_)
      .computed("sleeping", [](Rigidbody& r) { return r.isSleeping(); })
      .computed("speed", [](Rigidbody& r) { return glm::length(r.velocity()); })
      .op("wakeUp", &Rigidbody::wakeUp)
      .op("sleep", &Rigidbody::sleep);
}

}  // namespace iw
