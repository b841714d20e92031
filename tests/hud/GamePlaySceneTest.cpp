#include <gtest/gtest.h>

#include "HudFixture.h"
#include "game/hud/HoldButton.h"
#include "platform/store/Store.h"
#include "platform/vehicle/BoatController.h"
#include "platform/vehicle/DriveControls.h"

using namespace iw;

namespace {

class GamePlayHud : public test::HudWorld {};

// The level scene's drive controls are hold buttons: a finger on accelerate ramps the throttle.
TEST_F(GamePlayHud, DriveControlsAreHoldButtons) {
  Store store;
  world.setStore(&store);
  world.setBuildList({"MainMenu", "GamePlay", "FreeModeScene"});
  world.loadSceneNow("GamePlay");
  frame();
  std::vector<PointerHoldButton*> buttons = world.findComponents<PointerHoldButton>(true);
  EXPECT_EQ(buttons.size(), 5u);  // four drive pads and the boost pad
  Entity* acc = world.find("Canvas/DriveControls/Accelerate");
  ASSERT_NE(acc, nullptr);
  auto* b = acc->getComponent<PointerHoldButton>();
  ASSERT_NE(b, nullptr);
  // The controls show 5 seconds into the level.
  frame(260, 0.02f);
  ASSERT_TRUE(acc->activeInHierarchy());
  b->OnPress(true);
  frame(20, 0.02f);
  EXPECT_NEAR(b->input, 1.0f, 1e-5f);
  EXPECT_NEAR(world.findComponent<DriveControls>()->throttle(), 1.0f, 1e-5f);
}

}  // namespace
