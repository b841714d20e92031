// Open-sea handling trial: each player boat template, on the game's own ocean and real physics,
// holds full throttle (and separately full throttle with boost, and idles) for 60 s in three
// headings against the swell. Sampled every 0.25 s: how often the boat is upside down and how often its
// keel is more than 1.5 m above the wave under it. Exits 0 only when every run meets the
// targets: never upside down, airborne in at most 2 % of the samples.
//
//   build/default/bench/iw_boat_trial [--seconds 60] [--verbose]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "game/GameTypes.h"
#include "game/ocean/Ocean.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/BoatController.h"

using namespace iw;

namespace {

constexpr float kStep = 1.0f / 60;  // frames of a 60 fps game; physics steps every 0.02 s
constexpr float kSample = 0.25f;
constexpr float kAirborne = 1.5f;
constexpr float kMaxAirShare = 0.02f;

struct Result {
  int samples = 0;
  int upsideDown = 0;
  int airborne = 0;
  float maxClearance = -1e9f;
  float meanSpeed = 0;
  float worstUpY = 1;
};

Result drive(int boatIndex, float throttle, bool boost, float headingDeg, float seconds, bool verbose) {
  auto world = std::make_unique<World>(IW_ASSET_DIR);
  auto physics = std::make_unique<PhysicsSystem>(*world);
  world->addSystem(*physics, SystemPhase::Physics);
  Entity* sea = world->createEntity("Ocean");
  auto* ocean = sea->addComponent<Ocean>();
  const std::string name = "PlayerBoat_" + std::to_string(boatIndex);
  auto tpl = world->loadTemplate(name);
  if (!tpl) {
    std::fprintf(stderr, "cannot load template %s\n", name.c_str());
    std::exit(2);
  }
  Entity* e = world->instantiate(*tpl, vec3(0, 0.5f, 0), quat(glm::radians(vec3(0, headingDeg, 0))));
  auto* boat = e->getComponent<BoatController>();
  // Settle on the water first, as a level's start does.
  for (int i = 0; i < 120; ++i) world->step(kStep);

  Result r;
  const int perSample = int(std::lround(kSample / kStep));
  const int n = int(std::lround(seconds / kStep));
  double speedSum = 0;
  for (int i = 1; i <= n; ++i) {
    boat->setInput(throttle, 0, boost);
    // The boost tank runs dry; the trial keeps asking for it, as a player holding the key does.
    world->step(kStep);
    if (i % perSample) continue;
    const vec3 up = e->up();
    const vec3 keel = e->position() + e->rotation() * vec3(0, -boat->draft, 0);
    const float clearance = keel.y - ocean->GetHeightAt(keel);
    ++r.samples;
    r.upsideDown += up.y < 0;
    r.airborne += clearance > kAirborne;
    r.maxClearance = std::max(r.maxClearance, clearance);
    r.worstUpY = std::min(r.worstUpY, up.y);
    speedSum += boat->speed();
    if (verbose)
      std::printf("  t=%6.2f y=%6.2f clear=%5.2f up.y=%5.2f v=%5.1f\n", i * kStep, e->position().y, clearance, up.y,
                  boat->speed());
  }
  r.meanSpeed = float(speedSum / std::max(r.samples, 1));
  return r;
}

// What sets the boats apart: speed, pick-up, turn and slide, measured the same way for each.
void character(int boatIndex) {
  auto world = std::make_unique<World>(IW_ASSET_DIR);
  auto physics = std::make_unique<PhysicsSystem>(*world);
  world->addSystem(*physics, SystemPhase::Physics);
  world->createEntity("Ocean")->addComponent<Ocean>();
  auto tpl = world->loadTemplate("PlayerBoat_" + std::to_string(boatIndex));
  Entity* e = world->instantiate(*tpl, vec3(0, 0.5f, 0), quat(glm::radians(vec3(0, 90, 0))));
  auto* boat = e->getComponent<BoatController>();
  for (int i = 0; i < 120; ++i) world->step(kStep);
  float t = 0, to25 = -1;
  while (t < 15) {
    boat->setInput(1, 0);
    world->step(kStep);
    t += kStep;
    if (to25 < 0 && boat->forwardSpeed() >= 25) to25 = t;
  }
  const float top = boat->forwardSpeed();
  // Full rudder at full throttle: time for a half turn, the circle's width, the slide.
  auto yaw = [&] { return std::atan2(e->forward().x, e->forward().z); };
  const float yaw0 = yaw();
  const vec3 p0 = e->position();
  float turned = 0, prev = yaw0, half = -1, width = 0, slide = 0;
  int n = 0;
  t = 0;
  while (t < 10 && half < 0) {
    boat->setInput(1, 1);
    world->step(kStep);
    t += kStep;
    float y = yaw(), d = y - prev;
    if (d > 3.14159f) d -= 6.28318f;
    if (d < -3.14159f) d += 6.28318f;
    turned += d;
    prev = y;
    if (std::abs(turned) >= 3.14159f) half = t;
    width = std::max(width, glm::length(vec2(e->position().x - p0.x, e->position().z - p0.z)));
    vec3 v = boat->velocity(), f = e->forward();
    v.y = f.y = 0;
    if (glm::length(v) > 1) {
      slide += glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(v), glm::normalize(f)), -1.0f, 1.0f)));
      ++n;
    }
  }
  std::printf("PlayerBoat_%d  %6.0f %7.1f %7.2f %9.2f %8.1f %8.1f\n", boatIndex, e->getComponent<Rigidbody>()->mass(), top,
              to25, half, width, n ? slide / n : 0.0f);
}

}  // namespace

int main(int argc, char** argv) {
  float seconds = 60;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::strtof(argv[++i], nullptr);
    else if (!std::strcmp(argv[i], "--verbose")) verbose = true;
    else {
      std::fprintf(stderr, "usage: %s [--seconds S] [--verbose]\n", argv[0]);
      return 2;
    }
  }
  registerAllTypes();
  // The boats carry HUD parts that warn about the missing minimap; the trial needs no HUD.
  spdlog::set_level(spdlog::level::err);
  const float headings[] = {90, 0, 270};  // into the main swell, across it, with it
  std::printf("%-13s %-6s %7s %7s %9s %9s %8s %8s\n", "boat", "mode", "heading", "samples", "upside", "airborne",
              "maxClr", "speed");
  std::vector<std::string> failed;
  // Full throttle, full throttle with boost, and idling on the waves.
  struct Mode {
    const char* name;
    float throttle;
    bool boost;
  };
  const Mode modes[] = {{"full", 1, false}, {"boost", 1, true}, {"idle", 0, false}};
  for (int b = 0; b < 4; ++b)
    for (const Mode& mode : modes)
      for (float h : headings) {
        const bool boost = mode.boost;
        const Result r = drive(b, mode.throttle, boost, h, seconds, verbose);
        const float air = float(r.airborne) / float(std::max(r.samples, 1));
        std::printf("PlayerBoat_%d  %-6s %7.0f %7d %9d %8.1f%% %8.2f %8.1f\n", b, mode.name, h, r.samples,
                    r.upsideDown, 100 * air, r.maxClearance, r.meanSpeed);
        if (r.upsideDown > 0 || air > kMaxAirShare) {
          char line[160];
          std::snprintf(line, sizeof line, "PlayerBoat_%d %s heading=%.0f: %d upside down, %.1f%% airborne", b,
                        mode.name, h, r.upsideDown, 100 * air);
          failed.push_back(line);
        }
      }
  std::printf("\n%-13s %6s %7s %7s %9s %8s %8s\n", "boat", "mass", "top", "to25s", "halfTurn", "circle", "slide");
  for (int b = 0; b < 4; ++b) character(b);
  if (failed.empty()) {
    std::printf("all boats meet the targets\n");
    return 0;
  }
  std::printf("FAILED:\n");
  for (auto& f : failed) std::printf("  %s\n", f.c_str());
  return 1;
}
