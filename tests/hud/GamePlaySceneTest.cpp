#include <gtest/gtest.h>

#include "HudFixture.h"
#include "game/hud/HoldButton.h"
#include "game/hud/MiniMapBehavior.h"
#include "game/hud/TargetLocator.h"
#include "game/level/GameManager.h"
#include "platform/render/MeshRenderer.h"
#include "game/level/TimeController.h"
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

// When the clock runs out, the time's-up banner is painted after the fail panel's dimming, so
// it stays readable above it.
TEST_F(GamePlayHud, TimesUpBannerIsDrawnOverTheFailPanel) {
  Store store;
  world.setStore(&store);
  world.setBuildList({"MainMenu", "GamePlay", "FreeModeScene"});
  world.loadSceneNow("GamePlay");
  ASSERT_NE(TimeController::instance, nullptr);
  TimeController::instance->timeToCompleteLevels.assign(10, 1);  // read when the level starts
  frame(80, 0.02f);
  Entity* fail = world.find("Canvas/FailPanel");
  Entity* banner = world.find("Canvas/TimeUpBanner");
  ASSERT_TRUE(fail && banner);
  ASSERT_TRUE(fail->activeSelf());
  ASSERT_TRUE(banner->activeSelf());
  frame();
  const auto& records = ui->drawRecords();
  auto firstFrom = [&](const Entity* e) {
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].source == e) return i;
    return records.size();
  };
  const size_t shade = firstFrom(fail), shown = firstFrom(banner);
  ASSERT_LT(shade, records.size());
  ASSERT_LT(shown, records.size());
  EXPECT_GT(shown, shade);
}

}  // namespace

namespace {

class LevelScenes : public test::HudWorld {
 protected:
  void load(const char* scene) {
    world.setStore(&store);
    world.setBuildList({"MainMenu", "GamePlay", "FreeModeScene"});
    world.loadSceneNow(scene);
    frame();
  }
  int crosshairs() {
    Texture* cross = TargetLocator::instance ? TargetLocator::instance->CrosshairTexture.get() : nullptr;
    int n = 0;
    for (auto& r : ui->drawRecords()) n += r.gui && cross && r.texture == cross;
    return n;
  }
  Store store;
};

// The free mode has no minimap camera: the enemies' and the player's map markers must not hang
// in the sky of the main view.
TEST_F(LevelScenes, FreeModeMapMarkersStayOutOfTheMainView) {
  store.setInt("Seleced_Vehicle_cars", 3);
  load("FreeModeScene");
  int markers = 0, shown = 0;
  RenderHook h = render->addPostRender([&](Camera&) {
    for (MiniMapItem* it : world.findComponents<MiniMapItem>())
      if (Entity* m = it->RepresentativeInst.get()) {
        std::vector<MeshRenderer*> rs;
        m->getComponentsInChildren<MeshRenderer>(rs, true);
        for (MeshRenderer* r : rs) {
          ++markers;
          shown += r->visible;
        }
      }
  });
  frame(3);
  EXPECT_GT(markers, 0) << "the free mode marks its boats";
  EXPECT_EQ(shown, 0);
}

// Pause, fail and complete panels: no crosshair or lock-on markers over them.
TEST_F(LevelScenes, PanelsHideTheCrosshairAndMarkers) {
  store.setInt("SelectedLevelIndex", 0);
  load("GamePlay");
  frame(300, 0.02f);
  ASSERT_EQ(crosshairs(), 1) << "in play";
  auto* gm = world.findComponent<GameManager>();
  ASSERT_NE(gm, nullptr);
  for (auto [what, show, hide] : {std::tuple{"pause", &GameManager::ResumeGame, &GameManager::PauseGame},
                                  std::tuple{"fail", &GameManager::ResumeGame, &GameManager::OnFail},
                                  std::tuple{"complete", &GameManager::ResumeGame, &GameManager::OnSuccess}}) {
    (gm->*hide)();
    frame();
    EXPECT_EQ(crosshairs(), 0) << what;
    (gm->*show)();
    frame();
  }
}

}  // namespace
