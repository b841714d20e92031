// The real level at 20 fps: each frame takes two or three physics steps in turn, yet what the
// player sees moves evenly, because the boat, and the camera behind it, are drawn between steps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "app/GameSession.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/vehicle/ComputerDriver.h"
#include "platform/render/Camera.h"

namespace iw {
namespace {

// How unevenly a screen position moves, in pixels: the median of the third differences, which
// stay near 0 for any smooth motion (steady, speeding up, turning) and are large when frames
// alternate between two and three steps' travel.
float unevenness(const std::vector<vec2>& at) {
  std::vector<float> d;
  for (size_t i = 3; i < at.size(); ++i) d.push_back(glm::length(at[i] - 3.0f * at[i - 1] + 3.0f * at[i - 2] - at[i - 3]));
  std::nth_element(d.begin(), d.begin() + ptrdiff_t(d.size() / 2), d.end());
  return d[d.size() / 2];
}

TEST(SmoothMotion, BoatAndSeaMoveEvenlyOnScreenAtTwentyFps) {
  const std::string dir = (std::filesystem::temp_directory_path() / ("iw-smooth-" + std::to_string(getpid()))).string();
  {
    SessionOptions o;
    o.headless = true;
    o.dataDir = dir;
    o.fresh = true;
    o.scene = "GamePlay";
    o.level = 0;
    o.autopilot = true;
    GameSession session(o);
    ASSERT_TRUE(session.start());
    World& w = session.world();
    for (int i = 0; i < 200; ++i) session.frame(0.05f);  // under way after the briefing
    Entity* boat = w.findWithTag("Player");
    Camera* cam = Camera::main();
    ASSERT_TRUE(boat && cam);
    // Measured on a straight run at full throttle: wherever the autopilot's hunt has led, a
    // hard turn moves the picture unevenly whatever the frame pacing does.
    if (auto* driver = boat->getComponent<ComputerDriver>()) driver->setEnabled(false);
    Input::injectKey("W", true);
    for (int i = 0; i < 30; ++i) session.frame(0.05f);

    const vec3 mark = boat->position() + boat->forward() * 300.0f;  // a fixed point on the sea far ahead
    std::vector<vec2> drawn, stepped, sea;
    float travelled = 0;
    vec3 last = boat->position();
    for (int i = 0; i < 40; ++i) {
      session.frame(0.05f);
      drawn.push_back(vec2(cam->worldToScreenPoint(boat->renderPosition())));
      stepped.push_back(vec2(cam->worldToScreenPoint(boat->position())));
      sea.push_back(vec2(cam->worldToScreenPoint(mark)));
      travelled += glm::distance(boat->position(), last);
      last = boat->position();
    }
    Input::injectKey("W", false);
    ASSERT_GT(travelled, 20.0f) << "the boat must be under way";
    const float jitterDrawn = unevenness(drawn), jitterStepped = unevenness(stepped), jitterSea = unevenness(sea);
    // Drawn at the stepped pose, the boat would shake by a step's travel every other frame.
    EXPECT_GT(jitterStepped, 4.0f) << "the fixture must really mix two- and three-step frames";
    EXPECT_LT(jitterDrawn, jitterStepped / 4) << "drawn " << jitterDrawn << " px, stepped " << jitterStepped << " px";
    // The camera follows the drawn boat, so the sea passes as evenly (seen from the stepped boat
    // it would shake as much as the stepped boat does).
    EXPECT_LT(jitterSea, jitterStepped / 4) << "sea " << jitterSea << " px";
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace iw
