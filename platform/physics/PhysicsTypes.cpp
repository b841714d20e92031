#include "platform/physics/PhysicsTypes.h"

#include "platform/physics/PhysicsInternal.h"

namespace iw {

using namespace physics_detail;

namespace {
// A negative extent gives a shape turned inside out: contacts and pushes point the wrong way.
void notNegative(float v, const char* what) {
  if (v < 0) throw LoadError(std::string(what) + " must not be negative, found " + std::to_string(v));
}
}  // namespace

void Access::registerTypes() {
  // Fields every collider shares (a lambda here keeps the access of this friend).
  auto colliderFields = []<class T>(TypeBuilder<T>& b) -> TypeBuilder<T>& {
    b.template field<bool>("isTrigger", static_cast<bool T::*>(&Collider::isTrigger_))
        .template field<int32_t>("layer", static_cast<int32_t T::*>(&Collider::layer_))
        .template field<PhysicsMaterial>("material", static_cast<PhysicsMaterial T::*>(&Collider::material_))
        .template field<vec3>("center", static_cast<vec3 T::*>(&Collider::center_))
        .computed("inWorld", [](T& c) { return c.inWorld(); });
    return b;
  };
  TypeBuilder<PhysicsMaterial>::record("PhysicsMaterial")
      .field("friction", &PhysicsMaterial::friction)
      .field("bounciness", &PhysicsMaterial::bounciness);
  TypeBuilder<PhysicsSettings>::record("PhysicsSettings")
      .field("gravity", &PhysicsSettings::gravity)
      .field("layers", &PhysicsSettings::layers)
      .field("ignoredPairs", &PhysicsSettings::ignoredPairs)
      .field("solverIterations", &PhysicsSettings::solverIterations);
  registerEnum<ForceMode>({{"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3}});
  registerEnum<CapsuleCollider::Axis>({{"X", 0}, {"Y", 1}, {"Z", 2}});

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

  auto box = TypeBuilder<BoxCollider>::component("BoxCollider");
  colliderFields(box).field("size", &BoxCollider::size_).check("size", [](BoxCollider& c) {
    notNegative(c.size().x, "size");
    notNegative(c.size().y, "size");
    notNegative(c.size().z, "size");
  });
  auto sphere = TypeBuilder<SphereCollider>::component("SphereCollider");
  colliderFields(sphere).field("radius", &SphereCollider::radius_).check("radius", [](SphereCollider& c) {
    notNegative(c.radius(), "radius");
  });
  auto capsule = TypeBuilder<CapsuleCollider>::component("CapsuleCollider");
  colliderFields(capsule)
      .field("radius", &CapsuleCollider::radius_)
      .field("height", &CapsuleCollider::height_)
      .field("direction", &CapsuleCollider::direction_)
      .check("radius", [](CapsuleCollider& c) { notNegative(c.radius(), "radius"); })
      .check("height", [](CapsuleCollider& c) { notNegative(c.height(), "height"); });
  auto mesh = TypeBuilder<MeshCollider>::component("MeshCollider");
  colliderFields(mesh).field("convex", &MeshCollider::convex_);
}

void registerPhysicsTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  Access::registerTypes();
}

}  // namespace iw
