#include <gtest/gtest.h>

#include <cmath>

#include "HudFixture.h"
#include "game/hud/AmbientEffects.h"
#include "game/hud/Animate_Crowd.h"
#include "game/hud/LookAtCamera.h"
#include "game/hud/MiniMapBehavior.h"
#include "platform/core/Random.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"

using namespace iw;

namespace {

class Presentation : public test::HudWorld {
 protected:
  // Gives the entity a drawable quad with the named material. Tests read the animated values back
  // through material(), which is a separate copy for each renderer, as the crowd test checks.
  MeshRenderer* renderer(Entity* e) {
    auto* r = e->addComponent<MeshRenderer>();
    r->meshName = "quad";
    r->materialName = "unlit";
    return r;
  }
  // The tolerance applies to each axis on its own, not to the distance between the points.
  static void expectVec(vec3 a, vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
  }
};

// ---------------------------------------------------------------- billboards

TEST_F(Presentation, BillboardsFaceTheCameraAndBarsPointAway) {
  Camera* cam = mainCamera({0, 2, 0});
  Entity* sign = world.createEntity("Sign");
  sign->setPosition({10, 2, 10});
  sign->addComponent<LookAtCamera>();
  Entity* bar = world.createEntity("Bar");
  // On the camera's axis, the direction from camera to bar equals the camera's forward, so this
  // bar alone could not tell facing away from copying the camera's rotation. The side bar, off the
  // axis, can: its expected direction is (-6, 3, 3) normalized.
  bar->setPosition({0, 2, 10});  // straight ahead of the camera
  bar->addComponent<BarLookAtCamera>();
  Entity* side = world.createEntity("SideBar");
  side->setPosition({-6, 5, 3});
  side->addComponent<BarLookAtCamera>();
  frame();
  expectVec(sign->forward(), glm::normalize(vec3(-10, 0, -10)));
  expectVec(bar->forward(), cam->entity().forward());
  expectVec(side->forward(), glm::normalize(side->position() - cam->entity().position()));
  // Facing keeps turning while the game is paused.
  world.setTimeScale(0);
  // The camera is now 10 units along +x from the sign at the same height and depth, which makes
  // the expected forward exactly (1, 0, 0).
  cam->entity().setPosition({20, 2, 10});
  frame();
  expectVec(sign->forward(), vec3(1, 0, 0));
}

// ---------------------------------------------------------------- crowd

TEST_F(Presentation, FlipBookFrameTable) {
  // Two columns of width 0.5 and four rows of height 0.25: x is (s % 2) * 0.5 and y is (s / 2) *
  // 0.25 with whole-number division. Step 5 gives column 1, row 2, so (0.5, 0.5).
  const vec2 table[8] = {{0, 0}, {0.5f, 0}, {0, 0.25f}, {0.5f, 0.25f}, {0, 0.5f}, {0.5f, 0.5f}, {0, 0.75f}, {0.5f, 0.75f}};
  for (int s = 0; s < 8; ++s) EXPECT_EQ(Animate_Crowd::frameOffset(s), table[s]) << s;
}

TEST_F(Presentation, CrowdCyclesEveryPointEightSecondsFromIndependentStarts) {
  // A fixed seed makes the two random start delays repeatable, so the check that they differ gives
  // the same result on each run.
  Random::seed(7);
  Entity* a = world.createEntity("SpectatorA");
  Entity* b = world.createEntity("SpectatorB");
  MeshRenderer* ra = renderer(a);
  MeshRenderer* rb = renderer(b);
  auto* ca = a->addComponent<Animate_Crowd>();
  auto* cb = b->addComponent<Animate_Crowd>();
  frame(1, 0.01f);
  for (auto* c : {ca, cb}) {
    EXPECT_GE(c->StartDelay, 0.1f);
    EXPECT_LE(c->StartDelay, 0.75f);
  }
  EXPECT_NE(ca->StartDelay, cb->StartDelay);
  // Each spectator animates its own copy of the material.
  EXPECT_NE(ra->material(), rb->material());

  // Count frames of A over time: the first at its start delay, then one every 0.1 s.
  const float t0 = world.time().time;
  int changes = 0;
  int lastStep = ca->step;
  float firstAt = -1;
  // Up to just before the ninth frame would be due.
  while (world.time().time + 0.01f < t0 + ca->StartDelay + 0.8f - 0.004f) {
    frame(1, 0.01f);
    if (ca->step != lastStep) {
      if (changes == 0) firstAt = world.time().time - t0;
      ++changes;
      lastStep = ca->step;
    }
  }
  EXPECT_NEAR(firstAt, ca->StartDelay, 0.015f);
  EXPECT_EQ(changes, 8);  // frames 0..7 shown, one full cycle in 0.8 s
  // The step is the frame to show next, not the one on screen: after eight changes it has wrapped
  // to 0 while the material still holds the offset of frame 7.
  EXPECT_EQ(ca->step, 0);
  EXPECT_EQ(ra->material()->getTextureOffset("_MainTex"), vec2(0.5f, 0.75f));

  // Paused: the flip-book halts.
  world.setTimeScale(0);
  const int held = ca->step;
  frame(50, 0.01f);
  EXPECT_EQ(ca->step, held);
}

// ---------------------------------------------------------------- minimap

class MiniMap : public Presentation {
 protected:
  MiniMap() {
    rig = world.createEntity("MiniMapRig");
    rig->setPosition({0, 80, 0});
    mmb = rig->addComponent<MiniMapBehavior>();
    mmb->FollowTargetPosition = true;
    mmb->FollowTargetRotation = true;
    Entity* camE = world.createEntity("MiniMapCamera", rig);
    camE->setLocalEulerAngles({0, 0, 90});
    miniCam = camE->addComponent<Camera>();
    miniCam->orthographic = true;
    miniCam->orthographicSize = 200;  // as the level's rig: everything here lies on the map
    miniCam->setAspect(1);            // its picture is square
    player = world.createEntity("Player");
    player->tag = "Player";
    item(player, true);
  }
  MiniMapItem* item(Entity* e, bool isPlayer) {
    auto* it = e->addComponent<MiniMapItem>();
    it->IsPlayer = isPlayer;
    it->FollowThisTranform = true;
    it->FollowPosition = true;
    it->FollowRotation = true;
    it->RepresentativeTemplate.name = isPlayer ? "MiniMapMarkerPlayer" : "MiniMapMarkerEnemy";
    it->RepresentativeTemplate.tmpl = world.loadTemplate(it->RepresentativeTemplate.name);
    return it;
  }
  Entity* rig = nullptr;
  Entity* player = nullptr;
  MiniMapBehavior* mmb = nullptr;
  Camera* miniCam = nullptr;
};

// One frame is enough for the item to set the rig's target and to create its marker.
TEST_F(MiniMap, PlayerItemHandsItsVehicleToTheRig) {
  frame();
  EXPECT_EQ(MiniMapBehavior::instance, mmb);
  EXPECT_EQ(mmb->Target.get(), player);
  Entity* marker = player->getComponent<MiniMapItem>()->RepresentativeInst.get();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->parent(), nullptr);  // a free entity, not a child of the boat
}

// The rig takes x and z from the player but keeps its own y, so the player heights 3, -2 and 12
// must leave it at 80. Yaw 30 should give the rig Euler angles (90, 120, 0).
TEST_F(MiniMap, RigKeepsItsHeightAndTurnsWithTheHeading) {
  struct Case {
    vec3 pos;
    float yaw;
  } cases[] = {{{10, 3, -5}, 0}, {{-40, -2, 70}, 30}, {{5, 12, 5}, 270}};
  for (auto& c : cases) {
    player->setPosition(c.pos);
    player->setEulerAngles({0, c.yaw, 0});
    frame();
    expectVec(rig->position(), vec3(c.pos.x, 80, c.pos.z));
    const quat want = quatFromEuler(vec3(90, c.yaw + 90, 0));
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(rig->rotation(), want)), 1, 1e-5f) << c.yaw;
    expectVec(rig->forward(), vec3(0, -1, 0));  // straight down
  }
  // Heading +z: the rig's rotation reads (90, 90, 0).
  player->setEulerAngles({0, 0, 0});
  frame();
  expectVec(rig->eulerAngles(), vec3(90, 90, 0), 1e-3f);
  // The camera under the rig turns the picture so the heading points up the minimap.
  expectVec(miniCam->entity().up(), player->forward());
}

// Unlike the rig, a marker copies the target's height as well, which is why the enemy also moves
// in y.
TEST_F(MiniMap, MarkersFollowTheirTargetsAndGoWithThem) {
  Entity* enemy = world.createEntity("Enemy");
  enemy->setPosition({30, 0, 30});
  item(enemy, false);
  frame();
  Entity* marker = enemy->getComponent<MiniMapItem>()->RepresentativeInst.get();
  ASSERT_NE(marker, nullptr);
  enemy->setPosition({31, 1, 40});
  enemy->setEulerAngles({0, 45, 0});
  frame();
  expectVec(marker->position(), enemy->position());
  EXPECT_NEAR(std::abs(glm::dot(marker->rotation(), enemy->rotation())), 1, 1e-5f);
  // The rig still follows the player, not the enemy.
  EXPECT_EQ(mmb->Target.get(), player);

  // The Ref tests false once its entity is gone, where the raw marker pointer would dangle. The
  // marker has two frames to disappear after its enemy.
  Ref<Entity> gone = marker;
  world.destroy(enemy);
  frame();
  frame();
  EXPECT_FALSE(gone);
}

TEST_F(MiniMap, DisablingRemovesTheMarkerAndReEnablingMakesNoNewOne) {
  frame();
  auto* it = player->getComponent<MiniMapItem>();
  // This copy keeps track of the old marker separately from the item's own field, which is checked
  // after the item is enabled again.
  Ref<Entity> marker = it->RepresentativeInst;
  it->setEnabled(false);
  frame();
  EXPECT_FALSE(marker);
  it->setEnabled(true);
  frame();
  EXPECT_FALSE(it->RepresentativeInst);
}

TEST_F(MiniMap, MarkersAreSeenOnlyByTheMinimapCamera) {
  mainCamera({0, 5, -20});
  std::vector<std::pair<Camera*, bool>> seen;
  // Visibility is sampled after each camera has drawn, because the same renderer is switched per
  // camera and its state after the whole frame would not show that. One frame with two cameras
  // must give two samples.
  RenderHook h = render->addPostRender([&](Camera& c) {
    Entity* m = player->getComponent<MiniMapItem>()->RepresentativeInst.get();
    seen.push_back({&c, m->getComponentInChildren<MeshRenderer>()->visible});
  });
  frame();
  ASSERT_EQ(seen.size(), 2u);
  for (auto& [c, visible] : seen) EXPECT_EQ(visible, c == miniCam);
}

// In a scene without a minimap camera (the free mode) no camera may show the markers: they would
// hang in the sky of the main view.
TEST_F(Presentation, WithoutAMinimapNoCameraSeesMapMarkers) {
  mainCamera({0, 5, -20});
  Entity* boat = world.createEntity("Boat");
  auto* it = boat->addComponent<MiniMapItem>();
  it->FollowThisTranform = true;
  it->RepresentativeTemplate.name = "MiniMapMarkerEnemy";
  it->RepresentativeTemplate.tmpl = world.loadTemplate("MiniMapMarkerEnemy");
  int drawnFor = 0;
  RenderHook h = render->addPostRender([&](Camera&) {
    std::vector<MeshRenderer*> rs;
    it->RepresentativeInst->getComponentsInChildren<MeshRenderer>(rs, true);
    ASSERT_FALSE(rs.empty());
    for (MeshRenderer* r : rs) EXPECT_FALSE(r->visible);
    ++drawnFor;
  });
  frame();
  EXPECT_EQ(drawnFor, 1);
}

TEST_F(MiniMap, MarkersKeepTheirHeadingOnlyAndEnemiesWaitOnTheEdge) {
  Entity* enemy = world.createEntity("Enemy");
  item(enemy, false);
  // Rolled and pitched hulls: the markers keep only the heading, so the map shape stays whole.
  player->setEulerAngles({25, 40, 70});
  enemy->setEulerAngles({-30, 200, 45});
  frame();
  Entity* pm = player->getComponent<MiniMapItem>()->RepresentativeInst.get();
  Entity* em = enemy->getComponent<MiniMapItem>()->RepresentativeInst.get();
  expectVec(pm->up(), kUp);
  expectVec(em->up(), kUp);
  EXPECT_NEAR(pm->eulerAngles().y, player->eulerAngles().y, 1e-3f);

  // Inside the map an enemy's marker is where the enemy is; far out, it waits on the edge in
  // the enemy's direction. The player's own marker is never moved.
  struct Case {
    vec3 pos;
    bool pinned;
  } cases[] = {{{100, 0, 50}, false}, {{900, 0, 0}, true}, {{-400, 2, -700}, true}};
  for (auto& c : cases) {
    enemy->setPosition(c.pos);
    frame();
    const vec3 m = em->position(), p = player->position();
    EXPECT_FLOAT_EQ(m.y, c.pos.y) << "the marker keeps its height";
    if (!c.pinned) {
      expectVec(m, c.pos);
      continue;
    }
    const vec2 want = glm::normalize(vec2(c.pos.x - p.x, c.pos.z - p.z));
    const vec2 got(m.x - p.x, m.z - p.z);
    EXPECT_NEAR(glm::dot(glm::normalize(got), want), 1.0f, 1e-4f) << "toward the enemy";
    // Along the map's own axes (it turns with the player's heading): on the map, at its edge.
    const vec3 rel = m - p;
    const float x = std::abs(glm::dot(rel, miniCam->entity().right())), y = std::abs(glm::dot(rel, miniCam->entity().up()));
    EXPECT_LE(std::max(x, y), 200.0f) << "on the map";
    EXPECT_NEAR(std::max(x, y), 180.0f, 0.5f) << "at its edge";
  }
}

TEST_F(MiniMap, ARemovedTargetStopsTheRig) {
  frame();
  world.destroy(player);
  frame();
  // If the rig still followed a stale target at the origin, it would be pulled back to (0, 80, 0).
  rig->setPosition({1, 80, 1});
  frame();
  expectVec(rig->position(), vec3(1, 80, 1));
}

// ---------------------------------------------------------------- ambient effects

TEST_F(Presentation, FloaterBobsInItsBandAndSpins) {
  // The expected heights fit 2 + 0.5 * sin(pi * t): 2.5 at 0.5 s, 2 at 1 s and 1.5 at 1.5 s. With
  // 0.02 s frames the peak falls exactly on frame 25, so the tight tolerance on the maximum holds.
  Entity* e = world.createEntity("Crate");
  e->setPosition({3, 2, -4});
  auto* f = e->addComponent<Floater>();
  float lo = 10, hi = -10;
  for (int i = 0; i < 50; ++i) {  // 1 second at the physics rate
    frame(1, 0.02f);
    lo = std::min(lo, e->position().y);
    hi = std::max(hi, e->position().y);
    EXPECT_FLOAT_EQ(e->position().x, 3);
    EXPECT_FLOAT_EQ(e->position().z, -4);
  }
  EXPECT_NEAR(hi, 2.5f, 1e-3f);
  EXPECT_GE(lo, 1.9999f);  // the first half period is the upper half
  EXPECT_NEAR(e->position().y, 2.0f, 1e-4f);  // back at rest after 1 second
  EXPECT_NEAR(e->eulerAngles().y, 15, 1e-2f);  // 15 degrees per second
  frame(25, 0.02f);
  EXPECT_NEAR(e->position().y, 1.5f, 1e-4f);
  EXPECT_EQ(f->restPosition(), vec3(3, 2, -4));
  // Moved by someone else: put back on its band next frame.
  e->setPosition({50, 50, 50});
  frame(1, 0.02f);
  EXPECT_FLOAT_EQ(e->position().x, 3);
}

TEST_F(Presentation, FloaterFollowsThePhysicsClock) {
  // Frames longer than the physics step: the bob reads the latest physics step's time.
  Entity* e = world.createEntity("Buoy");
  // The buoy rests at height 0, so its y is the bob itself. A 0.05 s frame is not a whole number
  // of 0.02 s physics steps, which keeps the two clocks apart; the last check confirms that they
  // differ.
  e->addComponent<Floater>();
  frame(1, 0.05f);
  EXPECT_FLOAT_EQ(e->position().y, Floater::bob(world.time().fixedTime, 0.5f, 1));
  EXPECT_NE(world.time().fixedTime, world.time().time);
}

TEST_F(Presentation, ScrollAndDriftUseScaledTime) {
  Entity* water = world.createEntity("Water");
  MeshRenderer* wr = renderer(water);
  water->addComponent<WaterScroll>();
  Entity* flag = world.createEntity("Flag");
  MeshRenderer* fr = renderer(flag);
  auto* drift = flag->addComponent<Animationtexture>();
  frame(20, 0.1f);  // 2 seconds
  // The drift runs at -0.5 per second and is not wrapped into 0..1: -1 after 2 s, -5 after 10 s.
  EXPECT_NEAR(drift->offset().x, -1, 1e-4f);
  EXPECT_NEAR(fr->material()->getTextureOffset("_MainTex").x, -1, 1e-4f);
  frame(80, 0.1f);  // 10 seconds
  EXPECT_NEAR(world.time().time, 10, 1e-4f);
  const vec2 o1 = wr->material()->getTextureOffset("_MainTex");
  const vec2 o2 = wr->material()->getTextureOffset("_SpecTex");
  EXPECT_NEAR(o1.x, -0.7f, 1e-4f);
  EXPECT_NEAR(o2.x, -0.7f, 1e-4f);
  EXPECT_EQ(o1.y, 0);
  // Paused: neither moves, though unscaled time runs on.
  world.setTimeScale(0);
  frame(10, 0.1f);
  EXPECT_NEAR(wr->material()->getTextureOffset("_MainTex").x, -0.7f, 1e-4f);
  EXPECT_NEAR(drift->offset().x, -5, 1e-3f);
  // A disabled renderer keeps its offset while the drift accumulates.
  world.setTimeScale(1);
  fr->setEnabled(false);
  frame(10, 0.1f);
  EXPECT_NEAR(drift->offset().x, -5.5f, 1e-3f);
  EXPECT_NEAR(fr->material()->getTextureOffset("_MainTex").x, -5, 1e-3f);
}

TEST_F(Presentation, FireballChannelsRangeClipAndLifetime) {
  // At t = 0 the weights stand 0.25 : 0.683 : -0.183 before dividing by their sum, 0.75.
  const vec3 c0 = GraphicExplosion::channelFactor(0, 1.5f);
  // The three weights match 0.25 + 0.5 * sin at 0, 120 and 240 degrees. The sines cancel, so the
  // sum stays 0.75 and the divided factors add up to 1, even though one of them can be negative.
  EXPECT_NEAR(c0.x, 0.25f / 0.75f, 1e-4f);
  EXPECT_NEAR(c0.y, 0.6830127f / 0.75f, 1e-4f);
  EXPECT_NEAR(c0.z, -0.1830127f / 0.75f, 1e-4f);
  const vec3 c3 = GraphicExplosion::channelFactor(4.5f, 1.5f);  // three whole periods
  expectVec(c3, c0, 1e-4f);
  for (float t : {0.3f, 1.1f, 7.7f}) {
    const vec3 c = GraphicExplosion::channelFactor(t, 1.5f);
    EXPECT_NEAR(c.x + c.y + c.z, 1, 1e-5f);
  }

  Entity* e = world.createEntity("Fireball");
  MeshRenderer* r = renderer(e);
  auto* g = e->addComponent<GraphicExplosion>();
  g->loopduration = 1.5f;
  frame(50, 0.02f);  // 1 second
  Material* m = r->material();
  EXPECT_NEAR(m->getVector("_Range").x, 2, 1e-4f);
  EXPECT_NEAR(m->getFloat("_ClipRange"), 0, 1e-4f);
  const vec3 now = GraphicExplosion::channelFactor(world.time().time, 1.5f);
  expectVec(vec3(m->getVector("_ChannelFactor")), now, 1e-5f);
  EXPECT_EQ(m->getVector("_ChannelFactor").w, 0);
  // After the lifetime ends, e, r and m must not be used, so the Ref is what gets tested. The
  // frames so far add up to 6.98 s after the next call and 7.04 s after the last.
  Ref<Entity> fb = e;
  frame(299, 0.02f);  // 6.98 s after its first frame
  EXPECT_TRUE(fb);
  frame(3, 0.02f);
  EXPECT_FALSE(fb);  // lives 7 seconds
}

TEST_F(Presentation, FireballWithoutAPeriodStaysFinite) {
  Entity* e = world.createEntity("Fireball");
  MeshRenderer* r = renderer(e);
  // Dividing the time by a period of 0 would give infinity, and its sine is NaN, which would
  // spread to the channel weights sent to the material.
  e->addComponent<GraphicExplosion>();  // loopduration 0: a set-up slip
  frame(3);
  const vec4 c = r->material()->getVector("_ChannelFactor");
  EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z));
}

TEST_F(Presentation, FlashGoesOutAndFlareTumbles) {
  Entity* e = world.createEntity("Flash");
  auto* light = e->addComponent<Light>();
  light->type = LightType::Point;
  auto* lc = e->addComponent<light_control>();
  frame(10, 0.02f);
  EXPECT_FLOAT_EQ(light->range, 15);
  // The light still has its full range at 0.2 s and must be out by 1 s. Another second checks that
  // it does not light up again.
  frame(40, 0.02f);  // 1 second in all
  EXPECT_FLOAT_EQ(light->range, 0);
  EXPECT_LE(lc->remaining(), 0.1f);
  frame(50, 0.02f);
  EXPECT_FLOAT_EQ(light->range, 0);  // spent for good

  Entity* f = world.createEntity("Flare");
  f->addComponent<RotateFlareHolder>();
  frame(1, 0.05f);
  // One 0.05 s frame turns the flare by -3, -1.5 and -0.6 degrees, that is -60, -30 and -12
  // degrees per second about y, x and z. The product order matters: yaw first, then pitch and roll
  // about the axes already turned.
  const quat want = quatFromEuler({0, -3, 0}) * quatFromEuler({-1.5f, 0, 0}) * quatFromEuler({0, 0, -0.6f});
  EXPECT_NEAR(std::abs(glm::dot(f->rotation(), want)), 1, 1e-6f);
}

}  // namespace
