#include <gtest/gtest.h>

#include <cmath>

#include "HudFixture.h"
#include "game/combat/RamWarning.h"
#include "game/hud/EnemyArrows.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Gui.h"
#include "platform/ui/RectTransform.h"

using namespace iw;

namespace {

using Target = EnemyArrows::Target;
using Arrow = EnemyArrows::Arrow;
constexpr vec2 kScreen(1280, 720);

std::vector<Arrow> layout(std::vector<Target> ts, float merge = 12) {
  std::vector<Arrow> out;
  EnemyArrows::layout(ts, kScreen, 64, merge, out);
  return out;
}

TEST(EnemyArrowsLayout, ArrowsSitOnTheInsetEdgeTowardTheTarget) {
  struct Case {
    const char* what;
    Target t;
    vec2 pos;  // expected arrow centre, GUI pixels
  };
  const Case cases[] = {
      {"far right, level", {{1.6f, 0.5f, 30}, {}, 41}, {1216, 360}},
      {"above", {{0.5f, 1.4f, 30}, {}, 41}, {640, 64}},
      {"below left: the bottom edge comes first", {{-0.5f, -0.5f, 30}, {}, 41}, {640 - 1280 * 296.0f / 720, 656}},
      // Behind the camera the projection mirrors; the view axes tell the side.
      {"behind, to the right", {{0.1f, 0.5f, -20}, {10, 0, 20}, 41}, {1216, 360}},
      {"dead behind points down", {{0.5f, 0.5f, -20}, {0, 0, 20}, 41}, {640, 656}},
  };
  for (const Case& c : cases) {
    auto a = layout({c.t});
    ASSERT_EQ(a.size(), 1u) << c.what;
    EXPECT_NEAR(a[0].position.x, c.pos.x, 0.5f) << c.what;
    EXPECT_NEAR(a[0].position.y, c.pos.y, 0.5f) << c.what;
    EXPECT_EQ(a[0].count, 1) << c.what;
    // The arrow points from the screen centre toward its own position.
    const vec2 d = a[0].position - kScreen * 0.5f;
    EXPECT_NEAR(std::atan2(d.y, d.x), a[0].angle, 1e-3f) << c.what;
  }
}

// A phone with a notch at the left: arrows stay inside the safe area, and the HUD boxes they
// keep clear of are placed as the canvas places them (at its scale, from the safe area's sides).
TEST(EnemyArrowsLayout, ANotchedPhoneKeepsArrowsAndBoxesInsideTheSafeArea) {
  const vec2 screen(2400, 1080);
  const vec4 safe(90, 0, 2310, 1080);
  const float k = EnemyArrows::canvasScale(safe);
  EXPECT_NEAR(k, std::sqrt(2310.0f / 1280 * 1080.0f / 720), 1e-4f);
  std::vector<Arrow> out;
  const std::vector<Target> left = {{{-0.6f, 0.5f, 30}, {}, 41}};
  EnemyArrows::layout(left, screen, 64 * k, 12, out, {}, safe);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].position.x, 90 + 64 * k, 0.5f) << "not under the notch";
  std::vector<vec4> boxes;
  const std::vector<vec4> authored = {vec4(0, 0, 260, 250), vec4(1020, 460, 260, 260)};
  EnemyArrows::scaleBoxes(authored, safe, boxes);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NEAR(boxes[0].x, 90, 1e-3f);
  EXPECT_NEAR(boxes[0].z, 260 * k, 1e-3f);
  // The minimap's box ends at the screen's right and bottom edges, as the minimap does.
  EXPECT_NEAR(boxes[1].x + boxes[1].z, 2400, 1e-2f);
  EXPECT_NEAR(boxes[1].y + boxes[1].w, 1080, 1e-2f);
}

TEST(EnemyArrowsLayout, OnlyTargetsOutOfViewGetArrows) {
  // In view (also exactly on the border) gets none; in front but past the edge does.
  EXPECT_TRUE(layout({{{0.5f, 0.5f, 10}, {}, 5}, {{1.0f, 0.0f, 10}, {}, 5}}).empty());
  EXPECT_EQ(layout({{{1.01f, 0.5f, 10}, {}, 5}}).size(), 1u);
  EXPECT_TRUE(layout({}).empty());
}

TEST(EnemyArrowsLayout, EnemiesInOneDirectionShareAnArrowWithTheNearestDistance) {
  // Two to the right a few degrees apart, one to the left.
  auto a = layout({{{2.0f, 0.55f, 30}, {}, 80}, {{2.0f, 0.45f, 30}, {}, 41}, {{-1.0f, 0.5f, 30}, {}, 120}});
  ASSERT_EQ(a.size(), 2u);
  const Arrow& right = a[0].position.x > 640 ? a[0] : a[1];
  const Arrow& left = a[0].position.x > 640 ? a[1] : a[0];
  EXPECT_EQ(right.count, 2);
  EXPECT_FLOAT_EQ(right.distance, 41);
  EXPECT_NEAR(right.position.y, 360, 1);  // between the two
  EXPECT_EQ(left.count, 1);
  EXPECT_EQ(EnemyArrows::label(right), "41 m \u00d72");
  EXPECT_EQ(EnemyArrows::label(left), "120 m");
  // With merging off, every enemy has its own arrow.
  EXPECT_EQ(layout({{{2.0f, 0.55f, 30}, {}, 80}, {{2.0f, 0.45f, 30}, {}, 41}}, 0).size(), 2u);
}

TEST(EnemyArrowsLayout, AnArrowCarriesTheRamWarningOfAnyOfItsEnemies) {
  Target calm{{2.0f, 0.55f, 30}, {}, 80}, winding{{2.0f, 0.45f, 30}, {}, 41};
  winding.warn = winding.lit = true;
  Target left{{-1.0f, 0.5f, 30}, {}, 120};
  auto a = layout({calm, winding, left});
  ASSERT_EQ(a.size(), 2u);
  const Arrow& right = a[0].position.x > 640 ? a[0] : a[1];
  const Arrow& other = a[0].position.x > 640 ? a[1] : a[0];
  EXPECT_TRUE(right.warn);
  EXPECT_TRUE(right.lit);
  EXPECT_FALSE(other.warn);
}

// The "!" over an enemy winding up: on screen at a fixed size while the enemy is in view, never
// projected from beside or behind the camera (that mirrored it large over the HUD).
TEST(RamWarningBadge, ShowsOnlyForEnemiesInViewAndStaysOnScreen) {
  struct Case {
    const char* what;
    vec3 enemy, anchor;
    bool shown;
    vec2 centre;
  };
  const float d = 44, r = d / 2 + 4, clear = 100;
  const Case cases[] = {
      {"ahead: on the anchor over the boat", {0.5f, 0.3f, 60}, {0.5f, 0.55f, 60}, true, {640, 720 * 0.45f - 22}},
      {"far: the anchor sinks onto the boat, the badge keeps clear of it", {0.5f, 0.4f, 600}, {0.5f, 0.42f, 600}, true,
       {640, 720 * 0.6f - 100 - 22}},
      {"close under the top edge: pulled down inside", {0.8f, 0.9f, 8}, {0.82f, 1.7f, 8}, true, {0.82f * 1280, r}},
      {"anchor behind the camera: over the boat", {0.3f, 0.2f, 0.5f}, {0.9f, 0.1f, -2}, true,
       {0.3f * 1280, 720 * 0.8f - 100 - 22}},
      {"beside the camera", {1.4f, 0.5f, 3}, {1.5f, 1.3f, 3}, false, {}},
      {"behind the camera, mirrored into view", {0.6f, 0.3f, -15}, {0.6f, 0.9f, -15}, false, {}},
      {"past the right edge in front", {1.02f, 0.5f, 40}, {1.02f, 0.6f, 40}, false, {}},
  };
  for (const Case& c : cases) {
    vec2 at(-1);
    EXPECT_EQ(RamWarning::place(c.enemy, c.anchor, kScreen, d, clear, at), c.shown) << c.what;
    if (!c.shown) continue;
    EXPECT_NEAR(at.x, c.centre.x, 0.01f) << c.what;
    EXPECT_NEAR(at.y, c.centre.y, 0.01f) << c.what;
    EXPECT_GE(at.x, r) << c.what;
    EXPECT_LE(at.x, 1280 - r) << c.what;
    EXPECT_GE(at.y, r) << c.what;
    EXPECT_LE(at.y, 720 - r) << c.what;
  }
}

// A badge over an enemy just under the HUD's left column moves out beside it, never under it.
TEST(RamWarningBadge, MovesOutOfHudBoxesTheShortestWayOnScreen) {
  const vec2 screen(1280, 720);
  const vec4 boxes[] = {{20, 10, 230, 230}, {1170, 15, 90, 90}};  // the left column, the pause button
  const float d = 44, r = d / 2 + 4;
  struct Case {
    const char* what;
    vec2 at, want;
  };
  const Case cases[] = {
      {"clear of every box: left where it is", {640, 300}, {640, 300}},
      {"inside the column near its right side: out to the right", {235, 120}, {250 + r, 120}},
      {"overlapping the column's bottom: out below", {100, 245}, {100, 240 + r}},
      {"on the pause button: out to the left", {1190, 60}, {1170 - r, 60}},
  };
  for (const Case& c : cases) {
    const vec2 got = RamWarning::clearOfBoxes(c.at, d, screen, boxes);
    EXPECT_NEAR(got.x, c.want.x, 0.01f) << c.what;
    EXPECT_NEAR(got.y, c.want.y, 0.01f) << c.what;
  }
}

TEST(EnemyArrowsLayout, ArrowsSlideAlongTheEdgeOutOfHudBoxes) {
  const vec4 boxes[] = {{0, 0, 260, 350}};
  auto place = [&](vec3 viewport) {
    std::vector<Arrow> out;
    const Target t{viewport, {}, 30};
    EnemyArrows::layout(std::span(&t, 1), kScreen, 64, 12, out, boxes);
    return out.at(0);
  };
  // Pixel positions, to a thousandth (fused multiply-adds on some processors move the last bits).
  // On the left edge inside the box: down to its bottom; on the top edge: right to its side.
  const Arrow left = place({-1.0f, 0.9f, 30});
  EXPECT_NEAR(left.position.x, 64, 1e-3f);
  EXPECT_NEAR(left.position.y, 350, 1e-3f);
  const Arrow top = place({-0.28f, 1.5f, 30});  // would sit at x = 229
  EXPECT_NEAR(top.position.x, 260, 1e-3f);
  EXPECT_NEAR(top.position.y, 64, 1e-3f);
  // Clear of every box: unmoved.
  EXPECT_NEAR(place({2.0f, 0.5f, 30}).position.y, 360, 1e-3f);
}

TEST(EnemyArrowsLayout, MergingWorksAcrossTheWrapOfTheAngle) {
  // Just above and just below the left edge's middle: angles near +pi and -pi.
  auto a = layout({{{-1.0f, 0.51f, 30}, {}, 50}, {{-1.0f, 0.49f, 30}, {}, 60}});
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].count, 2);
  EXPECT_NEAR(a[0].position.x, 64, 0.5f);
  EXPECT_NEAR(a[0].position.y, 360, 1);
}

class Arrows : public test::HudWorld {
 protected:
  Arrows() {
    mainCamera(vec3(0, 5, 0), kForward);
    Entity* p = world.createEntity("Player");
    p->tag = "Player";
    p->setPosition(vec3(0, 0, 10));
    arrows = world.createEntity("Arrows")->addComponent<EnemyArrows>();
  }
  Entity* enemy(vec3 pos) {
    Entity* e = world.createEntity("Enemy");
    e->tag = "EnemyCollider";
    e->setPosition(pos);
    return e;
  }
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (auto& r : ui->drawRecords())
      if (r.gui && r.kind == ui::DrawRecord::Kind::Label) out.push_back(r.text);
    return out;
  }
  EnemyArrows* arrows = nullptr;
};

TEST_F(Arrows, EnemyBehindGetsAnArrowWithItsDistanceFromThePlayer) {
  enemy(vec3(0, 0, 20));              // ahead, in view: no arrow
  Entity* e = enemy(vec3(0, 0, -31));  // behind the camera, 41 m from the player
  frame();
  EXPECT_EQ(labels(), std::vector<std::string>{"41 m"});
  e->setActive(false);  // sunk: no arrow
  frame();
  EXPECT_TRUE(labels().empty());
}

TEST_F(Arrows, HiddenWhileAPanelStopsTime) {
  enemy(vec3(0, 0, -31));
  world.setTimeScale(0);
  frame();
  EXPECT_TRUE(labels().empty());
  world.setTimeScale(1);
  frame();
  EXPECT_EQ(labels().size(), 1u);
}

}  // namespace

namespace {

// A HUD panel that comes and goes (the first level's controls card) is kept clear of while it
// shows, and only then.
TEST_F(Arrows, APanelShownIsAHudBoxToo) {
  Entity* canvas = world.createEntity("Canvas");
  canvas->addComponent<ui::RectTransform>();
  canvas->addComponent<ui::Canvas>();
  Entity* card = world.createEntity("Card", canvas);
  auto* rt = card->addComponent<ui::RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = vec2(0, 1);
  rt->sizeDelta = vec2(262, 290);
  rt->anchoredPosition = vec2(24, -256);
  arrows->KeepOut = {vec4(0, 0, 260, 250)};
  arrows->KeepOutPanels = {card};
  frame();
  std::vector<vec4> boxes;
  arrows->hudBoxes(kScreen, boxes);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], vec4(24, 256, 262, 290));
  card->setActive(false);
  arrows->hudBoxes(kScreen, boxes);
  EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
