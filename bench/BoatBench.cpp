// Boats simulated per fixed step: buoyancy, the boat controller and the physics step, for 1, 10
// and 40 boats on a moving swell, each driving in circles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/core/World.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/vehicle/BoatController.h"
#include "platform/vehicle/VehicleTypes.h"
#include "platform/vehicle/WaterSurface.h"

namespace {

using namespace iw;

class BenchSwell : public WaterSurface {
 public:
  explicit BenchSwell(World& w) : world(w) {}
  // Held by reference, so the world must outlive the swell; its clock is what moves the waves
  // between steps.
  World& world;
  float heightAt(vec3 p) const override {
    const float t = world.time().time;
    // The long wave is 2π/0.157, about 40 m, and runs toward +z at 6 m/s; the two sines together
    // stay within 0.8 m of zero.
    return 0.6f * std::sin(0.157f * (p.z - 6 * t)) + 0.2f * std::sin(0.27f * (p.x + 0.5f * p.z) + t);
  }
};

void BM_BoatFixedStep(benchmark::State& state) {
  registerPhysicsTypes();
  registerVehicleTypes();
  const int n = int(state.range(0));
  auto world = std::make_unique<World>(IW_ASSET_DIR);
  auto physics = std::make_unique<PhysicsSystem>(*world);
  world->addSystem(*physics, SystemPhase::Physics);
  BenchSwell sea(*world);
  WaterSurface::add(&sea);
  std::vector<BoatController*> boats;
  for (int i = 0; i < n; ++i) {
    Entity* e = world->createEntity("Boat");
    // Rows of eight, 25 m apart: boat 39 starts at x = 175, z = 100.
    e->setPosition({float(i % 8) * 25.0f, 0, float(i / 8) * 25.0f});
    e->addComponent<Rigidbody>()->setMass(900);
    e->addComponent<BoxCollider>()->setSize({2, 1, 5});
    auto* b = e->addComponent<BoatController>();
    b->setInput(1, i % 2 ? 0.4f : -0.4f);
    boats.push_back(b);
  }
  // One simulated second, outside the timed loop.
  for (int i = 0; i < 50; ++i) world->step(0.02f);  // settle in the water first
  for (auto _ : state) {
    for (auto* b : boats) b->setInput(1, b->steering);
    world->step(0.02f);  // one physics step with its hooks
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
  // kIsRate divides by elapsed seconds, so the 1000 turns boats per second into boats per
  // millisecond: 10 boats at 50 µs a step give 200.
  state.counters["boats_per_ms"] = benchmark::Counter(double(n) * double(state.iterations()) / 1000.0,
                                                      benchmark::Counter::kIsRate);
  // The sea is a local, so it must leave the shared registration before this function returns.
  WaterSurface::remove(&sea);
  // Without these resets, reverse declaration order would destroy the physics first, while the
  // world still has it as a system.
  world.reset();
  physics.reset();
}
BENCHMARK(BM_BoatFixedStep)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
