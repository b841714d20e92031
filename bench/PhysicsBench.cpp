// One fixed physics step with boat-sized bodies drifting on a flat sea and ramming each other.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/core/World.h"
#include "platform/physics/PhysicsSystem.h"

namespace {

using namespace iw;

// Keeps a body at the waterline with a spring, like a hull's buoyancy, and drives it round.
class Float : public Component {
 public:
  Rigidbody* body = nullptr;
  float phase = 0;
  void fixedUpdate() override {
    const float depth = -entity().position().y;
    body->addForce({0, 9.81f * 250 * (1 + depth * 2) - body->velocity().y * 200, 0});
    phase += 0.02f;
    body->addRelativeForce({0, 0, 2500}, ForceMode::Force);
    body->addTorque({0, 400 * std::sin(phase), 0});
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  const int n = int(state.range(0));
  World world;
  PhysicsSystem physics(world, PhysicsSettings{});
  world.addSystem(physics, SystemPhase::Physics);
  Entity* sea = world.createEntity("SeaFloor");
  sea->setPosition({0, -3, 0});
  sea->addComponent<BoxCollider>()->setSize({400, 1, 400});
  const int side = int(std::ceil(std::sqrt(float(n))));
  for (int i = 0; i < n; ++i) {
    Entity* e = world.createEntity("Boat");
    e->setPosition({float(i % side) * 6.0f, 0, float(i / side) * 6.0f});
    e->setEulerAngles({0, float(i * 37 % 360), 0});
    e->addComponent<BoxCollider>()->setSize({2, 1, 5});
    auto* rb = e->addComponent<Rigidbody>();
    rb->setMass(250);
    rb->setDrag(0.5f);
    rb->setAngularDrag(2);
    auto* f = e->addComponent<Float>();
    f->body = rb;
    f->phase = float(i);
  }
  for (int i = 0; i < 100; ++i) world.step(0.02f);  // let them meet first
  for (auto _ : state) world.step(0.02f);
  state.SetLabel(std::to_string(physics.bodyCount()) + " bodies");
}
BENCHMARK(BM_PhysicsStep)->Arg(10)->Arg(40)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
