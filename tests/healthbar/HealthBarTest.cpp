/*
 * Exercises the health bar: clamped writes, colour, death with its effect, operations found by
 * name, and size and placement on screen. The fixture steps frames through a headless render
 * system, and vessel() returns a bar that woke with its values and effect template already set.
 * The effect instance is made inactive at that point, shown by death(), and outlives the boat,
 * which goes during the next world step. Screen size and the keep-out boxes are static state
 * shared beyond one test, so the tests that change them set them back at their end.
 */
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/healthbar/HealthBarTypes.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/RenderTypes.h"

using namespace iw;

namespace {

class HealthBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerRenderTypes();
    registerHealthBarTypes();
    world.addSystem(render, SystemPhase::Render);
  }
  World world;
  // Declared after world because it is built from it; members are destroyed in reverse order, so
  // it also goes first.
  RenderSystem render{world};  // headless: hooks run, nothing is drawn

  // A stored death effect: a root with one child, like an explosion with its debris.
  std::shared_ptr<Template> effectTemplate() {
    auto t = std::make_shared<Template>();
    t->name = "Boom";
    Entity* root = world.createInert("Boom", nullptr);
    world.createInert("Debris", root);
    // Only the root is listed; Debris comes along as its child, which is why an instance is
    // expected to have a childCount of 1.
    t->roots.emplace_back(root);
    return t;
  }
  // A vessel with a bar; the bar is set up before it wakes, as a template would.
  HealthBar* vessel(int32_t value, int32_t max, bool withEffect = true) {
    Entity* holder = world.createEntity("Holder");
    // Under an inactive parent the boat is not active in the hierarchy, so adding the bar does not
    // wake it before its fields are set.
    holder->setActive(false);
    Entity* e = world.createEntity("Boat", holder);
    // Away from the origin and turned, so an effect left at a default position or rotation would
    // fail the death test.
    e->setPosition({10, 1, -4});
    e->setEulerAngles({0, 90, 0});
    world.createEntity("Hull", e);
    auto* bar = e->addComponent<HealthBar>();
    bar->value = value;
    bar->maxValue = max;
    if (withEffect) bar->deathEffect = TemplateRef{effectTemplate(), "Boom"};
    // The boat must leave the holder before the holder is destroyed, or it would go with it.
    e->setParent(nullptr, true);
    world.destroyImmediate(holder);
    e->setActive(true);
    return bar;
  }
};

TEST_F(HealthBarTest, StartsFullAtOneHundredByDefault) {
  Entity* e = world.createEntity("Boat");
  auto* bar = e->addComponent<HealthBar>();
  EXPECT_EQ(bar->GetValue(), 100);
  EXPECT_EQ(bar->maxValue, 100);
  EXPECT_EQ(bar->valueText(), "100");
}

TEST_F(HealthBarTest, WritesAreClampedAndRefreshAtOnce) {
  struct Case { int32_t max, write, expect; };
  // The 250 rows show that the limit is the bar's own maximum, not 100, and the INT32 rows that
  // clamping holds at both ends of the type.
  const Case cases[] = {{100, 50, 50}, {100, -30, 0}, {100, 0, 0}, {100, 110, 100}, {250, 240, 240}, {250, 251, 250},
                        {100, INT32_MIN, 0}, {100, INT32_MAX, 100}};
  for (const Case& c : cases) {
    HealthBar* bar = vessel(c.max, c.max, false);
    const int before = bar->refreshCount();
    bar->SetValue(c.write);
    EXPECT_EQ(bar->GetValue(), c.expect) << "max " << c.max << " write " << c.write;
    // One write gives one refresh even when the value stays put, as when 251 is clamped to the 250
    // the bar already had.
    EXPECT_EQ(bar->refreshCount(), before + 1);
    EXPECT_EQ(bar->valueText(), std::to_string(c.expect));
    EXPECT_EQ(bar->fillColor(), HealthBar::colorFor(float(c.expect) / float(c.max)));
  }
}

TEST_F(HealthBarTest, RepairAboveMaximumStopsAtMaximum) {
  HealthBar* bar = vessel(90, 100);
  bar->SetValue(bar->GetValue() + 20);
  EXPECT_EQ(bar->GetValue(), 100);
}

TEST_F(HealthBarTest, ColourRunsFromGreenThroughYellowToRed) {
  // Compares channels instead of exact shades: at half, red above 0.9 together with green above
  // 0.7 reads as yellow.
  const Color full = HealthBar::colorFor(1), half = HealthBar::colorFor(0.5f), none = HealthBar::colorFor(0);
  EXPECT_GT(full.g, full.r);
  EXPECT_GT(half.r, 0.9f);
  EXPECT_GT(half.g, 0.7f);
  EXPECT_GT(none.r, none.g * 3);
}

TEST_F(HealthBarTest, DeathEffectIsPreparedInactiveOutsideTheVessel) {
  HealthBar* bar = vessel(100, 100);
  Entity* fx = bar->deathEffectInstance();
  ASSERT_NE(fx, nullptr);
  EXPECT_FALSE(fx->activeSelf());
  EXPECT_EQ(fx->parent(), nullptr);
  // A child of the boat would be destroyed with it, before the effect could be seen.
  EXPECT_FALSE(fx->isChildOf(&bar->entity()));
  EXPECT_EQ(fx->childCount(), 1u);
}

TEST_F(HealthBarTest, DeathShowsTheEffectAboveAndRemovesTheVesselAtEndOfFrame) {
  HealthBar* bar = vessel(10, 100);
  Entity* boat = &bar->entity();
  // A Ref tests false once its entity is gone, so it can be asked after the step, when the plain
  // boat pointer no longer can.
  Ref<Entity> boatRef(boat), hullRef(boat->child(0));
  Entity* fx = bar->deathEffectInstance();
  const vec3 pos = boat->position();
  const quat rot = boat->rotation();

  bar->death();
  EXPECT_TRUE(fx->activeInHierarchy());
  EXPECT_NEAR(glm::length(fx->position() - (pos + vec3(0, 3, 0))), 0.0f, 1e-4f);
  // A quaternion and its negative are the same rotation, so the absolute dot product is compared
  // with 1.
  EXPECT_NEAR(std::abs(glm::dot(fx->rotation(), rot)), 1.0f, 1e-5f);
  EXPECT_TRUE(boatRef) << "the vessel stays until the end of the frame";

  world.step(1.0f / 60);
  EXPECT_FALSE(boatRef);
  EXPECT_FALSE(hullRef) << "children go with it";
  Ref<Entity> fxRef(fx);
  EXPECT_TRUE(fxRef) << "the effect stays in the scene";
}

TEST_F(HealthBarTest, DeathTwiceInOneFrameShowsOneEffect) {
  HealthBar* bar = vessel(0, 100);
  Entity* fx = bar->deathEffectInstance();
  bar->death();
  const vec3 first = fx->position();
  // The boat moves between the two calls, so a second run of the effect would show as a changed
  // position.
  bar->entity().setPosition({50, 0, 50});
  bar->death();
  EXPECT_EQ(fx->position(), first);
  world.step(1.0f / 60);
  size_t effects = 0;
  world.forEachEntity([&](Entity& e) { effects += e.name.rfind("Boom", 0) == 0 ? 1 : 0; });
  EXPECT_EQ(effects, 1u);
}

TEST_F(HealthBarTest, VesselRemovedWithoutDeathTakesItsUnusedEffect) {
  HealthBar* bar = vessel(100, 100);
  Ref<Entity> fx(bar->deathEffectInstance());
  world.destroy(&bar->entity());
  world.step(1.0f / 60);
  // The second step leaves room for an effect that is only queued for destruction while the boat
  // itself is being removed.
  world.step(1.0f / 60);
  EXPECT_FALSE(fx);
}

TEST_F(HealthBarTest, BarWithoutEffectStillDies) {
  HealthBar* bar = vessel(5, 100, false);
  Ref<Entity> boat(&bar->entity());
  bar->death();
  world.step(1.0f / 60);
  EXPECT_FALSE(boat);
}

TEST_F(HealthBarTest, OperationsAreReachableByName) {
  HealthBar* bar = vessel(100, 100);
  const TypeInfo& t = bar->typeInfo();
  ASSERT_NE(t.findOp("SetValue", 1), nullptr);
  // An operation is looked up by name and argument count; arguments go in as Json and an integer
  // result comes back in the field i.
  t.findOp("SetValue", 1)->call(bar, {Json(40)}, nullptr);
  EXPECT_EQ(t.findOp("GetValue", 0)->call(bar, {}, nullptr).i, 40);
  ASSERT_NE(t.findOp("death", 0), nullptr);
}

}  // namespace

namespace {

// A close enemy's bar must not fill the view: the bar keeps one width on screen at any depth,
// and on a taller screen it takes the same share of the height.
TEST_F(HealthBarTest, BarKeepsOneSizeOnScreenAtAnyDistance) {
  for (int screenH : {720, 1080}) {
    Screen::setSize(screenH * 16 / 9, screenH);
    Entity* ce = world.createEntity("Cam");
    auto* cam = ce->addComponent<Camera>();
    cam->fieldOfView = 60;
    for (float depth : {2.0f, 12.0f, 150.0f}) {
      // The 84 is the width in pixels on a screen 720 high; at 1080 the same world width must
      // cover 84 * 1080 / 720 = 126 pixels.
      const float w = HealthBar::worldWidthFor(depth, cam->fieldOfView, 84);
      const vec3 a = cam->worldToScreenPoint(vec3(-w / 2, 0, depth));
      const vec3 b = cam->worldToScreenPoint(vec3(w / 2, 0, depth));
      EXPECT_NEAR(b.x - a.x, 84.0f * float(screenH) / 720.0f, 0.01f) << depth << " at " << screenH;
    }
    world.destroyImmediate(ce);
  }
  Screen::setSize(1280, 720);
}

}  // namespace

namespace {

// A bar (and its number) that would show under a HUD box is left out, as the lock markers are;
// one beside or below the box is drawn.
TEST_F(HealthBarTest, BarUnderAHudBoxIsLeftOut) {
  HealthBar* bar = vessel(100, 100);
  const float aspect = 1280.0f / 720.0f;
  // The box's z is a share of the screen width, and the box is slightly wider than the bar: 84 *
  // 2.72 / 2.6 is about 87.9 pixels.
  EXPECT_NEAR(bar->screenBox(vec2(0.5f), aspect).z * 1280.0f, 84.0f * (2.6f + 0.12f) / 2.6f, 0.1f);
  const vec4 box(0.8f, 0.0f, 0.2f, 0.3f);  // top right: the pause button
  HealthBar::setScreenKeepOut(std::span<const vec4>(&box, 1));
  // Viewport y runs up from the bottom while the box is measured from the top, so 0.8 lies 0.2
  // down, within the box's 0.3. Half the bar's box is about 0.034 of the width: centred at 0.77 it
  // ends near 0.804, past the box's left side at 0.8, but at 0.75 it ends near 0.784. At 0.68 the
  // centre is 0.32 down, already below the box, and only the number reaches into it.
  struct Row {
    vec2 vp;
    bool hidden;
    const char* what;
  } rows[] = {
      {{0.9f, 0.8f}, true, "right under the box"},
      {{0.5f, 0.5f}, false, "mid screen"},
      {{0.77f, 0.8f}, true, "its right end under the box"},
      {{0.75f, 0.8f}, false, "just left of the box"},
      {{0.9f, 0.62f}, false, "just below the box"},
      {{0.9f, 0.68f}, true, "only its number under the box"},
  };
  for (const Row& r : rows) EXPECT_EQ(bar->hiddenByHud(r.vp, aspect), r.hidden) << r.what;
  HealthBar::setScreenKeepOut({});
  EXPECT_FALSE(bar->hiddenByHud(vec2(0.9f, 0.8f), aspect)) << "no boxes hide nothing";
}

}  // namespace
