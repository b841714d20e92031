// Physics on Bullet: bodies, colliders, contact and trigger hooks, forces and queries, driven
// through World::step like the game drives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"

namespace iw {
namespace {

// Length of one simulation step in seconds, so 50 steps make one simulated second. Expected speeds
// below are worked out from it, so changing it moves both the timing of the collisions and the
// results.
constexpr float kStep = 0.02f;

// Records every physics hook it receives as "<kind>:<partner entity name>".
class Listener : public Component {
 public:
  // Events in order of arrival. Tests compare it whole or look at its first and last entry, which
  // works only because note() folds repeated stays into one.
  std::vector<std::string> log;
  // Filled together with enters, so the same index in both belongs to the same contact.
  std::vector<float> enterSpeeds;
  std::vector<Contact> enters;
  // Called last in onContactEnter, after the event is logged and the contact copied, so a test may
  // remove the partner here without losing the record.
  std::function<void(const Contact&)> onEnter;
  std::function<void(Collider&)> onTrigger;
  // Counts every stay call, including the repeats that note() leaves out of the log.
  int triggerStays = 0;

  void onContactEnter(const Contact& c) override {
    log.push_back("enter:" + c.partner->name);
    enterSpeeds.push_back(c.speed());
    enters.push_back(c);
    if (onEnter) onEnter(c);
  }
  void onContactStay(const Contact& c) override { note("stay:" + c.partner->name); }
  void onContactExit(const Contact& c) override { log.push_back("exit:" + c.partner->name); }
  void onTriggerEnter(Collider& o) override {
    log.push_back("tenter:" + o.entity().name);
    if (onTrigger) onTrigger(o);
  }
  void onTriggerStay(Collider& o) override {
    ++triggerStays;
    note("tstay:" + o.entity().name);
  }
  void onTriggerExit(Collider& o) override { log.push_back("texit:" + o.entity().name); }

  // Runs of stays are kept once, so logs read as enter, stay, exit.
  void note(const std::string& s) {
    // Compares with the last entry only. Two partners staying by turns would still give stay:A,
    // stay:B, stay:A.
    if (log.empty() || log.back() != s) log.push_back(s);
  }
  // Matches the whole string, so the kind and the partner's name must both be right.
  int count(const std::string& s) const { return int(std::count(log.begin(), log.end(), s)); }
};

// Shared fixture: each test gets a fresh world with physics already registered, fills it through
// the helpers and advances it with steps().
class PhysicsTest : public ::testing::Test {
 protected:
  World world{std::string(IW_TEST_DIR) + "/fixtures/assets"};
  // Declared after world because it is built on it; members are destroyed in reverse order, so
  // physics goes first while the world still exists. The settings are passed in directly, whereas
  // the scene test uses the constructor that takes them from data/Physics.json.
  PhysicsSystem physics{world, PhysicsSettings{}};
  PhysicsTest() { world.addSystem(physics, SystemPhase::Physics); }

  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step(kStep);
  }
  // Gives the entity a collider but no body, so it is static unless the caller adds a Rigidbody or
  // the parent has one, in which case it becomes part of that body. The position is in world space
  // even with a parent, and size is the full edge length, not half of it.
  Entity* box(const std::string& name, vec3 pos, vec3 size, Entity* parent = nullptr) {
    Entity* e = world.createEntity(name, parent);
    e->setPosition(pos);
    e->addComponent<BoxCollider>()->setSize(size);
    return e;
  }
  // Always dynamic: the Rigidbody comes with it, and gravity acts on it unless the test turns that
  // off.
  Entity* ball(const std::string& name, vec3 pos, float radius, float mass = 1) {
    Entity* e = world.createEntity(name);
    e->setPosition(pos);
    e->addComponent<SphereCollider>()->setRadius(radius);
    e->addComponent<Rigidbody>()->setMass(mass);
    return e;
  }
  // One unit thick and centred at -0.5, so its top is at y = 0 and a resting object's height is
  // simply half its own: 0.5 for a unit box or a ball of radius 0.5.
  Entity* ground() { return box("Ground", {0, -0.5f, 0}, {40, 1, 40}); }
};

TEST_F(PhysicsTest, FallingBoxComesToRestOnStaticBoxAndGravityOffFloats) {
  ground();
  Entity* falling = box("Falling", {0, 4, 0}, {1, 1, 1});
  auto* body = falling->addComponent<Rigidbody>();
  Entity* floating = box("Floating", {5, 4, 0}, {1, 1, 1});
  floating->addComponent<Rigidbody>()->setUseGravity(false);
  auto* heard = falling->addComponent<Listener>();

  // Five simulated seconds, enough for the box to fall 3.5 units and settle.
  steps(250);
  EXPECT_NEAR(falling->position().y, 0.5f, 0.03f);
  EXPECT_NEAR(falling->position().x, 0.0f, 0.01f);
  EXPECT_LT(glm::length(body->velocity()), 0.05f);
  EXPECT_NEAR(glm::angle(falling->rotation()), 0.0f, 0.01f);
  // One enter and no exit also shows that the contact does not flicker while the box settles.
  EXPECT_EQ(heard->count("enter:Ground"), 1);
  EXPECT_EQ(heard->count("exit:Ground"), 0);
  EXPECT_NEAR(floating->position().y, 4.0f, 1e-4f);
}

TEST_F(PhysicsTest, ContactEnterStayExitOnBothSidesWithRelativeSpeed) {
  physics.setGravity(vec3(0));
  Entity* a = ball("A", {-3, 0, 0}, 0.5f);
  // Unequal masses make the bounce lopsided. With 15 and -15 going in and no energy lost, A (mass
  // 1) leaves at -33 and B (mass 4) at -3, so both end up moving left but still part at 30
  // units/s.
  Entity* b = ball("B", {3, 0, 0}, 0.5f, 4.0f);
  // Elastic, so the pair parts again after the hit.
  a->getComponent<SphereCollider>()->setMaterial({0, 1});
  b->getComponent<SphereCollider>()->setMaterial({0, 1});
  a->getComponent<Rigidbody>()->setVelocity({15, 0, 0});
  b->getComponent<Rigidbody>()->setVelocity({-15, 0, 0});
  auto* la = a->addComponent<Listener>();
  auto* lb = b->addComponent<Listener>();

  // The surfaces start 5 units apart and close at 30 units/s, so they meet after about 8 steps;
  // the rest of the 60 lets the pair separate and the exit arrive.
  steps(60);
  ASSERT_GE(la->log.size(), 2u);
  EXPECT_EQ(la->log.front(), "enter:B");
  EXPECT_EQ(la->log.back(), "exit:B");
  EXPECT_EQ(lb->log.front(), "enter:A");
  EXPECT_EQ(lb->log.back(), "exit:A");
  EXPECT_EQ(la->count("enter:B"), 1);
  EXPECT_EQ(lb->count("exit:A"), 1);
  // Guards the index below, and shows that the hit was reported as a single enter.
  ASSERT_EQ(la->enterSpeeds.size(), 1u);
  EXPECT_NEAR(la->enterSpeeds[0], 30.0f, 0.5f);
  EXPECT_NEAR(lb->enterSpeeds[0], 30.0f, 0.5f);

  const Contact& ca = la->enters[0];
  EXPECT_EQ(ca.partnerCollider, b->getComponent<SphereCollider>());
  EXPECT_EQ(ca.partnerBody, b->getComponent<Rigidbody>());
  EXPECT_EQ(ca.thisBody, a->getComponent<Rigidbody>());
  // The sign matters: before the bounce the difference is -15 - 15 = -30, afterwards it would be
  // about +30. The contact therefore has to carry the approach velocity, not the one the solver
  // leaves behind.
  EXPECT_NEAR(ca.relativeVelocity.x, -30.0f, 0.5f);  // B's velocity minus A's
  ASSERT_FALSE(ca.points.empty());
  EXPECT_NEAR(ca.points[0].normal.x, -1.0f, 0.05f);  // from B toward A
  // The same contact seen from the other side: each listener gets the normal pointing from its
  // partner toward itself.
  EXPECT_NEAR(lb->enters[0].points[0].normal.x, 1.0f, 0.05f);
  // They really bounced.
  EXPECT_LT(a->getComponent<Rigidbody>()->velocity().x, 0.0f);
}

TEST_F(PhysicsTest, TriggerEnterAndExitAsABodyFallsThrough) {
  Entity* zone = box("Zone", {0, 0, 0}, {4, 1, 4});
  zone->getComponent<BoxCollider>()->setIsTrigger(true);
  auto* lz = zone->addComponent<Listener>();
  Entity* rock = ball("Rock", {0, 3, 0}, 0.25f);
  auto* lr = rock->addComponent<Listener>();

  steps(100);
  // Exact comparison of the whole log: one enter, any number of stays folded into one entry, one
  // exit, and no contact events mixed in.
  EXPECT_EQ(lz->log, (std::vector<std::string>{"tenter:Rock", "tstay:Rock", "texit:Rock"}));
  EXPECT_EQ(lr->log, (std::vector<std::string>{"tenter:Zone", "tstay:Zone", "texit:Zone"}));
  EXPECT_LT(rock->position().y, -1.0f);  // a trigger does not hold anything up
}

TEST_F(PhysicsTest, TriggerActivatedAroundABodyReportsEnterAndStopsWhenDeactivated) {
  Entity* rock = ball("Rock", {0, 0, 0}, 0.25f);
  rock->getComponent<Rigidbody>()->setUseGravity(false);
  auto* lr = rock->addComponent<Listener>();
  Entity* zone = world.createEntity("Zone");
  // Deactivated before the collider is added, so the trigger first appears around a body that is
  // already there, rather than having the body move into it.
  zone->setActive(false);
  zone->addComponent<BoxCollider>()->setIsTrigger(true);
  zone->getComponent<BoxCollider>()->setSize({3, 3, 3});
  auto* lz = zone->addComponent<Listener>();

  steps(5);
  EXPECT_TRUE(lr->log.empty());
  zone->setActive(true);
  steps(1);
  // The first step of an overlap gives an enter without a stay; stays begin with the next step.
  EXPECT_EQ(lr->log, (std::vector<std::string>{"tenter:Zone"}));
  EXPECT_EQ(lz->log, (std::vector<std::string>{"tenter:Rock"}));
  steps(3);
  // No step follows before the checks, so the exit has to be sent from within setActive itself.
  zone->setActive(false);
  EXPECT_EQ(lr->log.back(), "texit:Zone");  // at once, to the survivor only
  EXPECT_EQ(lz->log.back(), "tstay:Rock");
  // Taken after the immediate exit, so a second exit sent by a later step would show up as growth.
  const size_t before = lr->log.size();
  steps(10);
  EXPECT_EQ(lr->log.size(), before);
  // A body that has no trigger near it reports nothing; a trigger with only static colliders
  // around it reports nothing either.
  Entity* wall = box("Wall", {10, 0, 0}, {1, 1, 1});
  // Encloses the wall completely, so the silence comes from neither side having a body, not from a
  // lack of overlap.
  Entity* zone2 = box("Zone2", {10, 0, 0}, {3, 3, 3});
  zone2->getComponent<BoxCollider>()->setIsTrigger(true);
  auto* lw = wall->addComponent<Listener>();
  steps(3);
  EXPECT_TRUE(lw->log.empty());
}

TEST_F(PhysicsTest, EachColliderOfABodyCountsInATriggerAndTheBodyHearsThemAll) {
  Entity* zone = box("Zone", {0, 0, 0}, {10, 4, 10});
  zone->getComponent<BoxCollider>()->setIsTrigger(true);
  auto* lz = zone->addComponent<Listener>();
  Entity* raft = world.createEntity("Raft");
  // The body sits on the parent, and the boxes created below as children join it instead of
  // becoming static colliders.
  raft->addComponent<Rigidbody>()->setUseGravity(false);
  auto* heard = raft->addComponent<Listener>();
  box("Left", {-2, 0, 0}, {1, 1, 1}, raft);
  box("Right", {2, 0, 0}, {1, 1, 1}, raft);
  // A trigger riding on the raft (a sensor) meets the zone too, but never the raft itself.
  Entity* sensor = box("Sensor", {0, 0, 0}, {1, 1, 1}, raft);
  sensor->getComponent<BoxCollider>()->setIsTrigger(true);

  steps(1);
  EXPECT_EQ(lz->count("tenter:Left"), 1);
  EXPECT_EQ(lz->count("tenter:Right"), 1);
  EXPECT_EQ(lz->count("tenter:Sensor"), 1);
  // The body hears one enter for each of its colliders that meets the zone: Left, Right and
  // Sensor.
  EXPECT_EQ(heard->count("tenter:Zone"), 3);
  EXPECT_EQ(heard->count("tenter:Sensor"), 0);
  steps(4);
  // The first step produced only the enters, so just the four later steps count: 3 colliders times
  // 4 steps is 12 stays.
  EXPECT_EQ(lz->triggerStays, 3 * 4);  // once per collider per step

  // The debug outline draws every shape.
  int lines = 0;
  physics.debugDraw([&](vec3, vec3, Color) { ++lines; });
  // Four boxes (zone, left, right, sensor) with 12 edges each make 48 lines; more are allowed.
  EXPECT_GE(lines, 4 * 12);
}

// How the partner of a live contact is taken away from inside the survivor's hook.
enum class Removal { Deactivate, Destroy, DestroyImmediate, DeactivateParent };

// Runs the same scenario once for each Removal value, on top of the ordinary fixture.
class RemovalTest : public PhysicsTest, public ::testing::WithParamInterface<Removal> {};

std::string removalName(const ::testing::TestParamInfo<Removal>& p) {
  // Indexed by the enum's value, so the order must match the declaration of Removal, and a new
  // value needs a name here. GoogleTest accepts only letters, digits and underscores in these
  // names.
  constexpr const char* names[] = {"Deactivate", "Destroy", "DestroyImmediate", "DeactivateParent"};
  return names[int(p.param)];
}

TEST_P(RemovalTest, RemovingAPartnerInAHookSendsExitToTheSurvivorOnly) {
  ground();
  // Carries neither body nor collider; it exists so that the victim can be switched off through
  // its parent.
  Entity* holder = world.createEntity("Holder");
  Entity* victim = box("Victim", {0, 0.5f, 0}, {1, 1, 1}, holder);
  victim->addComponent<Rigidbody>();
  auto* lv = victim->addComponent<Listener>();
  Entity* hammer = ball("Hammer", {0, 3, 0}, 0.5f);
  // The hammer's underside starts 1.5 units above the victim's top, so at 10 units/s it hits after
  // roughly 8 steps, well within the 40 run below.
  hammer->getComponent<Rigidbody>()->setVelocity({0, -10, 0});
  auto* lh = hammer->addComponent<Listener>();
  // Tracks whether the entity still exists. A plain pointer could not be asked that after the
  // destroying variants have run.
  Ref<Entity> victimRef(victim);
  const Removal how = GetParam();
  lh->onEnter = [&](const Contact& c) {
    // The hook fires again when the hammer reaches the ground, and that contact must not trigger a
    // removal.
    if (c.partner != victimRef.get()) return;
    switch (how) {
      case Removal::Deactivate: c.partner->setActive(false); break;
      case Removal::Destroy: world.destroy(c.partner); break;
      case Removal::DestroyImmediate: world.destroyImmediate(c.partner); break;
      case Removal::DeactivateParent: holder->setActive(false); break;
    }
  };

  steps(40);
  // An assertion, because without the hit nothing was removed and the remaining checks would mean
  // nothing.
  ASSERT_EQ(lh->count("enter:Victim"), 1);
  EXPECT_EQ(lh->count("exit:Victim"), 1);
  // The hammer falls on through the gone victim and lands on the ground.
  EXPECT_EQ(lh->count("enter:Ground"), 1);
  EXPECT_NEAR(hammer->position().y, 0.5f, 0.05f);
  if (how == Removal::Deactivate || how == Removal::DeactivateParent) {
    // The victim heard its own enter with the hammer before it went, then nothing.
    EXPECT_EQ(lv->count("exit:Hammer"), 0);
    // Its resting contact with the ground ends too, and that is not reported to it either.
    EXPECT_EQ(lv->count("exit:Ground"), 0);
    const size_t before = lv->log.size();
    steps(10);
    EXPECT_EQ(lv->log.size(), before);
  } else {
    // Only the destroying variants end up here; a deactivated entity continues to exist and its
    // listener can still be read.
    EXPECT_FALSE(victimRef);
  }
}

// Each case appears under its own name, such as
// Ways/RemovalTest.RemovingAPartnerInAHookSendsExitToTheSurvivorOnly/Destroy.
INSTANTIATE_TEST_SUITE_P(Ways, RemovalTest,
                         ::testing::Values(Removal::Deactivate, Removal::Destroy, Removal::DestroyImmediate,
                                           Removal::DeactivateParent),
                         removalName);

TEST_F(PhysicsTest, ChildCollidersFormOneCompoundWithScale) {
  ground();
  Entity* raft = world.createEntity("Raft");
  raft->setPosition({0, 3, 0});
  auto* body = raft->addComponent<Rigidbody>();
  auto* heard = raft->addComponent<Listener>();
  Entity* left = box("Left", {-2, 2.5f, 0}, {1, 1, 1}, raft);  // bottoms level with the big cube's
  Entity* right = box("Right", {2, 3, 0}, {1, 1, 1}, raft);
  // Set after the collider was added, so the shape has to follow a later change of scale. The cube
  // now spans y = 2 to 4, and Left spans 2 to 3, so both bottoms are at 2 and the raft lands flat.
  right->setLocalScale({2, 2, 2});  // a 2-unit cube
  auto* lr = right->addComponent<Listener>();

  steps(250);
  // Both cubes sit on the ground, the small one's centre at 0.5, the big one's at 1.0.
  EXPECT_NEAR(right->position().y, 1.0f, 0.05f);
  EXPECT_NEAR(left->position().y, 0.5f, 0.05f);
  // Much tighter than the height checks: the children are fixed to one body, so their spacing of 4
  // must not change however the raft lands.
  EXPECT_NEAR(left->position().x, right->position().x - 4, 1e-3f);
  EXPECT_EQ(left->getComponent<BoxCollider>()->attachedRigidbody(), body);
  EXPECT_EQ(right->getComponent<BoxCollider>()->attachedRigidbody(), body);
  // The body hears each of its colliders' contacts, the child only its own.
  EXPECT_GE(heard->count("enter:Ground"), 2);
  // Right has its own listener and hears one enter, while the raft's listener hears Left's contact
  // as well.
  EXPECT_EQ(lr->count("enter:Ground"), 1);
  for (const Contact& c : heard->enters) EXPECT_EQ(c.thisBody, body);
  // A ray down at the big cube hits it, as part of the raft.
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({2, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, right->getComponent<BoxCollider>());
  EXPECT_EQ(hit.rigidbody, body);
  // The cube's centre rests at 1.0 and it reaches 1.0 further up, so the ray meets it at 2.0.
  EXPECT_NEAR(hit.point.y, 2.0f, 0.06f);
}

TEST_F(PhysicsTest, RelativeAccelerationGivesTheSameSpeedGainForAnyMassAlongTheBodysAxes) {
  physics.setGravity(vec3(0));
  for (float mass : {0.5f, 1.0f, 30.0f, 2000.0f}) {
    SCOPED_TRACE(mass);
    Entity* e = ball("Boat", {0, 0, 0}, 0.5f, mass);
    e->setEulerAngles({0, 90, 0});  // its forward is world +x
    auto* rb = e->getComponent<Rigidbody>();
    for (int i = 0; i < 5; ++i) {
      // Pushed again before every step because a force lasts for one step only. Each push adds 50
      // * 0.02 = 1 unit/s, 5 in all; if pushes carried over, the sum would be 1 + 2 + 3 + 4 + 5 =
      // 15.
      rb->addRelativeForce({0, 0, 50}, ForceMode::Acceleration);
      steps(1);
    }
    EXPECT_NEAR(rb->velocity().x, 5 * 50 * kStep, 1e-3f);
    EXPECT_NEAR(rb->velocity().z, 0.0f, 1e-3f);
    // Removed at once, since the next mass is tried at the same spot and the two balls would
    // otherwise overlap and push each other.
    world.destroyImmediate(e);
  }
}

TEST_F(PhysicsTest, ForceModesScaleByMassAsTheirNamesSay) {
  physics.setGravity(vec3(0));
  struct Case {
    ForceMode mode;
    float expectedSpeed;  // after one step, 10 units pushed on a body of mass 2
  };
  // For a push of 10 on mass 2: Force gives 10 / 2 * 0.02 = 0.1, Acceleration 10 * 0.02 = 0.2,
  // Impulse 10 / 2 = 5, and VelocityChange 10 whatever the mass.
  for (const Case& c : {Case{ForceMode::Force, 10 / 2.0f * kStep}, Case{ForceMode::Acceleration, 10 * kStep},
                        Case{ForceMode::Impulse, 10 / 2.0f}, Case{ForceMode::VelocityChange, 10}}) {
    SCOPED_TRACE(int(c.mode));
    Entity* e = ball("Body", {0, 0, 0}, 0.5f, 2.0f);
    auto* rb = e->getComponent<Rigidbody>();
    rb->addForce({10, 0, 0}, c.mode);
    steps(1);
    EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-3f);
    world.destroyImmediate(e);
  }
  // Torque turns the body about the axis given.
  Entity* spinner = ball("Spinner", {0, 0, 0}, 0.5f);
  spinner->getComponent<Rigidbody>()->addTorque({0, 5, 0}, ForceMode::Impulse);
  steps(1);
  const vec3 w = spinner->getComponent<Rigidbody>()->angularVelocity();
  // A loose bound on purpose: a solid ball of mass 1 and radius 0.5 has inertia 0.1, so the
  // impulse alone would mean 50 rad/s, and the check leaves room for a limit on spin.
  EXPECT_GT(w.y, 1.0f);
  EXPECT_NEAR(w.x, 0.0f, 1e-4f);
}

TEST_F(PhysicsTest, ExplosionPushesAwayWeakensWithDistanceAndStopsAtTheRadius) {
  physics.setGravity(vec3(0));
  const vec3 centre(0, 0, 0);
  struct Case {
    vec3 at;
    float expectedSpeed;
  };
  // Force 1000 in force mode on mass 1 over one step: 20 units/s at the centre, linear falloff.
  const std::vector<Case> cases = {{{2, 0, 0}, 20 * 0.8f}, {{0, 0, -5}, 20 * 0.5f}, {{0, 8, 0}, 20 * 0.2f}, {{12, 0, 0}, 0}};
  std::vector<Entity*> es;
  // Speeds follow 20 * (1 - distance / 10): 16 at distance 2, 10 at 5, 4 at 8, and nothing at 12.
  // Distance is taken to the ball's centre; measured to its surface, the first would be 16.2 and
  // miss the tolerance.
  for (const Case& c : cases) {
    Entity* e = ball("Piece", c.at, 0.1f);
    e->getComponent<Rigidbody>()->addExplosionForce(1000, centre, 10);
    es.push_back(e);
  }
  steps(1);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const vec3 v = es[i]->getComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(glm::length(v), cases[i].expectedSpeed, 0.01f);
    // A piece beyond the radius has no velocity, and a zero vector cannot be normalized, so its
    // direction is not checked.
    if (cases[i].expectedSpeed > 0) {
      EXPECT_GT(glm::dot(glm::normalize(v), glm::normalize(cases[i].at - centre)), 0.999f);
    }
  }
  // The upward modifier throws things up as well as out.
  Entity* e = ball("Lifted", {5, 0, 0}, 0.1f);
  // The ball is level with the centre, so a plain blast would push it along x only; any upward
  // speed comes from the last argument.
  e->getComponent<Rigidbody>()->addExplosionForce(1000, centre, 10, 2);
  steps(1);
  const vec3 v = e->getComponent<Rigidbody>()->velocity();
  EXPECT_GT(v.x, 0.0f);
  EXPECT_GT(v.y, 0.0f);
}

TEST_F(PhysicsTest, LayerMatrixFromSettingsKeepsAPairApart) {
  PhysicsSettings s;
  s.layers = {"Default", "Ghost"};
  s.ignoredPairs = {{"Default", "Ghost"}};
  physics.applySettings(s);
  // A layer's number is its place in the settings list, so Default is 0 and Ghost is 1.
  EXPECT_EQ(physics.layerNamed("Ghost"), 1);
  EXPECT_TRUE(physics.getIgnoreLayerCollision(0, 1));
  EXPECT_FALSE(physics.getIgnoreLayerCollision(1, 1));
  ground();
  Entity* solid = ball("Solid", {0, 2, 0}, 0.5f);
  Entity* ghost = ball("Ghost", {3, 2, 0}, 0.5f);
  // Layer 1 is on the ignored pair with the ground's layer 0. The ball keeps its collider and body
  // but falls straight through, and no contact is reported.
  ghost->getComponent<SphereCollider>()->setLayer(1);
  auto* lg = ghost->addComponent<Listener>();
  steps(100);
  EXPECT_NEAR(solid->position().y, 0.5f, 0.05f);
  EXPECT_LT(ghost->position().y, -5.0f);
  EXPECT_TRUE(lg->log.empty());

  // Changed at run time, the matrix applies to pairs that already overlap.
  physics.ignoreLayerCollision(0, 1, false);
  // Starts 0.1 units sunk into the ground, so once the pair may collide it has to be pushed up to
  // 0.5 instead of falling through like the ghost.
  Entity* late = ball("Late", {0, 0.4f, 3}, 0.5f);
  late->getComponent<SphereCollider>()->setLayer(1);
  steps(50);
  EXPECT_NEAR(late->position().y, 0.5f, 0.05f);

  PhysicsSettings bad;
  bad.layers = {"Default"};
  bad.ignoredPairs = {{"Default", "Nowhere"}};
  // An ignored pair that names a layer missing from the list is an error when the settings are
  // applied, not something to skip.
  EXPECT_THROW(physics.applySettings(bad), LoadError);
}

TEST_F(PhysicsTest, RaycastFindsTheNearestHitHonouringMaskAndTriggers) {
  Entity* nearBox = box("Near", {0, 0, 5}, {1, 1, 1});
  Entity* farBox = box("Far", {0, 0, 10}, {2, 2, 2});
  // The layer is a bit position in query masks, so this collider is picked out with 1u << 3.
  farBox->getComponent<BoxCollider>()->setLayer(3);
  Entity* sensor = box("Sensor", {0, 0, 2}, {1, 1, 1});
  sensor->getComponent<BoxCollider>()->setIsTrigger(true);

  RaycastHit hit;
  // The direction has length 2 on purpose: the distance still comes out as 4.5, the near box's
  // front face, so it is measured in world units and not in multiples of the vector given.
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 2}, hit, kInfiniteDistance, kAllLayers, QueryTriggers::Ignore));
  EXPECT_EQ(hit.entity(), nearBox);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  // Static colliders have no body to report.
  EXPECT_EQ(hit.rigidbody, nullptr);

  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.entity(), sensor);  // triggers count unless told otherwise
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1u << 3));
  EXPECT_EQ(hit.entity(), farBox);
  EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
  // The nearest solid face is at 4.5, just out of reach of a ray of length 4.
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 4.0f, kAllLayers, QueryTriggers::Ignore));
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, -1}, hit));

  const auto all = Physics::raycastAll({0, 0, 0}, {0, 0, 1});
  ASSERT_EQ(all.size(), 3u);
  // Sorted by distance: the sensor was created last but its face at 1.5 comes first.
  EXPECT_EQ(all[0].entity(), sensor);
  EXPECT_EQ(all[1].entity(), nearBox);
  EXPECT_EQ(all[2].entity(), farBox);

  ASSERT_TRUE(Physics::sphereCast({0.9f, 0, 0}, 0.5f, {0, 0, 1}, hit, 100, kAllLayers, QueryTriggers::Ignore));
  EXPECT_EQ(hit.entity(), nearBox);  // the ray alone would pass beside it
  // The sphere's centre passes 0.4 to the side of the box's edge. With radius 0.5 it touches when
  // sqrt(0.25 - 0.16) = 0.3 short of the front face, so at 4.5 - 0.3 = 4.2.
  EXPECT_NEAR(hit.distance, 4.2f, 0.05f);  // the sphere meets the box's edge

  // Colliders follow their entity at once, and leave with it.
  nearBox->setPosition({0, 0, 7});
  // No step has been run since the move, so the query itself must see the new place: front face at
  // 7 - 0.5 = 6.5.
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 100, kAllLayers, QueryTriggers::Ignore));
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
  nearBox->setActive(false);
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 100, kAllLayers, QueryTriggers::Ignore));
  EXPECT_EQ(hit.entity(), farBox);
}

TEST_F(PhysicsTest, OverlapSphereFindsCollidersInsideInTheOrderTheyCameIn) {
  box("A", {2, 0, 0}, {1, 1, 1});
  Entity* far = box("FarAway", {6, 0, 0}, {1, 1, 1});
  Entity* b = ball("B", {0, 0, -2.9f}, 0.5f);  // its surface just inside
  b->getComponent<Rigidbody>()->setUseGravity(false);
  Entity* c = box("C", {0, 1, 0}, {1, 1, 1});
  c->getComponent<BoxCollider>()->setIsTrigger(true);
  Entity* d = box("D", {-1, 0, 0}, {1, 1, 1});
  d->getComponent<BoxCollider>()->setLayer(5);

  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* x : cs) out.push_back(x->entity().name);
    return out;
  };
  // Order of creation, not distance: A is 1.5 away and comes before C and D at 0.5. FarAway starts
  // at 5.5 and is left out.
  EXPECT_EQ(names(Physics::overlapSphere({0, 0, 0}, 2.5f)), (std::vector<std::string>{"A", "B", "C", "D"}));
  // The mask removes D on layer 5, and ignoring triggers removes C.
  EXPECT_EQ(names(Physics::overlapSphere({0, 0, 0}, 2.5f, ~(1u << 5), QueryTriggers::Ignore)),
            (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(Physics::overlapSphere({0, 0, 20}, 1).empty());
  // Moving a static collider moves it for queries at once.
  far->setPosition({0, -1.5f, 0});
  // FarAway now comes within 1.0 of the origin and takes its place by creation order, ahead of C
  // and D. A at 1.5 and B at 2.4 are outside the smaller radius.
  EXPECT_EQ(names(Physics::overlapSphere({0, 0, 0}, 1.2f)), (std::vector<std::string>{"FarAway", "C", "D"}));
  // The caller-kept form: same answer, the list's old contents replaced, its buffer kept.
  std::vector<Collider*> kept;
  Physics::overlapSphere(kept, {0, 0, 0}, 2.5f);
  EXPECT_EQ(names(kept), (std::vector<std::string>{"A", "FarAway", "B", "C", "D"}));
  // Five results are held now and the next query returns three, so the list has room and must not
  // allocate again.
  const Collider* const* buffer = kept.data();
  Physics::overlapSphere(kept, {0, 0, 0}, 1.2f);
  EXPECT_EQ(names(kept), (std::vector<std::string>{"FarAway", "C", "D"}));
  EXPECT_EQ(kept.data(), buffer);
  Physics::overlapSphere(kept, {0, 0, 20}, 1);
  EXPECT_TRUE(kept.empty());
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsEntityAndPushesDynamicOnes) {
  physics.setGravity(vec3(0));
  Entity* pusher = box("Pusher", {-3, 0, 0}, {1, 1, 1});
  auto* kin = pusher->addComponent<Rigidbody>();
  kin->setIsKinematic(true);
  auto* lp = pusher->addComponent<Listener>();
  Entity* crate = ball("Crate", {0, 0, 0}, 0.5f);
  for (int i = 0; i < 50; ++i) {
    // Placed by hand before each step. The body's speed has to be derived from this movement, 0.1
    // / 0.02 = 5, because no velocity is ever set.
    pusher->setPosition(pusher->position() + vec3(0.1f, 0, 0));  // 5 units/s
    steps(1);
  }
  EXPECT_NEAR(pusher->position().x, 2.0f, 1e-4f);  // not moved by the simulation
  // The pusher's front face ends at x = 2.5, so a crate that was really pushed must have its
  // centre beyond that.
  EXPECT_GT(crate->position().x, 2.5f);
  EXPECT_EQ(lp->count("enter:Crate"), 1);
  EXPECT_NEAR(lp->enterSpeeds[0], 5.0f, 0.3f);
}

// Static colliders and triggers keep their bounds from where they were last placed: moved from
// outside after they joined the world, they must be met at the new place, not the old one.
TEST_F(PhysicsTest, StaticColliderAndTriggerMovedAfterJoiningAreMetWhereTheyNowAre) {
  Entity* floor = box("Floor", {0, -0.5f, 0}, {4, 1, 4});
  Entity* zone = box("Zone", {0, 0, 20}, {2, 2, 2});
  zone->getComponent<BoxCollider>()->setIsTrigger(true);
  auto* lz = zone->addComponent<Listener>();
  // Lets the floor and zone take part in the simulation at their first places before they are
  // moved.
  steps(5);
  floor->setPosition({10, -0.5f, 0});
  zone->setPosition({-10, 0, 0});
  Entity* landed = ball("Landed", {10, 2, 0}, 0.25f);
  Entity* fell = ball("Fell", {0, 2, 0}, 0.25f);
  Entity* floating = ball("Floating", {-10, 0, 0}, 0.25f);
  floating->getComponent<Rigidbody>()->setUseGravity(false);
  steps(60);
  EXPECT_NEAR(landed->position().y, 0.25f, 0.03f);
  // Dropped over the floor's old place, where it must now find nothing.
  EXPECT_LT(fell->position().y, -1.0f);
  EXPECT_EQ(lz->count("tenter:Floating"), 1);
}

TEST_F(PhysicsTest, ScenesDeclarePhysicsComponentsWithTheirFields) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "iw_physics_scene";
  fs::create_directories(dir / "scenes");
  fs::create_directories(dir / "data");
  std::ofstream(dir / "scenes" / "Dock.json") << R"({"entities": [
    {"name": "Quay", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20],
       "material": {"friction": 0.9, "bounciness": 0}}]},
    {"name": "Boat", "position": [0, 2, 0], "components": [
       {"type": "Rigidbody", "mass": 250, "drag": 0.5, "angularDrag": 1, "useGravity": true, "isKinematic": false},
       {"type": "CapsuleCollider", "radius": 0.5, "height": 3, "direction": "Z", "layer": 2}],
     "children": [{"name": "Pickup", "position": [0, 3, 0], "components": [{"type": "SphereCollider", "radius": 1, "isTrigger": true}]}]}
  ]})";
  // Has to exist before the PhysicsSystem below is built, since its constructor reads gravity,
  // layers and ignored pairs from here. Water becomes layer 1 and Boats layer 2.
  std::ofstream(dir / "data" / "Physics.json") << R"({"gravity": [0, -20, 0], "layers": ["Default", "Water", "Boats"],
    "ignoredPairs": [["Water", "Boats"]]})";
  World w(dir.string());
  PhysicsSystem p(w);
  w.addSystem(p, SystemPhase::Physics);
  EXPECT_EQ(p.gravity(), vec3(0, -20, 0));
  EXPECT_TRUE(p.getIgnoreLayerCollision(1, 2));
  w.loadSceneNow("Dock");
  Entity* boat = w.find("Boat");
  ASSERT_NE(boat, nullptr);
  auto* rb = boat->getComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->mass(), 250.0f);
  EXPECT_EQ(boat->getComponent<CapsuleCollider>()->direction(), CapsuleCollider::Axis::Z);
  EXPECT_EQ(boat->getComponent<CapsuleCollider>()->layer(), 2);
  for (int i = 0; i < 150; ++i) w.step(kStep);
  // Shows that the direction field is honoured: lying along z the centre rests at the radius, 0.5,
  // while an upright capsule of height 3 would rest at 1.5.
  EXPECT_NEAR(boat->position().y, 0.5f, 0.05f);  // the capsule lies along z on the quay
  // The child has no Rigidbody of its own, so its collider belongs to the boat's.
  EXPECT_EQ(w.find("Boat/Pickup")->getComponent<SphereCollider>()->attachedRigidbody(), rb);

  std::ofstream(dir / "data" / "Physics.json") << R"({"gravity": "down"})";
  World broken(dir.string());
  // A value of the wrong type makes construction fail with LoadError instead of falling back to a
  // default gravity.
  EXPECT_THROW(PhysicsSystem bp(broken), LoadError);
  fs::remove_all(dir);
}

TEST(PoseHistoryTest, AlphaRunsFromThePreviousStepToTheLatest) {
  // Previous pose first, then the latest: a move from the origin to (2, 0, 4) with a quarter turn.
  // Halfway must give (1, 0, 2) and 45 degrees.
  const PoseHistory h{{0, 0, 0}, angleAxis(0, kUp), {2, 0, 4}, angleAxis(90, kUp), 0};
  struct Case {
    float alpha;
    vec3 position;
    float yawDeg;
  };
  for (const Case& c : {Case{0, {0, 0, 0}, 0}, Case{0.5f, {1, 0, 2}, 45}, Case{1, {2, 0, 4}, 90}}) {
    SCOPED_TRACE(c.alpha);
    EXPECT_LT(glm::distance(h.positionAt(c.alpha), c.position), 1e-5f);
    EXPECT_NEAR(glm::degrees(glm::angle(h.rotationAt(c.alpha))), c.yawDeg, 1e-2f);
  }
}

// Frames of 0.05 s take two or three 0.02 s steps in turn; the drawn pose must still move the
// same distance every frame, carry what sits on the body, and jump with a teleport at once.
TEST_F(PhysicsTest, DrawnPoseMovesEvenlyBetweenStepsAndTeleportsDoNotSmear) {
  physics.setGravity(vec3(0));
  Entity* boat = ball("Boat", {0, 0, 0}, 0.5f);
  auto* rb = boat->getComponent<Rigidbody>();
  // Without this, damping would slow the spin and the yaw gained per frame would not stay
  // constant.
  rb->setAngularDrag(0);
  rb->setVelocity({10, 0, 0});
  rb->setAngularVelocity({0, 1, 0});
  Entity* mast = world.createEntity("Mast", boat);
  mast->setLocalPosition({0, 0, 2});
  // With no step taken there is no earlier pose to blend from.
  EXPECT_EQ(boat->renderPosition(), boat->position()) << "drawn where it is before any step";

  std::vector<float> drawn, truth, yaw;
  for (int i = 0; i < 20; ++i) {
    world.step(0.05f);
    drawn.push_back(boat->renderPosition().x);
    truth.push_back(boat->position().x);
    // The angle only grows here: 20 frames of 0.05 s at 1 rad/s make about 1 rad, far from the
    // half turn where it would start to fold back.
    yaw.push_back(glm::angle(boat->renderRotation()));
    // The mast rides the drawn boat, in the drawn turn.
    const vec3 mastWant = boat->renderPosition() + boat->renderRotation() * vec3(0, 0, 2);
    ASSERT_LT(glm::distance(mast->renderPosition(), mastWant), 1e-4f) << "frame " << i;
    ASSERT_LT(glm::distance(vec3(mast->renderLocalToWorld()[3]), mastWant), 1e-4f) << "frame " << i;
    // Never ahead of the simulation, at most one step behind it.
    ASSERT_GE(truth.back() - drawn.back(), -1e-4f);
    // One step at 10 units/s is 0.2 units, the furthest the drawn pose may lag.
    ASSERT_LE(truth.back() - drawn.back(), 10 * 0.02f + 1e-4f);
  }
  bool trueJumps = false;
  for (size_t i = 2; i < drawn.size(); ++i) {
    // 10 units/s over a 0.05 s frame is 0.5 units, however many steps the frame took.
    EXPECT_NEAR(drawn[i] - drawn[i - 1], 0.5f, 2e-3f) << "frame " << i;
    EXPECT_NEAR(yaw[i] - yaw[i - 1], 0.05f, 1e-3f) << "frame " << i;
    // Two steps move the body 0.4 and three move it 0.6, each 0.1 away from the even 0.5. If no
    // frame differed, the evenness checks above would prove nothing about blending.
    trueJumps = trueJumps || std::abs((truth[i] - truth[i - 1]) - 0.5f) > 0.05f;
  }
  EXPECT_TRUE(trueJumps) << "the fixture must really mix two- and three-step frames";

  // A teleport between steps is drawn where it lands, and the next steps start from there.
  boat->setPosition({100, 0, 0});
  // Exact equality: blending from the old place, around x = 10, would draw the boat somewhere in
  // between.
  EXPECT_EQ(boat->renderPosition(), vec3(100, 0, 0));
  EXPECT_LT(glm::distance(mast->renderPosition(), boat->position() + boat->rotation() * vec3(0, 0, 2)), 1e-4f);
  world.step(0.05f);
  // The lower bound fails if the pose before the teleport is still used as the start of the blend;
  // the upper one keeps the drawing behind the simulation.
  EXPECT_GE(boat->renderPosition().x, 100.0f);
  EXPECT_LE(boat->renderPosition().x, boat->position().x);

  // A kinematic body goes where it is put and is drawn there; so is a body taken out of play.
  rb->setIsKinematic(true);
  world.step(0.05f);
  boat->setPosition({0, 5, 0});
  world.step(0.05f);
  EXPECT_EQ(boat->renderPosition(), boat->position());
  rb->setIsKinematic(false);
  world.step(0.05f);
  rb->setEnabled(false);
  // A disabled body keeps no pose history, and drawing then falls back to the entity's own
  // position.
  EXPECT_EQ(boat->poseHistory(), nullptr);
  EXPECT_EQ(boat->renderPosition(), boat->position());
}

TEST_F(PhysicsTest, SameSequenceGivesTheSameResult) {
  // Builds everything anew, including world and physics, so nothing can carry over from the first
  // run to the second.
  auto run = [] {
    World w(std::string(IW_TEST_DIR) + "/fixtures/assets");
    PhysicsSystem p(w, PhysicsSettings{});
    w.addSystem(p, SystemPhase::Physics);
    Entity* g = w.createEntity("Ground");
    g->addComponent<BoxCollider>()->setSize({40, 1, 40});
    std::vector<Entity*> bs;
    for (int i = 0; i < 8; ++i) {
      Entity* e = w.createEntity("B");
      // Offsets and tilts differ from box to box, so the pile tumbles and has many contacts at
      // once, where a change in processing order would soon alter the result.
      e->setPosition({0.3f * float(i % 3), 2.0f + 1.1f * float(i), 0.2f * float(i % 2)});
      e->setEulerAngles({float(i) * 10, float(i) * 20, 0});
      e->addComponent<BoxCollider>();
      e->addComponent<Rigidbody>();
      bs.push_back(e);
    }
    for (int i = 0; i < 200; ++i) w.step(kStep);
    std::vector<float> out;
    for (Entity* e : bs) {
      const vec3 q = e->position();
      out.insert(out.end(), {q.x, q.y, q.z});
    }
    return out;
  };
  // Compares floats exactly, without a tolerance: the smallest difference in any coordinate of the
  // eight boxes after 200 steps fails the test.
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace iw
