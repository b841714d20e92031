/*
 * Mirrors enabled colliders and rigid bodies into a Bullet world, steps it, and turns the results
 * into entity poses and contact hooks. Components register their states with Impl and set marks on
 * them; sync() then finds owners, builds shapes, rebuilds compounds and places moved objects.
 * step() syncs, applies forces, runs Bullet, writes poses back and compares the touching pairs
 * with those of the step before to make enter, stay and exit events. Scene queries sync first, so
 * they see moves made since the step. Transform stamps tell outside moves from the simulation's
 * own.
 */
#include "platform/physics/PhysicsSystem.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsTypes.h"

namespace iw {

using namespace physics_detail;

namespace {

// A point counts as touching within this gap, so resting contacts do not flicker.
constexpr btScalar kTouchSlop = 0.01f;

// Layer test between two child shapes. Bodies are paired on the union of their colliders' layers,
// so a pair that passed Filter can still hold children whose layers must not meet. A shape without
// an owner, such as a compound, is let through.
bool childPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
  auto* c0 = static_cast<const ColliderState*>(s0->getUserPointer());
  auto* c1 = static_cast<const ColliderState*>(s1->getUserPointer());
  if (!c0 || !c1 || !c0->impl) return true;
  return (c0->impl->matrix[Access::layer(*c0->self)] >> Access::layer(*c1->self)) & 1u;
}

// Null when the shape did not come from buildShape(), for example a triangle that Bullet takes out
// of a mesh while colliding.
const ColliderState* shapeOwner(const btCollisionObjectWrapper* w) {
  return w ? static_cast<const ColliderState*>(w->getCollisionShape()->getUserPointer()) : nullptr;
}

// Friction and bounciness per collider pair: the average of both sides.
bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1, int, int) {
  const ColliderState* c0 = shapeOwner(w0);
  const ColliderState* c1 = shapeOwner(w1);
  // A mesh triangle names no collider, so a static collider is found through its object instead.
  if (!c0 && w0 && w0->getCollisionObject()->getUserIndex() == kColliderObject)
    c0 = static_cast<const ColliderState*>(w0->getCollisionObject()->getUserPointer());
  if (!c1 && w1 && w1->getCollisionObject()->getUserIndex() == kColliderObject)
    c1 = static_cast<const ColliderState*>(w1->getCollisionObject()->getUserPointer());
  // A side that cannot be found counts with PhysicsMaterial's defaults. Friction 0.6 against 0.2
  // gives 0.4.
  const PhysicsMaterial m0 = c0 ? Access::material(*c0->self) : PhysicsMaterial{};
  const PhysicsMaterial m1 = c1 ? Access::material(*c1->self) : PhysicsMaterial{};
  cp.m_combinedFriction = btScalar(0.5f * (m0.friction + m1.friction));
  cp.m_combinedRestitution = btScalar(0.5f * (m0.bounciness + m1.bounciness));
  return true;
}

void installGlobalCallbacks() {
  // Bullet's hooks are process-wide; ours read everything from the shapes, so one set serves
  // every world.
  gCompoundChildShapePairCallback = &childPairAllowed;
  gCompoundCompoundChildShapePairCallback = &childPairAllowed;
  gContactAddedCallback = &combineMaterials;
}

// Solving (1 - d)^dt = 1 / (1 + drag * dt) for d gives the value below. With drag 1 and dt 0.02 a
// step keeps 1 / 1.02 = 0.980 of the speed; raised to the power 50 that is about 0.372, so d is
// about 0.628. A drag or dt of zero or less means no damping and avoids a division by zero.
float dampingFor(float drag, float dt) {
  if (drag <= 0 || dt <= 0) return 0;
  // Bullet scales by (1 - d)^dt; we want 1 / (1 + drag * dt) per step.
  const double keep = std::pow(1.0 / (1.0 + double(drag) * double(dt)), 1.0 / double(dt));
  return float(std::clamp(1.0 - keep, 0.0, 1.0));
}

// Drops the sign of a mirrored scale: (-2, 1, 1) builds the same shape as (2, 1, 1).
vec3 safeScale(vec3 s) { return glm::abs(s); }

}  // namespace

// ---------------------------------------------------------------- state helpers

bool ColliderState::inWorld() const {
  // A solid on a body counts once rebuildBody() has given it a child index; between join() and
  // that rebuild childIndex is -1 and the collider is still out of the world.
  if (!impl || !joined) return false;
  if (object) return objectInWorld;
  return body && body->inWorld && childIndex >= 0;
}

bool BodyState::kinematic() const { return self->isKinematic(); }

// Bullet puts a body's origin at its centre of mass, so com is turned into world axes and added to
// the entity's position. writeBack() does the reverse; the two must change together.
btTransform BodyState::entityPose() const {
  const Entity& e = self->entity();
  const quat r = e.rotation();
  return btTransform(bt(r), bt(e.position() + r * com));
}

// Bullet asks this when two bounding boxes start to overlap. Two objects of the same body do not
// pair, a body without solids has no layer bits and pairs with nothing, and two solids need at
// least one dynamic side, so kinematic against static makes no contact. A body's bits cover all
// its solids, which makes this the coarse test before childPairAllowed().
bool Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
  auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
  struct Side {
    const BodyState* owner = nullptr;
    bool trigger = false, dynamic = false;
    uint32_t bits = 0, mask = 0;
  };
  auto side = [&](const btCollisionObject* o) {
    Side s;
    if (o->getUserIndex() == kBodyObject) {
      auto* b = static_cast<const BodyState*>(o->getUserPointer());
      s.owner = b;
      s.dynamic = !b->kinematic();
      s.bits = b->layerBits;
      s.mask = b->collideMask;
    } else if (o->getUserIndex() == kColliderObject) {
      auto* c = static_cast<const ColliderState*>(o->getUserPointer());
      s.owner = c->body;
      s.trigger = Access::trigger(*c->self);
      const int32_t l = Access::layer(*c->self);
      s.bits = 1u << l;
      s.mask = impl->matrix[l];
    }
    return s;
  };
  const Side a = side(o0), b = side(o1);
  if (!a.bits || !b.bits) return false;
  if (a.owner && a.owner == b.owner) return false;
  if (!(a.bits & b.mask) && !(b.bits & a.mask)) return false;
  if (a.trigger || b.trigger) return a.owner || b.owner;  // a trigger needs a body on one side
  return a.dynamic || b.dynamic;
}

Impl::Impl(PhysicsSystem& s, World& w) : sys(&s), world(&w) {
  installGlobalCallbacks();
  filter.impl = this;
  dyn.getPairCache()->setOverlapFilterCallback(&filter);
  dyn.setGravity(bt(gravity));
  for (auto& m : matrix) m = 0xffffffffu;
  // Pools for the contact bookkeeping, so the first touches in play allocate nothing either.
  constexpr size_t kPooled = 128;
  spareLists.reserve(1024);
  for (size_t i = 0; i < kPooled; ++i) {
    std::vector<ContactPoint> v;
    v.reserve(kPointsPerList);
    spareLists.push_back(std::move(v));
  }
  spareNodes.reserve(1024);
  // Filling the map and taking the nodes out again gives a stock of map nodes; addPair() later
  // puts a real key on them.
  for (size_t i = 0; i < kPooled; ++i) pairs.emplace(std::make_pair(UINT64_MAX, uint64_t(i)), PairRec{});
  while (!pairs.empty()) spareNodes.push_back(pairs.extract(pairs.begin()));
  touches.reserve(kPooled);
  queue.reserve(kPooled);
  colliders.reserve(2048);
  bodies.reserve(1024);
  overlapScratch.reserve(256);
  membersScratch.reserve(64);
  for (int i = 0; i < 4; ++i) {
    contactScratch.push_back(std::make_unique<Contact>());
    contactScratch.back()->points.reserve(kPointsPerList);
  }
}

// Components can outlive this object, and their destructors and onDisable() call back through
// impl, so that pointer must be cleared. Each body is freed before the compound it points at.
Impl::~Impl() {
  // Take every object out before the Bullet world goes; the components keep their settings.
  for (ColliderState* c : colliders) {
    if (c->object && c->objectInWorld) dyn.removeCollisionObject(c->object.get());
    c->objectInWorld = false;
    c->object.reset();
    c->body = nullptr;
    c->joined = false;
    c->impl = nullptr;
  }
  for (BodyState* b : bodies) {
    if (b->body && b->inWorld) dyn.removeRigidBody(b->body.get());
    b->inWorld = false;
    b->body.reset();
    b->compound.reset();
    b->solids.clear();
    b->triggers.clear();
    b->impl = nullptr;
  }
  colliders.clear();
  bodies.clear();
}

Impl* Impl::of(const World& w) {
  PhysicsSystem* s = PhysicsSystem::of(w);
  return s ? &s->impl() : nullptr;
}

// ---------------------------------------------------------------- registration

void Impl::registerCollider(ColliderState& c) {
  // addedToWorld() and onEnable() can both reach the same collider, so a second registration is
  // ignored.
  if (c.impl) return;
  c.impl = this;
  // The counter only rises, so appending keeps the list in serial order. A collider that is
  // disabled and enabled again gets a new serial and moves to the end.
  c.serial = ++nextSerial;
  c.rehome = true;
  c.shapeDirty = true;
  c.joined = false;
  colliders.push_back(&c);
}

void Impl::unregisterCollider(ColliderState& c, bool sendExits) {
  if (c.impl != this) return;
  // Goes first, while the object and the list entries that leave() cleans up are still there.
  leave(c, sendExits ? kSendExits : kDropPairs);
  colliders.erase(std::remove(colliders.begin(), colliders.end(), &c), colliders.end());
  c.object.reset();
  c.impl = nullptr;
}

// A new body may be nearer than the one a collider below it belongs to, so the colliders under the
// entity look for their owner again.
void Impl::markSubtreeRehome(Entity& e) {
  std::vector<Collider*>& cs = subtreeScratch;  // kept: bodies come and go in play
  cs.clear();
  e.getComponentsInChildren<Collider>(cs, true);
  for (Collider* c : cs) Access::state(*c).rehome = true;
  cs.clear();
}

void Impl::registerBody(BodyState& b) {
  if (b.impl) return;
  b.impl = this;
  b.serial = ++nextSerial;
  b.dirty = true;
  b.stamp = 0;
  bodies.push_back(&b);
  markSubtreeRehome(b.self->entity());
}

void Impl::unregisterBody(BodyState& b, bool sendExits) {
  if (b.impl != this) return;
  // Its colliders leave with it (their exits go out now); any that stay active come back as
  // static colliders or under another body at the next sync.
  // A kept buffer (a removal from inside another gets a fresh one).
  std::vector<ColliderState*> members = std::move(membersScratch);
  // A copy, because leave() takes entries out of b.solids and b.triggers.
  members.assign(b.solids.begin(), b.solids.end());
  members.insert(members.end(), b.triggers.begin(), b.triggers.end());
  for (ColliderState* c : members) {
    leave(*c, sendExits ? kSendExits : kDropPairs);
    c->rehome = true;
  }
  // A nested removal may have left its own buffer here; the larger of the two is kept.
  if (members.capacity() > membersScratch.capacity()) membersScratch = std::move(members);
  removeBodyFromWorld(b);
  // Read before the Bullet body goes. rebuildBody() starts a new body from the component's
  // velocities when it registers again.
  const vec3 v = b.self->velocity(), w = b.self->angularVelocity();
  b.body.reset();
  b.compound.reset();
  b.self->setVelocity(v);  // kept for when it comes back
  b.self->setAngularVelocity(w);
  bodies.erase(std::remove(bodies.begin(), bodies.end(), &b), bodies.end());
  b.impl = nullptr;
  if (Entity* e = b.self->entityPtr()) e->clearPoseHistory();
}

// ---------------------------------------------------------------- placement

BodyState* Impl::ownerOf(ColliderState& c) const {
  // Starts at the collider's own entity, so a body there wins over one on a parent. Bodies not
  // registered with this system are passed over.
  for (const Entity* e = c.self->entityPtr(); e; e = e->parent())
    for (auto& comp : e->components())
      if (auto* r = dynamic_cast<Rigidbody*>(comp.get()); r && Access::state(*r).impl == this)
        return &Access::state(*r);
  return nullptr;
}

// A mesh collider: its triangles for a static mesh, the convex hull of its points where it
// must move (or asks to be convex).
bool Impl::buildMeshShape(ColliderState& c, MeshCollider& mc, vec3 s, bool forBody) {
  PhysicsMesh fromSource;
  const PhysicsMesh* m = &mc.mesh();
  // A mesh set in code comes first; the source is asked when that one has no positions. fromSource
  // may end with this function, because both branches copy the points into Bullet's storage.
  if (m->positions.empty() && meshSource && meshSource(mc.entity(), fromSource)) m = &fromSource;
  if (m->positions.empty()) return false;
  // With fewer than three indices there is no triangle to build, so the points become a hull.
  // forBody is false for triggers, which lets a trigger on a body keep its triangles.
  const bool hull = mc.convex() || forBody || m->indices.size() < 3;
  if (hull) {
    if (!mc.convex() && forBody && !c.warned) {
      log::warn("{}: a triangle mesh collider on a rigid body uses its convex hull", mc.entity().path());
      c.warned = true;
    }
    auto shape = std::make_unique<btConvexHullShape>();
    // false puts off the bounds update, which would otherwise run for each point;
    // recalcLocalAabb() does it once.
    for (const vec3& p : m->positions) shape->addPoint(bt(p * s), false);
    shape->recalcLocalAabb();
    btVector3 mn, mx;
    shape->getAabb(btTransform::getIdentity(), mn, mx);
    const btVector3 d = mx - mn;
    // The volume of the bounding box stands in for that of the hull. It is the hull's weight in
    // the centre of mass, and the floor keeps a flat hull from weighing nothing.
    c.volume = float(std::max(btScalar(1e-6f), d.x() * d.y() * d.z()));
    c.shape = std::move(shape);
  } else {
    auto tri = std::make_unique<btTriangleMesh>(true, false);
    // Whole triangles only: of 8 indices the first 6 are used.
    const size_t n = m->indices.size() / 3 * 3;
    for (size_t i = 0; i < n; i += 3) {
      const uint32_t i0 = m->indices[i], i1 = m->indices[i + 1], i2 = m->indices[i + 2];
      if (i0 >= m->positions.size() || i1 >= m->positions.size() || i2 >= m->positions.size()) {
        log::warn("{}: mesh collider index out of range, triangle skipped", mc.entity().path());
        continue;
      }
      tri->addTriangle(bt(m->positions[i0] * s), bt(m->positions[i1] * s), bt(m->positions[i2] * s), false);
    }
    if (tri->getNumTriangles() == 0) return false;
    c.shape = std::make_unique<btBvhTriangleMeshShape>(tri.get(), true);
    // The BVH shape refers to the triangle data without owning it, so the state has to keep both.
    c.triangles = std::move(tri);
    c.volume = 0;
  }
  return true;
}

bool Impl::buildShape(ColliderState& c, vec3 s, bool forBody) {
  // The shape goes before the triangles it may refer to.
  c.shape.reset();
  c.triangles.reset();
  Collider* col = c.self;
  const float maxS = std::max({s.x, s.y, s.z});
  if (auto* box = dynamic_cast<BoxCollider*>(col)) {
    const vec3 half = glm::abs(Access::boxSize(*box) * s) * 0.5f;
    if (half.x <= 0 || half.y <= 0 || half.z <= 0) return false;
    auto shape = std::make_unique<btBoxShape>(bt(half));
    // Bullet's default margin of 0.04 is large for thin boxes. With a smallest half extent of 0.05
    // the margin becomes 0.01; from 0.2 upward it stays 0.04.
    shape->setMargin(std::min(btScalar(0.04f), btScalar(0.2f * std::min({half.x, half.y, half.z}))));
    c.volume = 8 * half.x * half.y * half.z;
    c.shape = std::move(shape);
  } else if (auto* sph = dynamic_cast<SphereCollider*>(col)) {
    // A sphere cannot be stretched, so the largest scale sets its size: radius 0.5 with scale (1,
    // 3, 2) gives 1.5.
    const float r = Access::sphereRadius(*sph) * maxS;
    if (r <= 0) return false;
    c.shape = std::make_unique<btSphereShape>(r);
    c.volume = 4.18879f * r * r * r;
  } else if (auto* cap = dynamic_cast<CapsuleCollider*>(col)) {
    const int axis = int(cap->direction());
    // The radius follows the larger scale across the axis, the height the scale along it. Radius
    // 0.5, height 2, direction Y and scale (1, 3, 2) give r = 0.5 * 2 = 1 and a cylinder of 2 * 3
    // - 2 = 4. Bullet wants the length without the caps; a height below two radii leaves 0, which
    // is a sphere.
    float other = 0;
    for (int k = 0; k < 3; ++k)
      if (k != axis) other = std::max(other, s[k]);
    const float r = cap->radius() * other;
    const float cyl = std::max(0.0f, cap->height() * s[axis] - 2 * r);
    if (r <= 0) return false;
    if (axis == 0) c.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
    else if (axis == 2) c.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
    else c.shape = std::make_unique<btCapsuleShape>(r, cyl);
    c.volume = 3.14159f * r * r * (cyl + 1.33333f * r);
  } else if (auto* mc = dynamic_cast<MeshCollider*>(col)) {
    if (!buildMeshShape(c, *mc, s, forBody)) return false;
  } else {
    return false;  // a bare Collider has no shape
  }
  // childPairAllowed(), combineMaterials() and overlapSphere() find the collider through this
  // pointer.
  c.shape->setUserPointer(&c);
  c.builtScale = s;
  c.builtForBody = forBody;
  c.shapeDirty = false;
  return true;
}

// The body's scale is left out, as it is already baked into the shape. An unrotated body at (1, 0,
// 0) and a collider centre at (1, 2, 0) give (0, 2, 0).
btTransform Impl::relativePose(ColliderState& c, BodyState& b) const {
  const Entity& ce = c.self->entity();
  const Entity& be = b.self->entity();
  const quat bi = glm::inverse(be.rotation());
  const vec3 p = bi * (ce.transformPoint(Access::center(*c.self)) - be.position());
  const quat r = bi * ce.rotation();
  return btTransform(bt(r), bt(p));
}

// Solids on a body have no object and return at once. join() calls this before adding the object,
// when there is no bounding box to refresh yet; later calls refresh it so that queries between
// steps find the object in its new place.
void Impl::placeObject(ColliderState& c) {
  if (!c.object) return;
  const Entity& e = c.self->entity();
  c.object->setWorldTransform(btTransform(bt(e.rotation()), bt(e.transformPoint(Access::center(*c.self)))));
  if (c.objectInWorld) dyn.updateSingleAabb(c.object.get());
}

// Puts the collider under the given body, or makes it static when body is null. A collider that is
// already joined must go through leave() first. A solid on a body is just listed here and enters
// the world at rebuildBody(); a static solid or a trigger gets its own object at once.
void Impl::join(ColliderState& c, BodyState* body) {
  const bool solidOnBody = body && !Access::trigger(*c.self);
  const vec3 scale = safeScale(c.self->entity().lossyScale());
  // builtForBody matters for meshes: the same mesh is a hull as a solid on a body and may be
  // triangles elsewhere.
  if (!c.shape || c.shapeDirty || c.builtScale != scale || c.builtForBody != solidOnBody) {
    if (!buildShape(c, scale, solidOnBody)) {
      c.shape.reset();
      if (!c.warned) {
        log::warn("{}: {} has no usable shape and stays out of the physics world", c.self->entity().path(), c.self->typeName());
        c.warned = true;
      }
      // Cleared although no shape was built, so that sync() does not try again until the entity
      // moves or a setting changes.
      c.shapeDirty = false;
      return;
    }
  }
  c.body = body;
  c.joined = true;
  c.stamp = c.self->entity().transformStamp();
  if (solidOnBody) {
    body->solids.push_back(&c);
    body->dirty = true;
    c.childIndex = -1;  // given at the rebuild
    return;
  }
  if (body) body->triggers.push_back(&c);
  if (!c.object) c.object = std::make_unique<btCollisionObject>();
  c.object->setCollisionShape(c.shape.get());
  c.object->setUserIndex(kColliderObject);
  c.object->setUserPointer(&c);
  // Static for Bullet even when a trigger rides on a moving body; sync() and writeBack() move the
  // object by hand.
  int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (Access::trigger(*c.self)) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.object->setCollisionFlags(flags);
  // Triggers stay awake so that sleeping bodies inside them keep reporting.
  c.object->forceActivationState(Access::trigger(*c.self) ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  placeObject(c);
  dyn.addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  c.objectInWorld = true;
}

// Takes the collider out of the simulation while it stays registered. Exits are handled first,
// because they read velocities through c.body. kKeepPairs leaves the pair records alone, so a
// collider that is rebuilt and still touches after the step gets a stay, not an exit followed by
// an enter.
void Impl::leave(ColliderState& c, LeaveMode mode) {
  if (mode == kSendExits) exitsFor(c, true);
  else if (mode == kDropPairs) exitsFor(c, false);
  if (c.object && c.objectInWorld) {
    dyn.removeCollisionObject(c.object.get());
    c.objectInWorld = false;
  }
  if (BodyState* b = c.body) {
    auto& tl = b->triggers;
    tl.erase(std::remove(tl.begin(), tl.end(), &c), tl.end());
    auto& sl = b->solids;
    if (std::find(sl.begin(), sl.end(), &c) != sl.end()) {
      sl.erase(std::remove(sl.begin(), sl.end(), &c), sl.end());
      // The compound must never point at a shape that is about to go.
      rebuildBody(*b);
    }
  }
  c.body = nullptr;
  c.childIndex = -1;
  c.joined = false;
}

void Impl::applyFlags(BodyState& b) {
  btRigidBody* rb = b.body.get();
  const int32_t k = b.self->constraints();
  rb->setLinearFactor(btVector3((k & kFreezePositionX) ? 0 : 1, (k & kFreezePositionY) ? 0 : 1, (k & kFreezePositionZ) ? 0 : 1));
  rb->setAngularFactor(btVector3((k & kFreezeRotationX) ? 0 : 1, (k & kFreezeRotationY) ? 0 : 1, (k & kFreezeRotationZ) ? 0 : 1));
  // Bullet marks a body static when its mass is set to zero, as it is for kinematic bodies, so
  // both bits are cleared before the right one is set.
  int flags = rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (b.kinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rb->setCollisionFlags(flags);
  // Without this flag, adding the body to the world would replace the gravity set on the next
  // line. That call turns the acceleration into a force, so the mass must be set before
  // applyFlags() runs.
  rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rb->setGravity(b.self->useGravity() && !b.kinematic() ? bt(gravity) : btVector3(0, 0, 0));
  // Kinematic bodies are kept awake. Turning dynamic again needs forceActivationState(), since
  // Bullet's plain setter does not leave DISABLE_DEACTIVATION.
  if (b.kinematic()) rb->forceActivationState(DISABLE_DEACTIVATION);
  else if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
}

void Impl::addBodyToWorld(BodyState& b) {
  if (b.inWorld || !b.body) return;
  // These values let everything through: Filter decides on pairs, and passes() applies the layers
  // in queries.
  dyn.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  b.inWorld = true;
}

void Impl::removeBodyFromWorld(BodyState& b) {
  if (!b.inWorld || !b.body) return;
  dyn.removeRigidBody(b.body.get());
  b.inWorld = false;
}

// The body's solids as one compound around the centre of mass, with the layers they collide on.
std::unique_ptr<btCompoundShape> Impl::buildCompound(BodyState& b) {
  // Pose of each solid in the body entity's frame, and the centre of mass from their volumes.
  vec3 weighted(0);
  float total = 0;
  for (ColliderState* c : b.solids) {
    c->relPose = relativePose(*c, b);
    // Volumes are the weights: a solid of volume 1 at x = 0 and one of volume 3 at x = 4 put the
    // centre at x = 3. The floor keeps the total above zero.
    const float w = std::max(c->volume, 1e-6f);
    weighted += gl(c->relPose.getOrigin()) * w;
    total += w;
  }
  // A centre set by the user wins over the computed one; without solids the centre is the entity's
  // origin.
  b.com = b.comSet ? b.comUser : (total > 0 ? weighted / total : vec3(0));

  auto compound = std::make_unique<btCompoundShape>(true, int(b.solids.size()));
  b.layerBits = 0;
  b.collideMask = 0;
  for (size_t i = 0; i < b.solids.size(); ++i) {
    ColliderState* c = b.solids[i];
    btTransform t = c->relPose;
    // Children are stored around the centre of mass; solids at x = 0 and x = 4 with the centre at
    // x = 3 end up at -3 and 1.
    t.setOrigin(t.getOrigin() - bt(b.com));
    compound->addChildShape(t, c->shape.get());
    // The index in the compound equals the index in b.solids; colliderOf() relies on this to turn
    // a child index back into a collider.
    c->childIndex = int(i);
    const int32_t l = Access::layer(*c->self);
    // With solids on layers 2 and 4, layerBits is 4 + 16 = 20.
    b.layerBits |= 1u << l;
    b.collideMask |= matrix[l];
  }
  // Trigger-only bodies still move, but nothing pairs with the empty compound.
  return compound;
}

// Makes the Bullet body match its solids, mass, flags and the entity's pose, creating it on the
// first call. An existing body is changed in place, so its velocity and sleep can be carried over.
// It is out of the world while shape and mass change, and adding it again makes Filter judge its
// pairs with the new layer bits.
void Impl::rebuildBody(BodyState& b) {
  Rigidbody& r = *b.self;
  auto compound = buildCompound(b);

  // With zero mass Bullet does not let forces move the body. Dynamic bodies get a floor so that
  // the inverse mass stays finite.
  const float mass = b.kinematic() ? 0.0f : std::max(r.mass(), 1e-4f);
  btVector3 inertia(0, 0, 0);
  if (mass > 0) {
    // An empty compound has no extent to work an inertia from, so the value of a solid sphere of
    // radius 1 is used, 2/5 of the mass.
    if (b.solids.empty()) inertia = btVector3(mass, mass, mass) * btScalar(0.4f);
    else compound->calculateLocalInertia(mass, inertia);
  }

  const bool had = b.body != nullptr;
  // A new body starts from the component's velocities, an existing one from what the simulation
  // has now.
  vec3 v = r.velocity(), w = r.angularVelocity();
  int activation = ACTIVE_TAG;
  if (had) {
    v = gl(b.body->getLinearVelocity());
    w = gl(b.body->getAngularVelocity());
    activation = b.body->getActivationState();
    removeBodyFromWorld(b);
  }
  if (!had) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(kBodyObject);
    b.body->setUserPointer(&b);
    b.body->setSleepingThresholds(0.05f, 0.05f);
    b.stamp = 0;
  } else {
    b.body->setCollisionShape(compound.get());
    b.body->setMassProps(mass, inertia);
    b.body->updateInertiaTensor();
  }
  b.compound = std::move(compound);  // the old compound goes only after the body points away
  // Depends on b.com as buildCompound() has just set it. The interpolation pose is set along with
  // it, so Bullet does not take a rebuild for a movement.
  const btTransform pose = b.entityPose();
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  b.body->setCenterOfMassTransform(pose);
  applyFlags(b);
  if (!b.kinematic()) {
    b.body->setLinearVelocity(bt(v));
    b.body->setAngularVelocity(bt(w));
  } else {
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
  }
  b.body->setInterpolationLinearVelocity(b.body->getLinearVelocity());
  b.body->setInterpolationAngularVelocity(b.body->getAngularVelocity());
  if (!b.kinematic()) {
    // A sleeping body stays asleep through a rebuild, so a layer change that marks the bodies
    // dirty does not wake a resting scene.
    if (activation == ISLAND_SLEEPING && had) b.body->forceActivationState(ISLAND_SLEEPING);
    else b.body->activate(true);
  }
  addBodyToWorld(b);
  // Marks the pose as seen, so sync() does not place the body a second time.
  b.stamp = r.entity().transformStamp();
  b.dirty = false;
}

void Impl::refilter() {
  // Bullet filters pairs only when they form; re-adding every object applies a changed matrix.
  for (BodyState* b : bodies)
    if (b->inWorld) {
      removeBodyFromWorld(*b);
      addBodyToWorld(*b);
    }
  for (ColliderState* c : colliders)
    if (c->object && c->objectInWorld) {
      dyn.removeCollisionObject(c->object.get());
      dyn.addCollisionObject(c->object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }
  refilterAll = false;
}

// Brings the Bullet world in line with the components. It can run exit hooks through leave(), so a
// query may cause them too. Refiltering comes last, when the rebuilt bodies have their new layer
// bits.
void Impl::sync() {
  // Colliders first: they decide which body owns them and mark compounds to rebuild.
  for (size_t i = 0; i < colliders.size(); ++i) {
    ColliderState& c = *colliders[i];
    const uint64_t stamp = c.self->entity().transformStamp();
    if (!c.rehome && !c.shapeDirty && c.joined && stamp == c.stamp) continue;
    if (!c.rehome && !c.shapeDirty && !c.joined && stamp == c.stamp) continue;  // no usable shape
    BodyState* owner = ownerOf(c);
    const vec3 scale = safeScale(c.self->entity().lossyScale());
    // Moving alone is no reason to rebuild; a changed scale is, because it is baked into the
    // shape.
    const bool rebuild = c.rehome || c.shapeDirty || owner != c.body || !c.joined || scale != c.builtScale;
    if (rebuild) {
      // With the same owner and no rehoming only the size or scale has changed, and running
      // contacts go on; otherwise partners get their exits.
      if (c.joined) leave(c, owner != c.body || c.rehome ? kSendExits : kKeepPairs);
      c.rehome = false;
      join(c, owner);
      c.stamp = stamp;
      continue;
    }
    c.stamp = stamp;
    if (c.object) {
      placeObject(c);
    } else if (c.body) {
      // A collider that moves along with its body keeps its pose relative to it. If it moved
      // against the body, the compound and the centre of mass are out of date.
      const btTransform rel = relativePose(c, *c.body);
      if (!(rel.getOrigin() - c.relPose.getOrigin()).fuzzyZero() || !(rel.getBasis() == c.relPose.getBasis()))
        c.body->dirty = true;
    }
  }
  for (BodyState* b : bodies) {
    if (b->dirty || !b->body) rebuildBody(*b);
    btRigidBody* rb = b->body.get();
    Entity& e = b->self->entity();
    // Writing a requested move to the entity makes its stamp differ from b->stamp, so the block
    // below carries it out like a move from outside. The part that was not requested keeps the
    // entity's value.
    if (b->hasMovePos || b->hasMoveRot) {
      const vec3 p = b->hasMovePos ? b->movePos : e.position();
      const quat q = b->hasMoveRot ? b->moveRot : e.rotation();
      b->hasMovePos = b->hasMoveRot = false;
      e.setPositionAndRotation(p, q);
    }
    const uint64_t stamp = e.transformStamp();
    if (stamp != b->stamp) {
      // Moved from outside the simulation: place the body there, keeping its velocity.
      const btTransform pose = b->entityPose();
      rb->setWorldTransform(pose);
      // For a kinematic body the interpolation pose stays behind: Bullet takes the body's velocity
      // from the way between the two poses and pushes dynamic bodies with it. For a dynamic body
      // both poses are set, so the move is a jump.
      if (!b->kinematic()) {
        rb->setInterpolationWorldTransform(pose);
        rb->activate(true);
      }
      dyn.updateSingleAabb(rb);
      b->stamp = stamp;
      for (ColliderState* t : b->triggers) {
        placeObject(*t);
        t->stamp = t->self->entity().transformStamp();
      }
      // The solids moved with the body; without new stamps the next sync would compare their poses
      // again.
      for (ColliderState* s : b->solids) s->stamp = s->self->entity().transformStamp();
    }
    // Comes after the rebuild above, since the impulse is turned into spin with the current
    // inertia. For a kinematic body it is dropped.
    if (b->pendingAngImpulse != vec3(0) && !b->kinematic()) {
      rb->applyTorqueImpulse(bt(b->pendingAngImpulse));
      rb->activate(true);
    }
    b->pendingAngImpulse = vec3(0);
  }
  if (refilterAll) refilter();
}

// ---------------------------------------------------------------- stepping

void Impl::step(float dt) {
  sync();
  for (BodyState* b : bodies) {
    btRigidBody* rb = b->body.get();
    if (!rb) continue;
    b->preVelocity = gl(rb->getLinearVelocity());
    // writeBack() needs this to catch bodies that fall asleep during the step.
    b->activeBefore = rb->isActive();
    // After sync: a body placed from outside (respawn, movePosition) starts its history there.
    const Entity& e = b->self->entity();
    b->prePosition = e.position();
    b->preRotation = e.rotation();
    if (b->kinematic()) {
      b->force = b->torque = b->accel = b->angAccel = vec3(0);
      continue;
    }
    Rigidbody& r = *b->self;
    if (r.drag() != b->dampedDrag || r.angularDrag() != b->dampedAngularDrag || dt != b->dampedDt) {
      b->dampedDrag = r.drag();
      b->dampedAngularDrag = r.angularDrag();
      b->dampedDt = dt;
      b->linearDamping = dampingFor(r.drag(), dt);
      b->angularDamping = dampingFor(r.angularDrag(), dt);
    }
    rb->setDamping(b->linearDamping, b->angularDamping);
    // Set on each step, so a change of useGravity takes effect without a rebuild.
    rb->setGravity(r.useGravity() ? bt(gravity) : btVector3(0, 0, 0));
    const bool pushed = b->force != vec3(0) || b->torque != vec3(0) || b->accel != vec3(0) || b->angAccel != vec3(0);
    if (pushed) {
      rb->activate(true);
      rb->applyCentralForce(bt(b->force));
      rb->applyTorque(bt(b->torque));
      // Accelerations leave out the mass: 10 over a step of 0.02 adds 0.2 to the speed, however
      // heavy the body is. Bullet applies the freeze factors to forces itself but not to
      // velocities set directly, hence the multiplication.
      rb->setLinearVelocity(rb->getLinearVelocity() + bt(b->accel * dt) * rb->getLinearFactor());
      rb->setAngularVelocity(rb->getAngularVelocity() + bt(b->angAccel * dt) * rb->getAngularFactor());
      // Pushes last for one step; the sums start again from zero.
      b->force = b->torque = b->accel = b->angAccel = vec3(0);
    }
  }
  // With zero substeps Bullet takes one step of exactly dt and leaves no time over for a later
  // call.
  dyn.stepSimulation(btScalar(dt), 0, btScalar(dt));
  ++steps;
  // The order counts: recordPoses() reads the entity poses that writeBack() sets, and hooks run
  // last because they may move, disable or destroy what the other calls read.
  writeBack();
  recordPoses();
  collectTouches();
  dispatchEvents();
}

void Impl::writeBack() {
  for (BodyState* b : bodies) {
    btRigidBody* rb = b->body.get();
    // A body asleep before and after the step has not moved, so its entity is left alone. One that
    // fell asleep in this step still gets its last pose.
    if (!rb || b->kinematic() || (!rb->isActive() && !b->activeBefore)) continue;
    const btTransform& t = rb->getWorldTransform();
    const quat q = glm::normalize(gl(t.getRotation()));
    Entity& e = b->self->entity();
    // Reverse of entityPose(): with no rotation, com (0, 1, 0) and the body at y = 5, the entity
    // goes to y = 4.
    e.setPositionAndRotation(gl(t.getOrigin()) - q * b->com, q);
    // Taking over the new stamp marks the move as the simulation's own; otherwise the next sync
    // would place the body again and wake it.
    b->stamp = e.transformStamp();
    for (ColliderState* s : b->solids) s->stamp = s->self->entity().transformStamp();
    for (ColliderState* tr : b->triggers) {
      placeObject(*tr);
      tr->stamp = tr->self->entity().transformStamp();
    }
  }
}

void Impl::recordPoses() {
  for (BodyState* b : bodies) {
    Entity& e = b->self->entity();
    // Kinematic bodies go where their entity is put, so they are drawn there too.
    if (!b->body || b->kinematic()) {
      e.clearPoseHistory();
      continue;
    }
    e.setPoseHistory({b->prePosition, b->preRotation, e.position(), e.rotation(), e.transformStamp()});
  }
}

ColliderState* Impl::colliderOf(const btCollisionObject* o, int childIndex) const {
  if (!o) return nullptr;
  if (o->getUserIndex() == kBodyObject) {
    auto* b = static_cast<BodyState*>(o->getUserPointer());
    if (childIndex >= 0 && size_t(childIndex) < b->solids.size()) return b->solids[size_t(childIndex)];
    // A missing or unusable index can still be resolved when the body has one solid. With several
    // it is ambiguous, and callers drop the hit on null.
    if (b->solids.size() == 1) return b->solids[0];
    return nullptr;
  }
  if (o->getUserIndex() == kColliderObject) return static_cast<ColliderState*>(o->getUserPointer());
  return nullptr;
}

vec3 Impl::velocityOf(const BodyState* b) const {
  if (!b || !b->body) return vec3(0);
  // Bullet works out a kinematic body's velocity during the step, so the live value is used;
  // preVelocity was taken before that. Static partners have no body and count as at rest.
  return b->kinematic() ? gl(b->body->getLinearVelocity()) : b->preVelocity;
}

// Gathers contact points into one Touch per collider pair. A manifold names two whole objects, so
// with compounds the child indices decide which colliders a point belongs to. The lower serial
// becomes a, which gives a pair the same key in every step whichever way round Bullet stores it.
void Impl::collectTouches() {
  touches.clear();
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int pts = m->getNumContacts();
    for (int k = 0; k < pts; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      // Bullet also keeps points that are near but apart: a gap of 0.008 counts as touching, one
      // of 0.02 does not.
      if (p.getDistance() > kTouchSlop) continue;
      ColliderState* c0 = colliderOf(m->getBody0(), p.m_index0);
      ColliderState* c1 = colliderOf(m->getBody1(), p.m_index1);
      if (!c0 || !c1 || c0 == c1 || !c0->inWorld() || !c1->inWorld()) continue;
      const bool swap = c1->serial < c0->serial;
      ColliderState* a = swap ? c1 : c0;
      ColliderState* b = swap ? c0 : c1;
      // Bullet's normal points from body 1 toward body 0.
      const vec3 nB = gl(p.m_normalWorldOnB);
      // Flipped together with the sides, so it points from b toward a. With serial 9 on body 0 and
      // 4 on body 1, a is body 1's collider and the normal is negated.
      const vec3 normalA = swap ? -nB : nB;
      ContactPoint cp;
      cp.point = gl((p.m_positionWorldOnA + p.m_positionWorldOnB) * btScalar(0.5f));
      cp.normal = normalA;
      cp.separation = float(p.getDistance());
      cp.impulse = float(p.getAppliedImpulse());
      Touch* t = nullptr;
      for (auto& x : touches)
        if (x.a == a && x.b == b) {
          t = &x;
          break;
        }
      if (!t) {
        touches.push_back(Touch{a, b, takeList(), vec3(0)});
        t = &touches.back();
      }
      t->pointsA.push_back(cp);
      // Along normalA the impulse pushes a away from b; deliver() gives b the opposite.
      t->impulseA += normalA * cp.impulse;
    }
  }
  // dispatchEvents() walks this list alongside the pairs map and needs the same order.
  std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
    return x.a->serial != y.a->serial ? x.a->serial < y.a->serial : x.b->serial < y.b->serial;
  });
}

std::vector<ContactPoint> Impl::takeList() {
  if (spareLists.empty()) {
    std::vector<ContactPoint> v;
    v.reserve(kPointsPerList);
    return v;
  }
  std::vector<ContactPoint> v = std::move(spareLists.back());
  spareLists.pop_back();
  v.clear();
  return v;
}

void Impl::recycle(std::vector<ContactPoint>&& list) {
  // A list without capacity has nothing to reuse. The limit equals what the constructor reserved,
  // so the pool itself does not grow here.
  if (list.capacity() == 0 || spareLists.size() >= 1024) return;
  list.clear();
  spareLists.push_back(std::move(list));
}

void Impl::addPair(const std::pair<uint64_t, uint64_t>& key, PairRec&& rec) {
  if (spareNodes.empty()) {
    pairs.emplace(key, std::move(rec));
    return;
  }
  auto node = std::move(spareNodes.back());
  spareNodes.pop_back();
  // A node outside a map may have its key changed, which lets an old one serve a new pair without
  // allocating. dispatchEvents() has checked that the key is not in the map.
  node.key() = key;
  node.mapped() = std::move(rec);
  pairs.insert(std::move(node));
}

Impl::PairMap::iterator Impl::dropPair(PairMap::iterator it) {
  // Taken first, since an extracted element no longer leads to the next one.
  auto next = std::next(it);
  auto node = pairs.extract(it);
  node.mapped() = PairRec{};  // lets go of the colliders' handles now
  if (spareNodes.size() < 1024) spareNodes.push_back(std::move(node));
  return next;
}

void Impl::dispatchEvents() {
  // Exits first, then enters and stays, after whatever is queued already. Nothing here runs a
  // hook, so the events go straight onto the queue.
  // Pairs that touched last step and not now.
  size_t ti = 0;
  // Both sequences are sorted by the same key, so ti only moves forward. With pairs (1,2), (1,5),
  // (3,4) and touches (1,2), (1,3), (3,4), the walk steps over the new (1,3) and gives (1,5) an
  // exit.
  for (auto it = pairs.begin(); it != pairs.end();) {
    const auto key = it->first;
    while (ti < touches.size() && std::make_pair(touches[ti].a->serial, touches[ti].b->serial) < key) ++ti;
    const bool still = ti < touches.size() && std::make_pair(touches[ti].a->serial, touches[ti].b->serial) == key;
    if (still) {
      ++it;
      continue;
    }
    Event e;
    e.kind = Event::Exit;
    e.trigger = it->second.trigger;
    e.a = it->second.a;
    e.b = it->second.b;
    e.bodyA = it->second.bodyA;
    e.bodyB = it->second.bodyB;
    // unregisterCollider() drops a collider's records through exitsFor(), so the states a record
    // points at are still registered.
    if (it->second.sa && it->second.sb) e.relVel = velocityOf(it->second.sb->body) - velocityOf(it->second.sa->body);
    queue.push_back(std::move(e));
    it = dropPair(it);
  }
  for (Touch& t : touches) {
    const auto key = std::make_pair(t.a->serial, t.b->serial);
    Event e;
    e.trigger = Access::trigger(*t.a->self) || Access::trigger(*t.b->self);
    e.a = t.a->self;
    e.b = t.b->self;
    e.bodyA = t.a->body ? t.a->body->self : nullptr;
    e.bodyB = t.b->body ? t.b->body->self : nullptr;
    e.relVel = velocityOf(t.b->body) - velocityOf(t.a->body);
    e.impulseA = t.impulseA;
    // The list travels with the event and returns to the pool in drain().
    e.pointsA = std::move(t.pointsA);
    auto it = pairs.find(key);
    if (it == pairs.end()) {
      e.kind = Event::Enter;
      PairRec rec;
      rec.a = e.a;
      rec.b = e.b;
      rec.sa = t.a;
      rec.sb = t.b;
      rec.bodyA = e.bodyA;
      rec.bodyB = e.bodyB;
      // Kept so that the exit is of the same kind as the enter, even when the trigger flag has
      // changed by then.
      rec.trigger = e.trigger;
      addPair(key, std::move(rec));
    } else {
      e.kind = Event::Stay;
    }
    queue.push_back(std::move(e));
  }
  touches.clear();
  drain();
}

// Ends the pairs of a collider that leaves the simulation, telling the partner's side or, with
// send false, nobody. The record is dropped before a hook can run, so a removal nested in that
// hook does not report the same pair again.
void Impl::exitsFor(ColliderState& c, bool send) {
  for (auto it = pairs.begin(); it != pairs.end();) {
    PairRec& p = it->second;
    if (p.sa != &c && p.sb != &c) {
      ++it;
      continue;
    }
    Event e;
    e.kind = Event::Exit;
    e.trigger = p.trigger;
    e.a = p.a;
    e.b = p.b;
    e.bodyA = p.bodyA;
    e.bodyB = p.bodyB;
    e.onlySide = p.sa == &c ? 1 : 0;  // the survivor
    if (p.sa && p.sb) e.relVel = velocityOf(p.sb->body) - velocityOf(p.sa->body);
    it = dropPair(it);
    if (!send) continue;
    // A collider that is being destroyed will not exist when a queued event comes up, so the
    // survivor hears of it now, while the partner can still be read.
    if (c.self->entityPtr() && c.self->entity().isBeingDestroyed()) deliver(e);
    else post(std::move(e));
  }
}

// Called from inside a hook, this leaves the event behind those already queued, which keeps their
// order.
void Impl::post(Event e) {
  queue.push_back(std::move(e));
  drain();
}

void Impl::drain() {
  if (delivering) return;  // the running drain picks it up
  delivering = true;
  // The size is read on each pass, so events that hooks add are delivered in the same run.
  for (size_t i = 0; i < queue.size(); ++i) {
    Event e = std::move(queue[i]);  // the queue may grow while this one is delivered
    deliver(e);
    recycle(std::move(e.pointsA));
  }
  queue.clear();
  delivering = false;
}

void Impl::deliver(const Event& ev) {
  // A hook may deliver again (a destroyed collider's exits): each level has its own Contact.
  struct Depth {
    size_t& d;
    explicit Depth(size_t& x) : d(x) {}
    ~Depth() { --d; }
  };
  const size_t level = deliverDepth++;
  Depth depthGuard(deliverDepth);
  for (int side = 0; side < 2; ++side) {
    if (ev.onlySide >= 0 && ev.onlySide != side) continue;
    Collider* self = side ? ev.b.get() : ev.a.get();
    Collider* other = side ? ev.a.get() : ev.b.get();
    // A hook of the first side may have destroyed a collider, which leaves nobody to tell or
    // nothing to tell about.
    if (!self || !other) return;
    // One contact runs the handlers of both sides. A side whose collider the other side's hook
    // has just switched off hears nothing (it is inactive); the other side still does.
    if (ev.kind != Event::Exit && !self->inWorld()) continue;
    Rigidbody* selfBody = side ? ev.bodyB.get() : ev.bodyA.get();
    Rigidbody* otherBody = side ? ev.bodyA.get() : ev.bodyB.get();
    while (level >= contactScratch.size()) contactScratch.push_back(std::make_unique<Contact>());
    // The reference survives growth of the list in a nested call, because the list holds pointers.
    Contact& contact = *contactScratch[level];
    if (!ev.trigger) {
      contact.partner = other->entityPtr();
      contact.partnerCollider = other;
      contact.partnerBody = otherBody;
      contact.thisCollider = self;
      contact.thisBody = selfBody;
      // relVel is B's velocity minus A's, which for A is partner minus self already. With A at 2
      // and B at -1 along x, A sees -3 and B sees 3.
      contact.relativeVelocity = side ? -ev.relVel : ev.relVel;
      contact.impulse = side ? -ev.impulseA : ev.impulseA;
      contact.points.assign(ev.pointsA.begin(), ev.pointsA.end());
      if (side)
        for (auto& p : contact.points) p.normal = -p.normal;
    }
    // Hooks run on the collider's entity and on its body's entity, so components beside the
    // Rigidbody hear contacts of colliders further down. When both are the same entity, it is
    // visited once.
    Entity* targets[2] = {self->entityPtr(), selfBody ? selfBody->entityPtr() : nullptr};
    if (targets[1] == targets[0]) targets[1] = nullptr;
    for (Entity* t : targets) {
      if (!t) continue;
      Ref<Entity> target(t);
      for (size_t i = 0;; ++i) {
        // Every hook may remove or deactivate anything: check before each call.
        Entity* e = target.get();
        if (!e || !e->activeInHierarchy() || e->isBeingDestroyed() || i >= e->components().size()) break;
        if (!ev.a.get() || !ev.b.get()) return;
        Component* comp = e->components()[i].get();
        if (!comp->isActiveAndEnabled()) continue;
        if (ev.trigger) {
          Collider& o = *other;
          switch (ev.kind) {
            case Event::Enter: comp->onTriggerEnter(o); break;
            case Event::Stay: comp->onTriggerStay(o); break;
            case Event::Exit: comp->onTriggerExit(o); break;
          }
        } else {
          switch (ev.kind) {
            case Event::Enter: comp->onContactEnter(contact); break;
            case Event::Stay: comp->onContactStay(contact); break;
            case Event::Exit: comp->onContactExit(contact); break;
          }
        }
      }
    }
  }
}

// The filter shared by the queries. Null is an ordinary input here, as colliderOf() returns it for
// a hit it cannot assign.
bool Impl::passes(const ColliderState* c, uint32_t mask, QueryTriggers t) const {
  if (!c || !c->inWorld()) return false;
  if (!((mask >> Access::layer(*c->self)) & 1u)) return false;
  if (t == QueryTriggers::Ignore && Access::trigger(*c->self)) return false;
  return true;
}

// ---------------------------------------------------------------- the system

PhysicsSystem::PhysicsSystem(World& world) : PhysicsSystem(world, [&] {
  // The types must be known before loadData() reads PhysicsSettings. The constructor below
  // registers them as well, for callers that bring their own settings.
  registerPhysicsTypes();
  const std::string file = world.assetPath("data/Physics.json");
  std::error_code ec;
  // Without the file the defaults apply. With the error_code, a failing check counts as a missing
  // file and does not throw.
  if (std::filesystem::exists(file, ec)) return *world.loadData<PhysicsSettings>("Physics");
  return PhysicsSettings{};
}()) {}

PhysicsSystem::PhysicsSystem(World& world, const PhysicsSettings& settings)
    : world_(&world), impl_(std::make_unique<Impl>(*this, world)) {
  registerPhysicsTypes();
  applySettings(settings);
}

// Picks up components that were enabled before the system came. Bodies and colliders may come in
// any order, since owners are looked up at the next sync.
void PhysicsSystem::addedToWorld() {
  world_->forEachEntity([&](Entity& e) {
    if (!e.activeInHierarchy()) return;
    for (auto& c : e.components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (auto* r = dynamic_cast<Rigidbody*>(c.get())) impl_->registerBody(Access::state(*r));
      if (auto* col = dynamic_cast<Collider*>(c.get())) impl_->registerCollider(Access::state(*col));
    }
  });
}

PhysicsSystem::~PhysicsSystem() { impl_.reset(); }

PhysicsSystem* PhysicsSystem::of(const World& world) { return world.system<PhysicsSystem>(); }

void PhysicsSystem::applySettings(const PhysicsSettings& s) {
  if (s.layers.size() > 32) throw LoadError("physics settings: at most 32 layers, got " + std::to_string(s.layers.size()));
  // Built aside, so an unknown name or a malformed pair throws before the settings in use are
  // touched.
  uint32_t m[32];
  for (auto& x : m) x = 0xffffffffu;
  auto index = [&](const std::string& n) {
    for (size_t i = 0; i < s.layers.size(); ++i)
      if (s.layers[i] == n) return int(i);
    throw LoadError("physics settings: \"ignoredPairs\" names unknown layer \"" + n + "\"");
  };
  for (auto& pr : s.ignoredPairs) {
    if (pr.size() != 2) throw LoadError("physics settings: each of \"ignoredPairs\" needs two layer names");
    const int a = index(pr[0]), b = index(pr[1]);
    // Both directions are cleared to keep the matrix symmetric: ignoring layers 1 and 3 takes bit
    // 3 from row 1 and bit 1 from row 3.
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  }
  impl_->settings = s;
  std::copy(std::begin(m), std::end(m), impl_->matrix);
  impl_->dyn.getSolverInfo().m_numIterations = std::max(1, s.solverIterations);
  setGravity(s.gravity);
  impl_->refilterAll = true;
}

vec3 PhysicsSystem::gravity() const { return impl_->gravity; }

void PhysicsSystem::setGravity(vec3 g) {
  impl_->gravity = g;
  impl_->dyn.setGravity(bt(g));
  // Bodies carry BT_DISABLE_WORLD_GRAVITY, so the world's value does not reach them and is set by
  // hand. They are woken as well, or sleeping ones would stay where they are.
  for (BodyState* b : impl_->bodies)
    if (b->body && !b->kinematic()) {
      b->body->setGravity(b->self->useGravity() ? bt(g) : btVector3(0, 0, 0));
      b->body->activate(true);
    }
}

void PhysicsSystem::ignoreLayerCollision(int32_t a, int32_t b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    log::warn("ignoreLayerCollision: layers {} and {} are not both in 0..31", a, b);
    return;
  }
  uint32_t* m = impl_->matrix;
  if (ignore) {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
  // collideMask is a copy of matrix rows that buildCompound() fills again, so the change takes
  // effect at the next sync.
  for (BodyState* bs : impl_->bodies) bs->dirty = true;  // their masks
  impl_->refilterAll = true;
}

bool PhysicsSystem::getIgnoreLayerCollision(int32_t a, int32_t b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !((impl_->matrix[a] >> b) & 1u);
}

int32_t PhysicsSystem::layerNamed(const std::string& name) const {
  const auto& l = impl_->settings.layers;
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i] == name) return int32_t(i);
  return -1;
}

void PhysicsSystem::physicsStep(float dt) {
  IW_ASSERT(dt > 0, "physics stepped by a time that is not positive");
  // Keeps a bad dt from the solver where the assertion does not stop the program.
  if (dt <= 0) return;
  impl_->step(dt);
}

void PhysicsSystem::syncTransforms() { impl_->sync(); }

void PhysicsSystem::setMeshSource(MeshSource s) {
  impl_->meshSource = std::move(s);
  // Mesh colliders that found no mesh before get another try; those already placed keep their
  // shape.
  for (ColliderState* c : impl_->colliders)
    if (dynamic_cast<MeshCollider*>(c->self) && !c->joined) c->shapeDirty = true;
}

size_t PhysicsSystem::bodyCount() const { return impl_->bodies.size(); }
size_t PhysicsSystem::colliderCount() const { return impl_->colliders.size(); }
int64_t PhysicsSystem::stepCount() const { return impl_->steps; }

// ---------------------------------------------------------------- queries

namespace {

struct RayCollector : btCollisionWorld::RayResultCallback {
  const Impl* impl;
  uint32_t mask;
  QueryTriggers triggers;
  bool all;
  btVector3 from, to;
  std::vector<std::pair<btScalar, RaycastHit>> hits;  // every hit, when all are wanted
  std::pair<btScalar, RaycastHit> nearest;
  bool haveNearest = false;

  // Returning m_closestHitFraction unchanged lets Bullet go on as if there had been no hit, which
  // is how filtered colliders are passed through. When all hits are wanted it stays at 1 and the
  // whole ray is searched; for the nearest it shrinks, and Bullet skips what lies beyond.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound Bullet puts the child index in m_triangleIndex. For a mesh it is a triangle
    // number, which colliderOf() ignores on a collider's own object.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* c = impl->colliderOf(r.m_collisionObject, child);
    if (!impl->passes(c, mask, triggers)) return m_closestHitFraction;
    RaycastHit h;
    h.collider = c->self;
    h.rigidbody = c->body ? c->body->self : nullptr;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    h.normal = gl(n.normalized());
    h.point = gl(from.lerp(to, r.m_hitFraction));
    if (!all) {
      // Only the nearest is wanted: kept in place, so the query allocates nothing.
      if (!haveNearest || r.m_hitFraction < nearest.first) nearest = {r.m_hitFraction, h};
      haveNearest = true;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      return m_closestHitFraction;
    }
    hits.emplace_back(r.m_hitFraction, h);
    return m_closestHitFraction;
  }
};

struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  const Impl* impl;
  uint32_t mask;
  QueryTriggers triggers;
  std::vector<std::pair<btScalar, RaycastHit>> hits;

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction <= btScalar(0)) return m_closestHitFraction;  // overlapping at the start
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* c = impl->colliderOf(r.m_hitCollisionObject, child);
    if (!impl->passes(c, mask, triggers)) return m_closestHitFraction;
    RaycastHit h;
    h.collider = c->self;
    h.rigidbody = c->body ? c->body->self : nullptr;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    h.normal = gl(n.normalized());
    // Despite its name, m_hitPointLocal is in world space.
    h.point = gl(r.m_hitPointLocal);
    hits.emplace_back(r.m_hitFraction, h);
    // Shortens the rest of the sweep, so Bullet can skip what lies beyond this hit.
    m_closestHitFraction = r.m_hitFraction;
    return m_closestHitFraction;
  }
};

// Replaces an infinite distance: an axis the direction does not use would compute 0 * infinity,
// which is NaN.
constexpr float kFarAway = 1e6f;

// The ray test shared by raycast and raycastAll; false for a degenerate ray.
bool castRay(Impl& impl, vec3 origin, vec3 direction, float maxDistance, uint32_t layerMask, QueryTriggers triggers,
             bool all, RayCollector& cb, float& dist) {
  const float len = glm::length(direction);
  // Written as negated comparisons so that NaN is refused too.
  if (!(len > 1e-12f) || !(maxDistance > 0)) return false;
  impl.sync();
  dist = std::min(maxDistance, kFarAway);
  // With direction (0, 0, 5) and maxDistance 10 the ray ends 10 units away, not 50.
  const vec3 dir = direction / len;
  cb.impl = &impl;
  cb.mask = layerMask;
  cb.triggers = triggers;
  cb.all = all;
  cb.from = bt(origin);
  cb.to = bt(origin + dir * dist);
  impl.dyn.rayTest(cb.from, cb.to, cb);
  return true;
}

}  // namespace

std::vector<RaycastHit> PhysicsSystem::raycastAll(vec3 origin, vec3 direction, float maxDistance, uint32_t layerMask,
                                                  QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  RayCollector cb;
  float dist = 0;
  if (!castRay(*impl_, origin, direction, maxDistance, layerMask, triggers, true, cb, dist)) return out;
  // Fractions run from 0 to 1 along the ray, and hits with equal fractions keep the order Bullet
  // gave them. With dist 50, a fraction of 0.25 becomes a distance of 12.5.
  std::stable_sort(cb.hits.begin(), cb.hits.end(), [](auto& x, auto& y) { return x.first < y.first; });
  for (auto& [f, h] : cb.hits) {
    h.distance = float(f) * dist;
    out.push_back(h);
  }
  return out;
}

bool PhysicsSystem::raycast(vec3 origin, vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                            QueryTriggers triggers) {
  RayCollector cb;
  float dist = 0;
  if (!castRay(*impl_, origin, direction, maxDistance, layerMask, triggers, false, cb, dist)) return false;
  // hit keeps its old value when nothing is found.
  if (!cb.haveNearest) return false;
  hit = cb.nearest.second;
  hit.distance = float(cb.nearest.first) * dist;
  return true;
}

bool PhysicsSystem::sphereCast(vec3 origin, float radius, vec3 direction, RaycastHit& hit, float maxDistance,
                               uint32_t layerMask, QueryTriggers triggers) {
  const float len = glm::length(direction);
  if (!(len > 1e-12f) || !(maxDistance > 0) || !(radius > 0)) return false;
  impl_->sync();
  const float dist = std::min(maxDistance, kFarAway);
  const vec3 dir = direction / len;
  // Lives on the stack, as the sweep needs it for the length of the call and does not add it to
  // the world.
  btSphereShape sphere(radius);
  SweepCollector cb;
  cb.impl = impl_.get();
  cb.mask = layerMask;
  cb.triggers = triggers;
  const btTransform from(btQuaternion::getIdentity(), bt(origin));
  const btTransform to(btQuaternion::getIdentity(), bt(origin + dir * dist));
  impl_->dyn.convexSweepTest(&sphere, from, to, cb);
  if (cb.hits.empty()) return false;
  auto best = std::min_element(cb.hits.begin(), cb.hits.end(), [](auto& x, auto& y) { return x.first < y.first; });
  hit = best->second;
  hit.distance = float(best->first) * dist;
  return true;
}

std::vector<Collider*> PhysicsSystem::overlapSphere(vec3 center, float radius, uint32_t layerMask, QueryTriggers triggers) {
  std::vector<Collider*> out;
  overlapSphere(out, center, radius, layerMask, triggers);
  return out;
}

void PhysicsSystem::overlapSphere(std::vector<Collider*>& out, vec3 center, float radius, uint32_t layerMask,
                                  QueryTriggers triggers) {
  out.clear();
  // A negative or NaN radius finds nothing. A radius of 0 is allowed and becomes a tiny sphere,
  // which in effect tests a point.
  if (!(radius >= 0)) return;
  impl_->sync();
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
  struct Cb : btCollisionWorld::ContactResultCallback {
    const Impl* impl;
    const btCollisionObject* probe;
    uint32_t mask;
    QueryTriggers triggers;
    std::vector<ColliderState*>* found;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      // Bullet may pass the two objects in either order, so the probe's side is worked out first.
      const bool first = w0->getCollisionObject() == probe;
      const btCollisionObjectWrapper* w = first ? w1 : w0;
      const int index = first ? index1 : index0;
      // A child shape names its collider directly; a mesh triangle does not, and then the object
      // and index give it.
      ColliderState* c = const_cast<ColliderState*>(shapeOwner(w));
      if (!c || !c->impl) c = impl->colliderOf(w->getCollisionObject(), index);
      if (impl->passes(c, mask, triggers)) found->push_back(c);
      return 0;
    }
  } cb;
  cb.impl = impl_.get();
  cb.probe = &probe;
  cb.mask = layerMask;
  cb.triggers = triggers;
  // The system's own scratch list: a query each frame allocates nothing once it has grown.
  std::vector<ColliderState*>& found = impl_->overlapScratch;
  // Cleared after sync(), whose exit hooks may run a query that fills the same list.
  found.clear();
  cb.found = &found;
  impl_->dyn.contactTest(&probe, cb);
  // A collider can be reported for several contact points. Serials are unique, so sorting brings
  // its copies together for unique().
  std::sort(found.begin(), found.end(), [](auto* x, auto* y) { return x->serial < y->serial; });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  for (ColliderState* c : found) out.push_back(c->self);
}

// ---------------------------------------------------------------- debug draw

void PhysicsSystem::debugDraw(const LineSink& line) {
  // Adapter from Bullet's debug interface to the line sink; contact points and texts are ignored.
  struct Drawer : btIDebugDraw {
    const LineSink* sink;
    int mode = DBG_DrawWireframe;
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
      (*sink)(gl(from), gl(to), Color(float(color.x()), float(color.y()), float(color.z())));
    }
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char* w) override { log::warn("physics: {}", w); }
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int m) override { mode = m; }
    int getDebugMode() const override { return mode; }
  } drawer;
  drawer.sink = &line;
  impl_->sync();
  impl_->dyn.setDebugDrawer(&drawer);
  impl_->dyn.debugDrawWorld();
  // drawer ends with this call, so the world must not keep a pointer to it.
  impl_->dyn.setDebugDrawer(nullptr);
}

void PhysicsSettings::describe() {
  TypeBuilder<PhysicsSettings>::record("PhysicsSettings")
      .field("gravity", &PhysicsSettings::gravity)
      .field("layers", &PhysicsSettings::layers)
      .field("ignoredPairs", &PhysicsSettings::ignoredPairs)
      .field("solverIterations", &PhysicsSettings::solverIterations);
}

}  // namespace iw
