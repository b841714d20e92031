#include <gtest/gtest.h>

#include "HudFixture.h"
#include "game/hud/TargetLocator.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/ui/Gui.h"

using namespace iw;

namespace {

class Locator : public test::HudWorld {
 protected:
  Locator() {
    cam = mainCamera();
    Entity* e = world.createEntity("Player");
    loc = e->addComponent<TargetLocator>();
    loc->OnActive = true;
    loc->Seeker = true;
    loc->ShowCrosshair = true;
    loc->TargetLockOnTexture = lockOn;
    loc->CrosshairTexture = cross;
    loc->TargetLockedTexture = locked;
    loc->AimPoint = vec3(0, 0, 50);
  }
  Entity* enemy(vec3 p, const char* name = "Enemy") {
    Entity* e = world.createEntity(name);
    e->tag = "Enemy";
    e->setPosition(p);
    return e;
  }
  // Returns copies, so a later frame() cannot change a result already taken. Records not flagged
  // as GUI are skipped even when they use the same texture.
  std::vector<ui::DrawRecord> drawn(Texture* t) {
    std::vector<ui::DrawRecord> out;
    for (auto& r : ui->drawRecords())
      if (r.gui && r.texture == t) out.push_back(r);
    return out;
  }
  size_t markers() { return drawn(lockOn.get()).size(); }
  size_t crosshairs() { return drawn(cross.get()).size(); }

  // Odd sizes, so the integer halving shows.
  std::shared_ptr<Texture> lockOn = std::make_shared<Texture>(33, 21, false);
  std::shared_ptr<Texture> cross = std::make_shared<Texture>(25, 17, false);
  std::shared_ptr<Texture> locked = std::make_shared<Texture>(41, 41, false);
  Camera* cam = nullptr;
  TargetLocator* loc = nullptr;
};

TEST_F(Locator, InstanceIsSetAtStartAndClearedWithTheComponent) {
  frame();
  EXPECT_EQ(TargetLocator::instance, loc);
  EXPECT_EQ(loc->CurrentCamera.get(), cam);
  world.destroy(&loc->entity());
  frame();
  EXPECT_EQ(TargetLocator::instance, nullptr);
}

TEST_F(Locator, ConeAndDistanceSelection) {
  // The direction to the target is compared with the locator's forward axis. (6, 0, 8) has length
  // 10, so its dot product is 8 / 10 = 0.8 and still counts; (6.1, 0, 8) gives about 0.795 and
  // does not. The distance limit works the other way: exactly 200 is already too far.
  struct Case {
    vec3 pos;
    bool marked;
    const char* why;
  } cases[] = {
      {{0, 0, 200}, false, "exactly at the lock distance"},
      {{0, 0, 199.9f}, true, "just inside the lock distance"},
      {{6, 0, 8}, true, "dot product exactly 0.8"},
      {{6.1f, 0, 8}, false, "just outside the aiming cone"},
      {{0, 0, -10}, false, "behind the locator"},
      {{0, 0, 0}, false, "at the locator itself"},
  };
  for (auto& c : cases) {
    Entity* e = enemy(c.pos);
    frame();
    EXPECT_EQ(markers(), c.marked ? 1u : 0u) << c.why;
    // Removed at once, so the next case does not find this enemy and count two markers.
    world.destroyImmediate(e);
  }
}

TEST_F(Locator, OnlyActiveEntitiesWithListedTagsAreMarked) {
  enemy({0, 0, 20});
  // This one passes on tag, distance and angle, so only being inactive can keep it unmarked. It
  // stays out of the second count as well.
  enemy({1, 0, 30})->setActive(false);
  Entity* other = enemy({-1, 0, 25});
  other->tag = "Pickup";
  frame();
  EXPECT_EQ(markers(), 1u);
  loc->TargetTag = {"Enemy", "Pickup"};
  frame();
  EXPECT_EQ(markers(), 2u);
  loc->TargetTag.clear();
  frame();
  EXPECT_EQ(markers(), 0u);
  EXPECT_EQ(crosshairs(), 1u);
}

TEST_F(Locator, SwitchesOnActiveShowHudSeekerAndCrosshair) {
  enemy({0, 0, 20});
  frame();
  EXPECT_EQ(markers(), 1u);
  EXPECT_EQ(crosshairs(), 1u);

  loc->ShowHUD = false;  // paused or failed: a panel is up, markers and crosshair go
  frame();
  EXPECT_EQ(markers(), 0u);
  EXPECT_EQ(crosshairs(), 0u);

  loc->ShowHUD = true;
  world.setTimeScale(0);  // completed or timed out: ShowHUD stays set, but time stops under the panel
  frame();
  EXPECT_EQ(markers(), 0u);
  EXPECT_EQ(crosshairs(), 0u);

  world.setTimeScale(1);
  loc->Seeker = false;
  frame();
  EXPECT_EQ(markers(), 0u);
  EXPECT_EQ(crosshairs(), 1u);

  loc->Seeker = true;
  loc->ShowCrosshair = false;
  frame();
  EXPECT_EQ(markers(), 1u);
  EXPECT_EQ(crosshairs(), 0u);

  loc->ShowCrosshair = true;
  loc->OnActive = false;  // nothing at all, whatever the other switches say
  frame();
  for (auto& r : ui->drawRecords()) EXPECT_FALSE(r.gui);
}

TEST_F(Locator, BehindTheCameraIsNeverDrawnEvenAheadOfTheLocator) {
  // The camera looks along +z, so the enemy at z = 20 is now 30 units behind it but still 20 ahead
  // of the locator. isCandidate() stays true, which shows that the camera test is a separate step
  // made when drawing.
  cam->entity().setPosition({0, 0, 50});
  enemy({0, 0, 20});
  frame();
  EXPECT_TRUE(loc->isCandidate(*world.findWithTag("Enemy")));
  EXPECT_EQ(markers(), 0u);
  // Outside the camera's 60-degree cone but inside the locator's: not drawn either.
  cam->entity().setPosition({0, 0, 0});
  cam->entity().lookAt({1, 0, 0});
  frame();
  EXPECT_EQ(markers(), 0u);
}

TEST_F(Locator, MarkerStandsOnTheTargetsScreenPoint) {
  Entity* e = enemy({4, 3, 40});
  frame();
  // The rect holds left, top, width and height in GUI space, while the screen point counts y from
  // the bottom, hence the H - s.y below.
  const vec3 s = cam->worldToScreenPoint(e->position());
  auto recs = drawn(lockOn.get());
  ASSERT_EQ(recs.size(), 1u);
  const float H = float(Screen::height());
  EXPECT_FLOAT_EQ(recs[0].rect.x, s.x - 16);       // 33 / 2 = 16
  EXPECT_FLOAT_EQ(recs[0].rect.y, H - s.y - 21);   // the bottom edge on the target
  EXPECT_FLOAT_EQ(recs[0].rect.z, 33);
  EXPECT_FLOAT_EQ(recs[0].rect.w, 21);
  EXPECT_FLOAT_EQ(recs[0].rect.y + recs[0].rect.w, H - s.y);
  // Screen y runs up, GUI y down: a target above the centre is drawn above the middle row.
  EXPECT_LT(recs[0].rect.y + recs[0].rect.w, H / 2);
}

// A far boat's marker point sits close over its bar: the marker is lifted clear of the bar's
// number; a near one stays on its point.
TEST_F(Locator, MarkerKeepsClearOfTheBoatsHealthNumber) {
  Entity* boat = world.createEntity("Boat");
  auto* bar = boat->addComponent<HealthBar>();
  bar->offset = 3.4f;
  Entity* mark = world.createEntity("Marker", boat);
  mark->tag = "Enemy";
  mark->setLocalPosition({0, 5.5f, 0});
  const float H = float(Screen::height());
  const float aspect = float(cam->pixelWidth()) / float(cam->pixelHeight());
  for (float z : {20.0f, 60.0f, 150.0f}) {
    boat->setPosition({0, 0, z});
    frame();
    auto recs = drawn(lockOn.get());
    ASSERT_EQ(recs.size(), 1u) << z;
    const vec4 box = bar->screenBox(vec2(cam->worldToViewportPoint(vec3(0, 3.4f, z))), aspect);
    EXPECT_LE(recs[0].rect.y + recs[0].rect.w, box.y * H - 2.9f) << "over the number at " << z;
    const float onPoint = H - cam->worldToScreenPoint(mark->position()).y;
    if (z == 20.0f) EXPECT_FLOAT_EQ(recs[0].rect.y + recs[0].rect.w, onPoint) << "near: on its point";
    else EXPECT_LT(recs[0].rect.y + recs[0].rect.w, onPoint) << "far: lifted at " << z;
  }
}

// From the chase camera the aim point may land on the boat's own bar: the crosshair is drawn
// just above the number instead; elsewhere it stays where it eased to.
TEST_F(Locator, CrosshairKeepsOffTheBoatsOwnHealthNumber) {
  Entity& boat = loc->entity();
  boat.setPosition({0, 0, 30});
  auto* bar = boat.addComponent<HealthBar>();
  bar->offset = 3.2f;
  const float H = float(Screen::height());
  loc->AimPoint = vec3(0, 3.2f, 30);  // on the bar
  for (int i = 0; i < 80; ++i) frame();
  auto recs = drawn(cross.get());
  ASSERT_EQ(recs.size(), 1u);
  const vec4 box = bar->screenBox(vec2(cam->worldToViewportPoint(vec3(0, 3.2f, 30))), 1280.0f / 720.0f);
  EXPECT_NEAR(recs[0].rect.y + recs[0].rect.w, box.y * H - 3, 0.5f);
  loc->AimPoint = vec3(0, 12, 30);  // well above it
  for (int i = 0; i < 80; ++i) frame();
  recs = drawn(cross.get());
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_FLOAT_EQ(recs[0].rect.y, H - loc->crosshairPos.y - 8);
}

TEST_F(Locator, CrosshairEasesAFifthOfTheWayFromTheScreenOrigin) {
  loc->AimPoint = vec3(5, -2, 30);
  const vec3 p = cam->worldToScreenPoint(loc->AimPoint);
  vec3 expect(0);
  for (int pass = 0; pass < 4; ++pass) {
    frame();
    // Each pass covers a fifth of what is left and uses no frame time, so the remaining share runs
    // 0.8, 0.64, 0.512, 0.4096.
    expect += (p - expect) / 5.0f;
    EXPECT_NEAR(loc->crosshairPos.x, expect.x, 1e-3f) << pass;
    EXPECT_NEAR(loc->crosshairPos.y, expect.y, 1e-3f) << pass;
    EXPECT_NEAR(loc->crosshairPos.z, expect.z, 1e-3f) << pass;
  }
  EXPECT_NEAR(loc->crosshairPos.x, p.x * (1 - 0.4096f), 1e-2f);  // 1 - (4/5)^4
  auto recs = drawn(cross.get());
  ASSERT_EQ(recs.size(), 1u);
  const float H = float(Screen::height());
  // Centred with integer halves: 25 / 2 = 12 and 17 / 2 = 8.
  EXPECT_FLOAT_EQ(recs[0].rect.x, loc->crosshairPos.x - 12);
  EXPECT_FLOAT_EQ(recs[0].rect.y, H - loc->crosshairPos.y - 8);
  // The first pass starts from the bottom-left corner: a fifth of the way up the screen.
  TargetLocator fresh;
  EXPECT_EQ(fresh.crosshairPos, vec3(0));
}

TEST_F(Locator, LockedTargetDrawsCentredWithNameAndWholeMetres) {
  Entity* boat = enemy({0, 0, 12.7f}, "Raider");
  // Takes the boat out of the tag search, so the lock image must come from the target field alone.
  boat->tag = "Untagged";
  loc->target = boat;
  frame();
  const vec3 s = cam->worldToScreenPoint(boat->position());
  auto recs = drawn(locked.get());
  ASSERT_EQ(recs.size(), 1u);
  const float H = float(Screen::height());
  EXPECT_FLOAT_EQ(recs[0].rect.x, s.x - 20);
  EXPECT_FLOAT_EQ(recs[0].rect.y, H - s.y - 20);
  bool label = false;
  for (auto& r : ui->drawRecords())
    if (r.gui && r.kind == ui::DrawRecord::Kind::Label) {
      EXPECT_EQ(r.text, "Raider 12m.");
      EXPECT_FLOAT_EQ(r.rect.x, s.x + 40);
      EXPECT_FLOAT_EQ(r.rect.y, H - s.y);
      label = true;
    }
  // Without this flag the checks in the loop would pass when no label was drawn at all.
  EXPECT_TRUE(label);
  // Metres are cut, not rounded: 12.7 reads as 12 and 0.99 as 0.
  EXPECT_EQ(TargetLocator::lockedLabel("A", 0.99f), "A 0m.");
}

}  // namespace

namespace {

TEST_F(Locator, AimAheadKeepsTheCrosshairInFrontOfTheBoat) {
  auto* aim = loc->entity().addComponent<AimAhead>();
  aim->distance = 30;
  aim->height = 1.5f;
  loc->entity().setPosition({2, 0.5f, 1});
  loc->entity().setEulerAngles({-10, 90, 0});  // bow up, heading +x
  frame();
  EXPECT_NEAR(glm::distance(loc->AimPoint, vec3(32, 2, 1)), 0, 1e-4f);
}

}  // namespace
