// The combat templates the levels place: they load, carry what the rules need, and work.
#include "CombatFixture.h"
#include "game/combat/BombBlast.h"
#include "game/combat/BombDetection.h"
#include "game/combat/DoublePowerHit.h"
#include "game/combat/MyBarrierEffecter.h"
#include "game/combat/PhysicalExplosion.h"
#include "game/combat/PickupSound.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Graphic.h"

using namespace iw;
using namespace iw::test;

namespace {

class ContentTest : public CombatTest {
 protected:
  // The name must resolve to a template, since the result is dereferenced at once. The quaternion
  // takes w first, so (1, 0, 0, 0) means no rotation.
  Entity* place(const std::string& name, vec3 pos) {
    return world.instantiate(*world.loadTemplate(name), pos, quat(1, 0, 0, 0));
  }
};

}  // namespace

TEST_F(ContentTest, PickupsCarryTheirTagsAndATriggerAndPlayASoundWhenTaken) {
  struct Kind {
    const char* tmpl;
    const char* tag;
  };
  Entity* player = vessel("Player", "Player", 60);
  world.createEntity("Engine", player);
  world.createEntity("ShieldBubble", player)->setActive(false);
  auto* hit = player->addComponent<DoublePowerHit>();
  // The pickups stand at x = 30, 60 and 90, so the player, 2 units wide, touches one at a time.
  float x = 0;
  for (Kind k : {Kind{"PowerUpPickup", "PowerUp"}, Kind{"ShieldPickup", "Shield"}, Kind{"RepairPickup", "BoostPower"}}) {
    SCOPED_TRACE(k.tmpl);
    x += 30;
    Entity* p = place(k.tmpl, vec3(x, 0, 0));
    EXPECT_EQ(p->tag, k.tag);
    auto* trig = p->getComponent<Collider>();
    ASSERT_NE(trig, nullptr);
    EXPECT_TRUE(trig->isTrigger());
    auto* sound = p->getComponent<PickupSound>();
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->clip, nullptr);
    // One step passes while the player is still 30 units short, so the pickup is already in the
    // world when the touch begins.
    frames(1);
    player->setPosition(vec3(x, 0, 0));
    frames(2);
    EXPECT_FALSE(p->activeSelf()) << "taken by driving into it";
    ASSERT_NE(sound->lastPlayer(), nullptr);
    EXPECT_TRUE(sound->lastPlayer()->getComponent<AudioSource>()->isPlaying());
  }
  EXPECT_TRUE(hit->powerBoost);
  EXPECT_TRUE(hit->playerShield);
  // The round adds 20 to the starting 60, which stays below the bar's maximum of 100, so no cap
  // can hide a wrong amount.
  EXPECT_EQ(bar(player).GetValue(), 80);
}

TEST_F(ContentTest, ABombCountsDownAndItsBlastDestroysTheVessel) {
  GameManager& gm = level();
  const int32_t before = gm.count();
  Entity* bomb = place("Bomb", vec3(0));
  auto* det = bomb->getComponentInChildren<BombDetection>();
  ASSERT_NE(det, nullptr);
  ASSERT_TRUE(det->bombObj && det->bombImg && det->bombBar);
  EXPECT_FALSE(det->bombObj->isChildOf(&det->entity())) << "the blast must outlive the detector";
  EXPECT_NE(det->bombObj->getComponent<BombBlast>(), nullptr);
  EXPECT_EQ(float(det->bombBar->fillAmount), 0.0f);
  frames(1);
  Entity* enemy = vessel("Enemy", "EnemyCollider", 100, vec3(0, 0, 5));
  // Eleven steps of 0.02 s give the countdown 0.22 s with the enemy near.
  frames(11);
  EXPECT_FALSE(det->entity().activeSelf());
  EXPECT_TRUE(det->bombObj->activeSelf());
  frames(1);
  EXPECT_EQ(world.find("Enemy"), nullptr);
  (void)enemy;
  // The vessel is gone by now, but its kill is reported about 3 s later, so the count is read
  // after 3.1 s.
  seconds(3.1f);
  EXPECT_EQ(gm.count(), before - 1);
}

TEST_F(ContentTest, ABarrierZoneHoldsThePlayerBack) {
  Entity* zone = place("BarrierZone", vec3(0));
  ASSERT_NE(zone->getComponent<MyBarrierEffecter>(), nullptr);
  Entity* boat = vessel("Boat", "Player", 100, vec3(0));
  auto* body = boat->getComponent<Rigidbody>();
  body->setVelocity(vec3(0, 0, 5));
  // Fifty steps: the boat enters them at 5 units per second along +z, and the push must reverse
  // that, not just slow it.
  seconds(1);
  EXPECT_LT(body->velocity().z, 0.0f) << "pushed back toward its own stern";
}

TEST_F(ContentTest, TheExplosionShattersItsWreckAndFlingsCratesAndBuoys) {
  // Crate and buoy stand on opposite sides of the blast in x, so an outward push shows as opposite
  // signs of their x velocities.
  Entity* crate = place("DriftCrate", vec3(4, 0, 0));
  Entity* buoy = place("Buoy", vec3(-4, 0, 2));
  frames(1);
  Entity* fx = place("Explosion", vec3(0, 3, 0));
  frames(2);
  int pieces = 0;
  // rfind from position 0 can match only at the start of the name, so this is a prefix test that
  // adds 1 for each match.
  for (auto& r : world.activeScene().roots) pieces += r->name.rfind("Tri", 0) == 0;
  EXPECT_EQ(pieces, 12) << "a cube wreck: one piece per triangle";
  ASSERT_NE(crate->getComponent<Rigidbody>(), nullptr);
  ASSERT_NE(buoy->getComponent<Rigidbody>(), nullptr);
  EXPECT_GT(crate->getComponent<Rigidbody>()->velocity().x, 0.0f);
  EXPECT_LT(buoy->getComponent<Rigidbody>()->velocity().x, 0.0f);
  EXPECT_NE(fx->getComponent<AudioSource>(), nullptr);
  seconds(3.1f);
  EXPECT_EQ(world.find("Explosion(Clone)"), nullptr) << "the effect clears itself away";
  // The shards fall into the sea and sink out of sight instead of rising for ever.
  float highest = -1e9f;
  for (auto& r : world.activeScene().roots)
    if (r->name.rfind("Tri", 0) == 0) highest = std::max(highest, r->position().y);
  EXPECT_LT(highest, 0.0f);
  seconds(4.5f);
  pieces = 0;
  // Pieces already marked for destruction may still sit among the roots, so they are left out.
  for (auto& r : world.activeScene().roots) pieces += r->name.rfind("Tri", 0) == 0 && !r->isBeingDestroyed();
  EXPECT_EQ(pieces, 0);
}
