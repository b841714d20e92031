#pragma once
// Bullet-side state of the physics module. Included by the module's own .cpp files only.
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/physics/PhysicsSystem.h"

namespace iw::physics_detail {

inline btVector3 bt(vec3 v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion bt(quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline vec3 gl(const btVector3& v) { return vec3(float(v.x()), float(v.y()), float(v.z())); }
inline quat gl(const btQuaternion& q) { return quat(float(q.w()), float(q.x()), float(q.y()), float(q.z())); }

enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2 };

struct BodyState;
struct Impl;

struct ColliderState {
  explicit ColliderState(Collider* c) : self(c) {}
  Collider* self;
  Impl* impl = nullptr;  // set while registered with a system
  uint64_t serial = 0;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> triangles;
  std::unique_ptr<btCollisionObject> object;  // own object: a static solid or any trigger
  bool objectInWorld = false;
  BodyState* body = nullptr;  // compound member (solid) or the body a trigger rides on
  int childIndex = -1;
  bool joined = false;  // placed in the simulation
  bool shapeDirty = true;
  bool rehome = true;
  uint64_t stamp = 0;
  vec3 builtScale{0};
  bool builtForBody = false;
  btTransform relPose;  // shape pose in the body entity's frame, before the centre-of-mass shift
  float volume = 0;
  bool warned = false;

  bool inWorld() const;
};

struct BodyState {
  explicit BodyState(Rigidbody* r) : self(r) {}
  Rigidbody* self;
  Impl* impl = nullptr;
  uint64_t serial = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  bool inWorld = false;
  std::vector<ColliderState*> solids;  // in compound child order
  std::vector<ColliderState*> triggers;
  bool dirty = true;  // compound, mass or flags to rebuild before the next step or query
  bool comSet = false;
  vec3 comUser{0};
  vec3 com{0};  // in use: offset from the entity position along the entity's axes
  uint64_t stamp = 0;
  bool hasMovePos = false, hasMoveRot = false;
  vec3 movePos{0};
  quat moveRot{1, 0, 0, 0};
  vec3 force{0}, torque{0}, accel{0}, angAccel{0};
  vec3 pendingAngImpulse{0};
  vec3 preVelocity{0};
  vec3 prePosition{0};  // the entity's pose going into the step, for drawing between steps
  quat preRotation{1, 0, 0, 0};
  bool activeBefore = true;
  uint32_t layerBits = 0, collideMask = 0;
  // Bullet's damping for the drags and step last used, worked out again (two powers) only when
  // one of them changes.
  float dampedDrag = -1, dampedAngularDrag = -1, dampedDt = -1;
  float linearDamping = 0, angularDamping = 0;

  bool kinematic() const;
  btTransform entityPose() const;  // the body frame (centre of mass) from the entity
};

struct Event {
  enum Kind : uint8_t { Enter, Stay, Exit };
  Kind kind = Enter;
  bool trigger = false;
  int onlySide = -1;  // removal exits go to the survivor's side only
  Ref<Collider> a, b;
  Ref<Rigidbody> bodyA, bodyB;
  vec3 relVel{0};  // velocity of B minus velocity of A
  vec3 impulseA{0};
  std::vector<ContactPoint> pointsA;  // seen from A: normals point from B toward A
};

struct PairRec {
  Ref<Collider> a, b;
  ColliderState* sa = nullptr;
  ColliderState* sb = nullptr;
  Ref<Rigidbody> bodyA, bodyB;
  bool trigger = false;
};

struct Touch {
  ColliderState* a;
  ColliderState* b;
  std::vector<ContactPoint> pointsA;
  vec3 impulseA{0};
};

struct Filter : btOverlapFilterCallback {
  Impl* impl = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct Impl {
  Impl(PhysicsSystem& s, World& w);
  ~Impl();

  PhysicsSystem* sys;
  World* world;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dyn{&dispatcher, &broadphase, &solver, &config};
  Filter filter;

  PhysicsSettings settings;
  vec3 gravity{0, -9.81f, 0};
  uint32_t matrix[32];
  std::vector<ColliderState*> colliders;  // registered, in serial order
  std::vector<BodyState*> bodies;
  std::vector<ColliderState*> membersScratch;  // unregisterBody's colliders
  std::vector<ColliderState*> overlapScratch;  // overlapSphere's hits before sorting
  std::vector<Collider*> subtreeScratch;        // markSubtreeRehome's walk
  uint64_t nextSerial = 0;
  int64_t steps = 0;
  bool refilterAll = false;
  PhysicsSystem::MeshSource meshSource;
  using PairMap = std::map<std::pair<uint64_t, uint64_t>, PairRec>;
  PairMap pairs;
  std::vector<PairMap::node_type> spareNodes;  // map nodes of ended pairs, reused by new ones
  void addPair(const std::pair<uint64_t, uint64_t>& key, PairRec&& rec);
  PairMap::iterator dropPair(PairMap::iterator it);
  static constexpr size_t kPointsPerList = 8;
  std::vector<Touch> touches;
  std::vector<Event> queue;
  bool delivering = false;
  // Reused from step to step so steady contacts allocate nothing.
  std::vector<std::vector<ContactPoint>> spareLists;
  std::vector<std::unique_ptr<Contact>> contactScratch;  // one per nesting level of deliver()
  size_t deliverDepth = 0;
  std::vector<ContactPoint> takeList();
  void recycle(std::vector<ContactPoint>&& list);

  // registration
  void registerCollider(ColliderState& c);
  void unregisterCollider(ColliderState& c, bool sendExits);
  void registerBody(BodyState& b);
  void unregisterBody(BodyState& b, bool sendExits);
  void markSubtreeRehome(Entity& e);

  // placement
  void sync();
  BodyState* ownerOf(ColliderState& c) const;
  bool buildShape(ColliderState& c, vec3 scale, bool forBody);
  bool buildMeshShape(ColliderState& c, MeshCollider& mc, vec3 scale, bool forBody);
  void join(ColliderState& c, BodyState* body);
  enum LeaveMode { kSendExits, kDropPairs, kKeepPairs };
  void leave(ColliderState& c, LeaveMode mode);
  void placeObject(ColliderState& c);
  btTransform relativePose(ColliderState& c, BodyState& b) const;
  void rebuildBody(BodyState& b);
  std::unique_ptr<btCompoundShape> buildCompound(BodyState& b);
  void addBodyToWorld(BodyState& b);
  void removeBodyFromWorld(BodyState& b);
  void applyFlags(BodyState& b);
  void refilter();

  // stepping and events
  void step(float dt);
  void writeBack();
  void recordPoses();
  void collectTouches();
  void dispatchEvents();
  void exitsFor(ColliderState& c, bool send);
  void post(Event e);
  void drain();
  void deliver(const Event& e);

  // queries
  ColliderState* colliderOf(const btCollisionObject* o, int childIndex) const;
  bool passes(const ColliderState* c, uint32_t mask, QueryTriggers t) const;
  vec3 velocityOf(const BodyState* b) const;

  static Impl* of(const World& w);
};

// Friend of the components, for the module's own code.
struct Access {
  static ColliderState& state(Collider& c) { return *c.state_; }
  static const ColliderState& state(const Collider& c) { return *c.state_; }
  static BodyState& state(Rigidbody& r) { return *r.state_; }
  static const BodyState& state(const Rigidbody& r) { return *r.state_; }
  static bool trigger(const Collider& c) { return c.isTrigger_; }
  static int32_t layer(const Collider& c) { return c.layer_; }
  static const PhysicsMaterial& material(const Collider& c) { return c.material_; }
  static vec3 center(const Collider& c) { return c.center_; }
  static vec3 boxSize(const BoxCollider& c) { return c.size_; }
  static float sphereRadius(const SphereCollider& c) { return c.radius_; }
  static const CapsuleCollider& capsule(const CapsuleCollider& c) { return c; }
  static const MeshCollider& mesh(const MeshCollider& c) { return c; }
};

}  // namespace iw::physics_detail
