// The ocean's CPU work per call, per frame and per camera (with its heap allocations counted),
// and the frame time of the ocean alone at 1280x720 on this machine's renderer.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "game/GameTypes.h"
#include "game/ocean/Ocean.h"
#include "game/ocean/OceanAssets.h"
#include "platform/core/World.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Counts every heap allocation of the process, so a benchmark can report how many its loop made.
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace iw;

namespace {

struct OceanScene {
  World world;
  Ocean* ocean = nullptr;
  Camera* camera = nullptr;
  OceanScene() {
    registerAllTypes();
    Entity* e = world.createEntity("Ocean");
    ocean = e->addComponent<Ocean>();
    ocean->mat = ocean::makeOceanMaterial();
    Entity* sun = world.createEntity("Sun");
    sun->setEulerAngles(vec3(35, 200, 0));
    ocean->sun = sun->addComponent<Light>();
    Entity* c = world.createEntity("Camera");
    c->tag = "MainCamera";
    c->setPosition(vec3(0, 3, 0));
    c->setEulerAngles(vec3(8, 20, 0));
    camera = c->addComponent<Camera>();
    world.step(0.02f);
  }
};

void reportAllocations(benchmark::State& state, long before) {
  state.counters["allocs/iter"] =
      benchmark::Counter(double(g_allocations.load() - before) / double(state.iterations()));
}

void BM_OceanGetHeightAt(benchmark::State& state) {
  OceanScene s;
  float x = 0;
  const long before = g_allocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.ocean->GetHeightAt(vec3(x, 0, x * 0.7f)));
    x += 0.37f;
  }
  reportAllocations(state, before);
}
BENCHMARK(BM_OceanGetHeightAt);

void BM_OceanUpdateAndSendParams(benchmark::State& state) {
  OceanScene s;
  s.ocean->UpdateParams();
  s.ocean->SendParamsToShader();  // first use creates the global entries
  const long before = g_allocations.load();
  for (auto _ : state) {
    s.ocean->UpdateParams();
    s.ocean->SendParamsToShader();
  }
  reportAllocations(state, before);
}
BENCHMARK(BM_OceanUpdateAndSendParams);

void BM_OceanPreRender(benchmark::State& state) {
  OceanScene s;
  s.ocean->PreRender(*s.camera);
  const long before = g_allocations.load();
  for (auto _ : state) {
    s.ocean->PreRender(*s.camera);
    s.ocean->PostRender(*s.camera);
  }
  reportAllocations(state, before);
}
BENCHMARK(BM_OceanPreRender);

// The ocean alone (sky, water, no other object) rendered at 1280x720: the frame time is the
// benchmark's time per iteration.
void BM_OceanFrame1280x720(benchmark::State& state) {
  WindowOptions o;
  o.hidden = true;
  o.vsync = false;
  o.width = 1280;
  o.height = 720;
  std::string err;
  auto window = Window::create(o, &err);
  if (!window) {
    state.SkipWithError(("no GL window: " + err).c_str());
    return;
  }
  FramePacing::setTargetFrameRate(0);  // no frame limiter: measure, do not pace
  OceanScene s;
  RenderSystem render(s.world, window.get());
  s.world.addSystem(render, SystemPhase::Render);
  s.world.step(1.0f / 60);
  for (auto _ : state) {
    s.world.step(1.0f / 60);
    window->swap();  // presents, so the GPU work of the frame is done
  }
  s.world.removeSystem(&render);
}
BENCHMARK(BM_OceanFrame1280x720)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
