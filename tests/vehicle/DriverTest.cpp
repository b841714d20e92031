#include "BoatFixture.h"
#include "platform/vehicle/DriveControls.h"
#include "platform/vehicle/DriveInput.h"

using namespace iw;
using namespace iw::test;

namespace {

using ComputerDriverTest = BoatWorld;

std::vector<int32_t> kSeeds = {1, 7, 8, 11, 15, 42};
vec3 flat(vec3 v) { return {v.x, 0, v.z}; }

// A driver started 100 units away, facing away from a parked player boat, must come round,
// find it and ram it.
TEST_F(ComputerDriverTest, ReachesAndHitsAParkedPlayerBoat) {
  for (int32_t seed : kSeeds) {
    BoatController* player = boat({0, 0, 0}, {0, 90, 0}, "Player");
    player->entity().tag = "Player";
    // 70 along both x and z is about 99 units away, and a yaw of 45 points along that same
    // diagonal, away from the origin.
    BoatController* enemy = boat({70, 0, 70}, {0, 45, 0}, "Enemy", [&](BoatController& c) { c.topSpeed = 30; });
    auto* ai = enemy->entity().addComponent<ComputerDriver>();
    ai->seed = seed;
    float t = 0, hardest = 0;
    run(40, [&] {
      // t grows only until the first hit, so after the run it holds the time that hit took.
      // Without a hit it ends near 40 and fails the limit of 25.
      if (ai->hits() == 0) t += kStep;
      hardest = std::max(hardest, player->lastImpactSpeed());
    });
    EXPECT_GE(ai->hits(), 1) << "seed " << seed;
    EXPECT_LT(t, 25.0f) << "seed " << seed;
    EXPECT_GE(player->impactCount(), 1);
    EXPECT_GT(hardest, 15.0f) << "a ram, not a nudge; seed " << seed;
    EXPECT_GT(enemy->entity().up().y, 0.8f);
    // Both boats go before the next seed, which starts from the same two positions and must find
    // only its own player by tag.
    world->destroyImmediate(&player->entity());
    world->destroyImmediate(&enemy->entity());
  }
}

TEST_F(ComputerDriverTest, SameSeedSameFight) {
  auto fight = [&](int32_t seed) {
    auto w = std::make_unique<World>(IW_ASSET_DIR);
    world.swap(w);
    physics = std::make_unique<PhysicsSystem>(*world);
    world->addSystem(*physics, SystemPhase::Physics);
    BoatController* player = boat({0, 0, 0}, {0, 0, 0}, "Player");
    player->entity().tag = "Player";
    BoatController* enemy = boat({-60, 0, 40}, {0, 120, 0}, "Enemy");
    enemy->entity().addComponent<ComputerDriver>()->seed = seed;
    run(12);
    const vec3 p = enemy->entity().position();
    physics.reset();
    world.swap(w);
    physics.reset();
    w.reset();
    physics = std::make_unique<PhysicsSystem>(*world);
    world->addSystem(*physics, SystemPhase::Physics);
    return p;
  };
  const vec3 a = fight(5), b = fight(5);
  EXPECT_NEAR(glm::length(a - b), 0.0f, 1e-3f);
}

TEST_F(ComputerDriverTest, TurnsBackIntoThePlayArea) {
  BoatController* enemy = boat({0, 0, 0}, {0, 0, 0}, "Enemy");
  auto* ai = enemy->entity().addComponent<ComputerDriver>();
  // No entity carries this tag, so the driver has nothing to hunt and is left to patrol.
  ai->targetTag = "Nothing";
  ai->arenaRadius = 40;
  float farthest = 0;
  run(30, [&] { farthest = std::max(farthest, glm::length(enemy->entity().position())); });
  // The boat needs room to turn, so it may pass the radius of 40 but must stay under 110. The
  // lower bound catches a driver that never sets off.
  EXPECT_LT(farthest, 110.0f);
  EXPECT_GT(farthest, 20.0f) << "it does patrol";
}

// The play area's edge turns back a patrol, not a hunt: a target out past it is still reached.
TEST_F(ComputerDriverTest, FollowsATargetOutPastThePlayArea) {
  BoatController* player = boat({0, 0, 120}, vec3(0), "Player");
  player->entity().tag = "Player";
  BoatController* enemy = boat({0, 0, 0}, vec3(0), "Enemy");
  auto* ai = enemy->entity().addComponent<ComputerDriver>();
  ai->arenaRadius = 40;
  run(25);
  EXPECT_GE(ai->hits(), 1);
}

TEST_F(ComputerDriverTest, ReversesOutWhenStuck) {
  // A wall straight ahead, touching the bow.
  Entity* wall = world->createEntity("Wall");
  wall->setPosition({0, 0, 5});
  wall->addComponent<BoxCollider>()->setSize({40, 6, 2});
  BoatController* enemy = boat({0, 0, 0}, {0, 0, 0}, "Enemy");
  Entity* player = world->createEntity("Player");
  player->tag = "Player";
  player->setPosition({0, 0, 60});
  auto* ai = enemy->entity().addComponent<ComputerDriver>();
  bool unstuck = false;
  // The mode is sampled on every frame and latched, since the driver may have left Unstick again
  // by the end of the run.
  run(6, [&] { unstuck |= ai->mode() == ComputerDriver::Mode::Unstick; });
  EXPECT_TRUE(unstuck);
}

TEST_F(ComputerDriverTest, AutopilotPutsADriverOnThePlayerBoat) {
  vehicleConfig().autopilot = true;
  BoatController* player = boat({0, 0, 0}, vec3(0), "Player", [](BoatController& c) { c.entity().tag = "Player"; });
  BoatController* other = boat({30, 0, 0}, vec3(0), "Enemy");
  other->entity().tag = "EnemyCollider";
  run(0.1f);
  auto* ai = player->entity().getComponent<ComputerDriver>();
  ASSERT_NE(ai, nullptr);
  EXPECT_EQ(ai->targetTag, "EnemyCollider");
  EXPECT_TRUE(ai->directRam);
  EXPECT_EQ(other->entity().getComponent<ComputerDriver>(), nullptr);
  run(1);
  EXPECT_EQ(ai->currentTarget(), &other->entity());
  EXPECT_FALSE(other->entity().addComponent<ComputerDriver>()->directRam) << "enemies keep their personalities";
}

// The autopilot against an enemy that hunts it back, tuned as the game tunes it: it has to
// keep landing hard hits. The enemy opens the distance after each hit and winds up before each
// ram, so hits come in pairs every run rather than in a string of bumps. The enemy is built as the game's are: a body
// with tagged child colliders.
TEST_F(ComputerDriverTest, AutopilotKeepsRammingAnEnemyThatFightsBack) {
  for (int32_t seed : {3, 9, 21}) {
    BoatController* player = boat({0, 0, 0}, vec3(0), "Player", [](BoatController& c) { c.entity().tag = "Player"; });
    BoatController* enemy = boat({40, 0, 90}, {0, 200, 0}, "Enemy");
    Entity* hull = world->createEntity("Hull", &enemy->entity());
    hull->tag = "EnemyCollider";
    Entity* cabin = world->createEntity("Cabin", &enemy->entity());
    cabin->tag = "EnemyCollider";
    cabin->setLocalPosition({0, 0.8f, -1});
    cabin->addComponent<BoxCollider>()->setSize({1.6f, 0.8f, 2});
    auto* foe = enemy->entity().addComponent<ComputerDriver>();
    foe->seed = seed;
    foe->aggression = 0.7f;
    foe->turnSkill = 1.1f;
    ComputerDriver* ai = ComputerDriver::enableAutopilot(player->entity());
    ai->seed = seed + 100;
    ai->turnSkill = 2.2f;
    ai->ramDistance = 50;
    ai->aggression = 1;
    ai->circleTime = 0.8f;
    float hardest = 0;
    run(60, [&] { hardest = std::max(hardest, enemy->lastImpactSpeed()); });
    EXPECT_GE(ai->hits(), 2) << "seed " << seed;
    EXPECT_GT(hardest, 15.0f) << "rams, not nudges; seed " << seed;
    EXPECT_GT(player->entity().up().y, 0.5f);
    world->destroyImmediate(&player->entity());
    world->destroyImmediate(&enemy->entity());
  }
}

// A boat turning on the spot (a wounded one running in circles, or one swinging round) is
// caught: the autopilot comes in slow enough to follow the turn instead of sweeping past it.
TEST_F(ComputerDriverTest, AutopilotCatchesABoatCirclingTightly) {
  struct Start {
    vec3 pos, euler;
  };
  for (const Start& st : {Start{{30, 0, 60}, {0, 90, 0}}, Start{{-50, 0, 40}, {0, 0, 0}}, Start{{0, 0, 80}, {0, 180, 0}}}) {
    SCOPED_TRACE(testing::Message() << "circling from " << st.pos.x << "," << st.pos.z);
    BoatController* player = boat({0, 0, 0}, vec3(0), "Player", [](BoatController& c) { c.entity().tag = "Player"; });
    // About 17 m/s at 1.4 rad/s: a circle some 12 m across.
    BoatController* circler = boat(st.pos, st.euler, "Circler");
    circler->entity().tag = "EnemyCollider";
    ComputerDriver* ai = ComputerDriver::enableAutopilot(player->entity());
    ai->seed = 5;
    ai->turnSkill = 2.2f;
    ai->ramDistance = 50;
    float caught = -1, t = 0;
    run(40, [&] {
      circler->setInput(0.45f, 1.0f, false);
      t += kStep;
      if (caught < 0 && ai->hits() > 0) caught = t;
    });
    EXPECT_GE(caught, 0.0f) << "never caught";
    EXPECT_LT(caught, 25.0f);
    world->destroyImmediate(&player->entity());
    world->destroyImmediate(&circler->entity());
  }
}

// ---- the enemy's run: wind-up, committed ram, turn back, hazards ----

// Every ram is announced: the driver winds up (progress rising 0..1 over windUpTime) before
// each charge, and the first hit on a parked target comes out of a charge.
TEST_F(ComputerDriverTest, EveryRamIsWoundUpFirst) {
  for (int32_t seed : {2, 5, 13}) {
    BoatController* player = boat({0, 0, 0}, {0, 90, 0}, "Player");
    player->entity().tag = "Player";
    BoatController* enemy = boat({50, 0, 80}, {0, 200, 0}, "Enemy", [](BoatController& c) { c.topSpeed = 30; });
    auto* ai = enemy->entity().addComponent<ComputerDriver>();
    ai->seed = seed;
    ai->windUpTime = 1.2f;
    ComputerDriver::Mode last = ai->mode();
    float windUp = 0, lastProgress = 0;
    int rams = 0, shortWindUps = 0, hitsOutsideRam = 0, prevHits = 0;
    bool progressFell = false;
    run(30, [&] {
      const ComputerDriver::Mode m = ai->mode();
      if (m == ComputerDriver::Mode::WindUp) {
        windUp = last == m ? windUp + kStep : 0;
        progressFell |= last == m && ai->windUpProgress() + 1e-6f < lastProgress;
        lastProgress = ai->windUpProgress();
      }
      if (m == ComputerDriver::Mode::Ram && last != m) {
        ++rams;
        if (last != ComputerDriver::Mode::WindUp || windUp < 1.2f - 2 * kStep) ++shortWindUps;
      }
      if (ai->hits() > prevHits && prevHits == 0 && last != ComputerDriver::Mode::Ram) ++hitsOutsideRam;
      prevHits = ai->hits();
      last = m;
    });
    EXPECT_GE(rams, 1) << "seed " << seed;
    EXPECT_GE(ai->hits(), 1) << "seed " << seed;
    EXPECT_EQ(shortWindUps, 0) << "seed " << seed;
    EXPECT_EQ(hitsOutsideRam, 0) << "the first hit is a ram; seed " << seed;
    EXPECT_FALSE(progressFell);
    world->destroyImmediate(&player->entity());
    world->destroyImmediate(&enemy->entity());
  }
}

// A target that slips aside as the charge starts: the driver misses, turns back tightly and
// comes round, instead of running on far past it.
TEST_F(ComputerDriverTest, TurnsBackTightlyAfterAMiss) {
  for (int32_t seed : {1, 4, 9}) {
    Entity* target = world->createEntity("Player");
    target->tag = "Player";
    target->setPosition({0, 0, 0});
    BoatController* enemy = boat({0, 0, 90}, {0, 180, 0}, "Enemy", [](BoatController& c) { c.topSpeed = 30; });
    auto* ai = enemy->entity().addComponent<ComputerDriver>();
    ai->seed = seed;
    bool dodged = false, missed = false, cameBack = false;
    float farthest = 0;
    run(40, [&] {
      if (!dodged && ai->mode() == ComputerDriver::Mode::Ram) {
        // Out of the way, to the side of the charge.
        target->setPosition(enemy->entity().position() + enemy->entity().right() * 20.0f +
                            enemy->entity().forward() * 15.0f);
        dodged = true;
      }
      const float d = glm::length(enemy->entity().position() - target->position());
      if (dodged && ai->mode() == ComputerDriver::Mode::TurnBack) missed = true;
      if (missed && !cameBack) {
        farthest = std::max(farthest, d);
        cameBack = ai->mode() == ComputerDriver::Mode::WindUp;
      }
    });
    EXPECT_TRUE(dodged) << "seed " << seed;
    EXPECT_TRUE(missed) << "seed " << seed;
    EXPECT_TRUE(cameBack) << "winds up for another run; seed " << seed;
    EXPECT_LT(farthest, 55.0f) << "seed " << seed;
    world->destroyImmediate(target);
    world->destroyImmediate(&enemy->entity());
  }
}

// A pack takes turns: with low aggression only one of them winds up or rams at a time, and
// each still gets its runs in.
TEST_F(ComputerDriverTest, APackTakesTurnsAtTheTarget) {
  BoatController* player = boat({0, 0, 0}, vec3(0), "Player");
  player->entity().tag = "Player";
  std::vector<ComputerDriver*> pack;
  for (int i = 0; i < 3; ++i) {
    BoatController* e = boat({-40.0f + 40.0f * i, 0, 80}, {0, 180, 0}, "Enemy" + std::to_string(i));
    auto* ai = e->entity().addComponent<ComputerDriver>();
    ai->seed = 10 + i;
    ai->aggression = 0.3f;
    pack.push_back(ai);
  }
  int most = 0;
  std::vector<bool> attacked(pack.size(), false);
  run(40, [&] {
    int now = 0;
    for (size_t i = 0; i < pack.size(); ++i) {
      const bool busy = pack[i]->mode() == ComputerDriver::Mode::WindUp || pack[i]->mode() == ComputerDriver::Mode::Ram;
      now += busy;
      if (busy) attacked[i] = true;
    }
    most = std::max(most, now);
  });
  EXPECT_EQ(most, 1);
  for (size_t i = 0; i < pack.size(); ++i) EXPECT_TRUE(attacked[i]) << "enemy " << i;
}

// A mine on the straight line to the target: the driver goes round it, and still gets there.
TEST_F(ComputerDriverTest, KeepsClearOfHazardsOnItsWay) {
  for (vec3 mine : {vec3(0, 0, 45), vec3(3, 0, 60), vec3(-4, 0, 30)}) {
    BoatController* player = boat({0, 0, 0}, vec3(0), "Player");
    player->entity().tag = "Player";
    BoatController* enemy = boat({0, 0, 90}, {0, 180, 0}, "Enemy", [](BoatController& c) { c.topSpeed = 30; });
    auto* ai = enemy->entity().addComponent<ComputerDriver>();
    ai->seed = 3;
    ai->hazards = {vec4(mine, 12.0f)};
    float closest = 1e9f;
    run(25, [&] {
      if (ai->hits() == 0) closest = std::min(closest, glm::length(flat(enemy->entity().position() - mine)));
    });
    EXPECT_GT(closest, 8.0f) << "mine at " << mine.x << "," << mine.z;  // its trigger is 7 across
    EXPECT_GE(ai->hits(), 1) << "mine at " << mine.x << "," << mine.z;
    world->destroyImmediate(&player->entity());
    world->destroyImmediate(&enemy->entity());
  }
}

// Layouts where a late swerve is not enough: a gap between two mines on the way in, and a mine
// just behind the target, where a missed ram would run on into it.
TEST_F(ComputerDriverTest, PlansRoundMinesAndNeverRamsTowardsOne) {
  const std::vector<std::vector<vec3>> layouts = {
      {vec3(-13, 0, 45), vec3(13, 0, 45)},
      {vec3(0, 0, -22)},
      {vec3(-10, 0, 60), vec3(12, 0, 30), vec3(0, 0, -24)},
  };
  for (size_t i = 0; i < layouts.size(); ++i) {
    BoatController* player = boat({0, 0, 0}, vec3(0), "Player");
    player->entity().tag = "Player";
    BoatController* enemy = boat({0, 0, 90}, {0, 180, 0}, "Enemy", [](BoatController& c) { c.topSpeed = 30; });
    auto* ai = enemy->entity().addComponent<ComputerDriver>();
    ai->seed = 5;
    for (vec3 m : layouts[i]) ai->hazards.push_back(vec4(m, 16.0f));
    float closest = 1e9f;
    run(80, [&] {
      if (ai->hits() > 0) return;
      for (vec3 m : layouts[i]) closest = std::min(closest, glm::length(flat(enemy->entity().position() - m)));
    });
    EXPECT_GT(closest, 9.0f) << "layout " << i;  // the trigger reaches 7, the bow leads the centre
    EXPECT_GE(ai->hits(), 1) << "layout " << i;
    world->destroyImmediate(&player->entity());
    world->destroyImmediate(&enemy->entity());
  }
}

// ---- drive controls ----

class DriveControlsTest : public BoatWorld {
 protected:
  HoldInput* button(const std::string& name, Entity* parent) {
    Entity* e = world->createEntity(name, parent);
    return e->addComponent<HoldInput>();
  }
  void SetUp() override {
    BoatWorld::SetUp();
    player = boat({0, 0, 0}, vec3(0), "Player");
    player->entity().tag = "Player";
    Entity* set = world->createEntity("Boat_controls");
    // The set stays inactive while buttons are added and the four references are filled in, so
    // DriveControls wakes with its wiring complete.
    set->setActive(false);
    accel = button("Accelerate", set);
    rev = button("Reverse", set);
    left = button("Left", set);
    right = button("Right", set);
    controls = set->addComponent<DriveControls>();
    controls->accelerate = &accel->entity();
    controls->reverse = &rev->entity();
    controls->left = &left->entity();
    controls->right = &right->entity();
    set->setActive(true);
  }
  void key(const char* k, bool down) { Input::injectKey(k, down); }
  // Steps at 1/60 s by default, not at the kStep of 0.02 that run() uses; the ramp figures in
  // these tests are worked out for 1/60.
  void frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) world->step(dt);
  }

 public:
  // These are public because a test below forms pointers such as &DriveControlsTest::accel. Tests
  // are derived classes, and C++ does not let them name a protected member of the base that way.
  BoatController* player = nullptr;
  HoldInput *accel = nullptr, *rev = nullptr, *left = nullptr, *right = nullptr;
  DriveControls* controls = nullptr;
};

TEST_F(DriveControlsTest, KeysPressTheHoldButtonsWhichRamp) {
  key("W", true);
  frames(10);  // 1/6 s at sensitivity 3
  EXPECT_NEAR(accel->input, 0.5f, 0.06f);
  EXPECT_TRUE(accel->pressing());
  // Now 30 frames in all, or 0.5 s; at 3 per second that would be 1.5, so this also shows that the
  // value stops at 1.
  frames(20);
  EXPECT_EQ(accel->input, 1.0f);
  EXPECT_NEAR(player->throttle, 1.0f, 1e-6f);
  key("W", false);
  frames(10);
  EXPECT_NEAR(accel->input, 0.5f, 0.06f);
  EXPECT_FALSE(accel->pressing());
  frames(20);
  EXPECT_EQ(player->throttle, 0.0f);
}

TEST_F(DriveControlsTest, ArrowsAndWasdMapToTheSameButtons) {
  struct Case { const char* key; HoldInput* DriveControlsTest::*button; };
  for (Case c : {Case{"Up", &DriveControlsTest::accel}, Case{"S", &DriveControlsTest::rev}, Case{"Down", &DriveControlsTest::rev},
                 Case{"A", &DriveControlsTest::left}, Case{"Left", &DriveControlsTest::left}, Case{"D", &DriveControlsTest::right},
                 Case{"Right", &DriveControlsTest::right}}) {
    key(c.key, true);
    frames(2);
    EXPECT_TRUE((this->*c.button)->pressing()) << c.key;
    key(c.key, false);
    // The buttons are shared between cases, so each must be back at 0 before the next key is
    // tried; Left, for one, is used by both A and Left.
    frames(30);
    EXPECT_EQ((this->*c.button)->input, 0.0f);
  }
}

TEST_F(DriveControlsTest, ThrottleAndSteeringCombineTheButtons) {
  key("W", true);
  key("S", true);
  key("D", true);
  frames(30);
  EXPECT_EQ(accel->input, 1.0f);
  EXPECT_EQ(rev->input, 1.0f);
  // Throttle is accelerate minus reverse, 1 - 1 = 0, and steering is right minus left: 1 - 0 here,
  // 1 - 1 once A is down, 0 - 1 after D is let go.
  EXPECT_EQ(player->throttle, 0.0f) << "accelerate and reverse cancel";
  EXPECT_EQ(player->steering, 1.0f);
  key("A", true);
  frames(30);
  EXPECT_EQ(player->steering, 0.0f);
  key("D", false);
  frames(30);
  EXPECT_EQ(player->steering, -1.0f);
}

TEST_F(DriveControlsTest, GamepadPressesTheSameButtons) {
  Input::injectGamepadAxis(GamepadAxis::RightTrigger, 1);
  Input::injectGamepadAxis(GamepadAxis::LeftX, -0.9f);
  frames(2);
  if (!Input::gamepadConnected()) GTEST_SKIP() << "no injected gamepad counts as connected";
  EXPECT_TRUE(accel->pressing());
  EXPECT_TRUE(left->pressing());
}

}  // namespace
namespace iw::detail_input {
void setGamepad(int count, std::string name);
}
namespace {

TEST_F(DriveControlsTest, RemappedGamepadControlsDriveAndTheOldOnesNoLonger) {
  DriveSettings::setKeysSource([](World&) {
    DriveSettings::Keys k;
    k.padAccelerate = "X";
    k.padBoost = "Right Trigger";
    k.padLeft = "Right Stick Left";
    return k;
  });
  Input::injectGamepadControl("X", 1);
  Input::injectGamepadControl("Right Trigger", 1);
  Input::injectGamepadControl("Left Stick Left", 1);
  frames(30);
  DriveSettings::setKeysSource(nullptr);
  EXPECT_TRUE(accel->pressing());
  EXPECT_TRUE(player->boost) << "the trigger is boost now";
  EXPECT_FALSE(left->pressing()) << "the old stick no longer steers";
  Input::injectGamepadControl("Right Stick Left", 0.6f);
  Input::injectGamepadControl("Dpad Right", 1);  // the d-pad always drives too
  frames(2);
  EXPECT_TRUE(left->pressing());
  EXPECT_TRUE(right->pressing());
  // Unplugged: everything the pad held lets go.
  detail_input::setGamepad(0, {});
  frames(2);
  EXPECT_FALSE(accel->pressing());
  EXPECT_FALSE(left->pressing());
  EXPECT_FALSE(player->boost);
}

TEST_F(DriveControlsTest, AFingerOnAButtonIsNotReleasedByIdleKeys) {
  // No key is injected in this test, so the controls see every key up on every frame and must not
  // turn that into a release.
  accel->OnPress(true);  // a touch
  frames(30);
  EXPECT_TRUE(accel->pressing());
  EXPECT_EQ(player->throttle, 1.0f);
}

TEST_F(DriveControlsTest, HidingTheControlsStopsTheBoatAndReleasesTheButtons) {
  key("W", true);
  frames(30);
  controls->entity().setActive(false);
  // W is still down and no frame has run since the hide, so the stop and the release must happen
  // during setActive(false) itself.
  EXPECT_EQ(player->throttle, 0.0f);
  EXPECT_FALSE(accel->pressing());
  key("W", false);
  frames(5);
  controls->entity().setActive(true);
  frames(5);
  // Hidden buttons stand still; shown again they ramp down, not up, since they were released.
  EXPECT_FALSE(accel->pressing());
  // The value was 1 when hidden; five visible frames take off 5/60 * 3 = 0.25, and 20 more bring
  // it to 0.
  EXPECT_LT(accel->input, 1.0f);
  frames(20);
  EXPECT_EQ(accel->input, 0.0f);
}

TEST_F(DriveControlsTest, PausedButtonsStandStill) {
  key("W", true);
  frames(10);
  const float held = accel->input;
  world->setTimeScale(0);
  frames(30);
  // An exact comparison: W is still held, yet at time scale 0 the ramp must not move at all.
  EXPECT_EQ(accel->input, held);
  world->setTimeScale(1);
  frames(30);
  EXPECT_EQ(accel->input, 1.0f);
}

TEST_F(DriveControlsTest, NamedChildButtonsNeedNoWiring) {
  // With these two references cleared, the buttons have to be found among the children by their
  // names, Accelerate and Left.
  controls->accelerate = nullptr;
  controls->left = nullptr;
  key("W", true);
  key("A", true);
  frames(30);
  EXPECT_TRUE(accel->pressing());
  EXPECT_EQ(player->throttle, 1.0f);
  EXPECT_EQ(player->steering, -1.0f);
}

TEST_F(DriveControlsTest, WithoutButtonsTheKeysRampOnTheirOwn) {
  // Otherwise the cleared references could be filled again from the child names, and the ramp
  // without buttons would not be exercised.
  controls->autoWire = false;
  controls->accelerate = nullptr;
  controls->reverse = nullptr;
  controls->left = nullptr;
  controls->right = nullptr;
  key("Right", true);
  frames(10);
  EXPECT_NEAR(controls->steering(), 0.5f, 0.06f);
  frames(20);
  EXPECT_EQ(player->steering, 1.0f);
}

TEST_F(DriveControlsTest, DrivesTheBoatForward) {
  key("W", true);
  // 200 steps of 0.02 s make 4 s of full throttle.
  for (int i = 0; i < 200; ++i) world->step(kStep);
  EXPECT_GT(player->forwardSpeed(), 20.0f);
}

// The game's steering setting, wherever it keeps it, scales the player's steering; a damaged
// value never stops the boat turning nor steers harder than full.
TEST_F(DriveControlsTest, SteeringSettingScalesTheSteering) {
  struct Case {
    float setting, steering;
  };
  for (Case c : {Case{1, 1}, Case{0, 0.5f}, Case{0.5f, 0.75f}, Case{7, 1}, Case{-3, 0.5f}, Case{std::nanf(""), 1}}) {
    SCOPED_TRACE(c.setting);
    DriveSettings::setSteerSensitivitySource([&](World&) { return c.setting; });
    Entity& set = controls->entity();
    set.setActive(false);
    set.setActive(true);
    controls->start();  // a level load starts the controls again
    key("D", true);
    frames(30);
    EXPECT_FLOAT_EQ(player->steering, c.steering);
    key("D", false);
    frames(30);
  }
  DriveSettings::setSteerSensitivitySource({});
}

}  // namespace
