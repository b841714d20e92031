/*
 * Runs the UI system inside a real World, mostly without a window, and checks layout, hit-testing,
 * widgets, focus, scrolling and the recorded drawing. Tests inject input, then step the world: the
 * input system runs in its own phase, the UI system in the GUI phase, and the effects show up in
 * widget state, in a component bound to the widgets, or in the draw records. Input and Screen are
 * static state shared by the tests, so fixtures reset them. Layout rectangles count y down from
 * the top, while injected pointer positions count it up from the bottom. One test renders a real
 * picture and is skipped when no window can be made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/core/CoreTypes.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Gui.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/Widgets.h"
#include "tests/support/TestOutput.h"

namespace iw {
namespace {

using ui::RectTransform;

// The far end of widget bindings.
class Receiver : public Component {
 public:
  int32_t hits = 0;
  int32_t total = 0;
  // A slider in these tests never reports -1, so this value means that no notification came.
  float volume = -1;
  int32_t flags = 0;
  bool flag = false;
  ui::Slider* slider = nullptr;
  Ref<Entity> shown;
  void Hit() { ++hits; }
  void Add(int32_t n) { total += n; }
  void SetVolume(float v) { volume = v; }
  void TakeSlider(Ref<ui::Slider> s) { slider = s.get(); }
  // Counting the calls as well as keeping the value exposes a notification sent without a change.
  void Flag(bool on) {
    flag = on;
    ++flags;
  }
  void Show(Ref<Entity> e) { shown = e; }
};

// Like the drive controls' hold buttons: a game component that only implements PointerTarget.
class Holder : public Component, public PointerTarget {
 public:
  bool pressing = false;
  int downs = 0, ups = 0, clicks = 0;
  void pointerDown() override {
    pressing = true;
    ++downs;
  }
  void pointerUp() override {
    pressing = false;
    ++ups;
  }
  void pointerClick() override { ++clicks; }
};

// Draws in the GUI pass, as the target locator does.
class GuiDrawer : public Component {
 public:
  std::shared_ptr<Texture> tex;
  void onGui() override {
    Gui::DrawTexture(GuiRect(10, 20, 64, 32), tex);
    Gui::Label(GuiRect(100, 200, 200, 30), "Enemy 12m.");
  }
};

// The fixture is built anew for each test, but registration must happen once per process, hence
// the static flag. Receiver is registered by name because the Menu scene refers to it; Holder and
// GuiDrawer are only added from code.
void registerTestTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  registerCoreTypes();
  registerUiTypes();
  TypeBuilder<Receiver>::component("Receiver")
      .field("hits", &Receiver::hits)
      .op("Hit", &Receiver::Hit)
      .op("Add", &Receiver::Add)
      .op("SetVolume", &Receiver::SetVolume)
      .op("TakeSlider", &Receiver::TakeSlider)
      .op("Flag", &Receiver::Flag)
      .op("Show", &Receiver::Show);
}

class UiTest : public ::testing::Test {
 protected:
  // Types come first because a derived fixture loads a scene in its own constructor. Input and
  // Screen keep their state between tests, so both are set to a known start here.
  UiTest() {
    registerTestTypes();
    Input::reset();
    Screen::setSize(1280, 720);
    input = std::make_unique<InputSystem>(false);
    ui = std::make_unique<ui::UiSystem>(world);
    world.addSystem(*input, SystemPhase::Input);
    world.addSystem(*ui, SystemPhase::Gui);
  }
  ~UiTest() override {
    // The systems are destroyed before the world, which is declared first, so they are taken out
    // while all three still exist.
    world.removeSystem(ui.get());
    world.removeSystem(input.get());
    Input::reset();
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) world.step(1.0f / 60.0f);
  }
  // Flips y between the two conventions: on a screen 720 high, GUI y 100 becomes 620. Widget
  // rectangles go in as they are and come out ready for injection.
  static vec2 toScreen(vec2 gui) { return vec2(gui.x, float(Screen::height()) - gui.y); }
  static vec2 centre(Entity* e) {
    const vec4 r = e->getComponent<RectTransform>()->screenRect();
    return vec2(r.x + r.z / 2, r.y + r.w / 2);
  }
  // An injected event takes effect only when a frame runs, so press and release each step once and
  // a click spans two frames.
  void press(vec2 gui) {
    Input::injectMouseButton(MouseButton::Left, true, toScreen(gui));
    frame();
  }
  void release(vec2 gui) {
    Input::injectMouseButton(MouseButton::Left, false, toScreen(gui));
    frame();
  }
  void clickAt(vec2 gui) {
    press(gui);
    release(gui);
  }
  // Without an argument the canvas has no scaler and one unit is one pixel. Otherwise the
  // reference is 16:9, so 800 gives 800 by 450.
  Entity* canvas(float scaleRefW = 0) {
    Entity* c = world.createEntity("Canvas");
    c->addComponent<ui::Canvas>();
    if (scaleRefW > 0) {
      auto* s = c->addComponent<ui::CanvasScaler>();
      s->referenceResolution = vec2(scaleRefW, scaleRefW * 9 / 16);
    }
    return c;
  }
  // Positions and sizes are in canvas units with y up, measured from the anchors. The Image gives
  // the widget something the raycast can hit.
  Entity* widget(Entity* parent, const char* name, vec2 amin, vec2 amax, vec2 pivot, vec2 pos, vec2 size) {
    Entity* e = world.createEntity(name, parent);
    auto* rt = e->addComponent<RectTransform>();
    rt->anchorMin = amin;
    rt->anchorMax = amax;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    e->addComponent<ui::Image>();
    return e;
  }

  World world{std::string(IW_TEST_DIR) + "/ui/assets"};
  std::unique_ptr<InputSystem> input;
  std::unique_ptr<ui::UiSystem> ui;
};

// The four components are left, top, width and height in pixels.
void expectRect(vec4 got, vec4 want) {
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], 0.01f) << "component " << k;
}

// ---------------------------------------------------------------- layout

TEST(CanvasScalerTest, ScaleWithScreenSizeBlendsInLogSpace) {
  // Width gives 1280 / 800 = 1.6 and height 720 / 600 = 1.2. Halfway in log space is the geometric
  // mean, about 1.386; a plain average would be 1.4, which the tolerance of 1e-4 rejects.
  struct Case {
    vec2 screen, reference;
    float match, scale;
  } cases[] = {
      {{1280, 720}, {800, 600}, 0, 1.6f},
      {{1280, 720}, {800, 600}, 1, 1.2f},
      {{1280, 720}, {800, 600}, 0.5f, std::sqrt(1.6f * 1.2f)},
      {{640, 360}, {1280, 720}, 0.5f, 0.5f},
      {{1280, 720}, {1280, 720}, 0.3f, 1.0f},
      {{1280, 720}, {0, 720}, 0.5f, 1.0f},  // a broken reference falls back to 1
  };
  for (auto& c : cases)
    EXPECT_NEAR(ui::CanvasScaler::scaleWithScreenSize(c.screen, c.reference, c.match), c.scale, 1e-4f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
  ui::CanvasScaler constant;
  constant.uiScaleMode = ui::ScaleMode::ConstantPixelSize;
  constant.scaleFactor = 2;
  // In this mode the screen size passed in must have no influence.
  EXPECT_FLOAT_EQ(constant.scaleFor({100, 100}), 2);
}

TEST_F(UiTest, AnchorsPivotAndSizeGiveTheScreenRectangle) {
  Screen::setSize(800, 600);
  // The size is the anchored span plus sizeDelta: stretched over 800 with -20 leaves 780. The top
  // edge counts down from the screen top, so the corner case gives 600 - 20 - 50 = 530, and a
  // widget moved up by 100 gets a top of -100.
  struct Case {
    const char* what;
    vec2 amin, amax, pivot, pos, size;
    vec4 gui;
  } cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {350, 275, 100, 50}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 530, 100, 50}},
      {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10, 780, 580}},
      {"top-right, pivot in its corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 50}, {745, 5, 50, 50}},
      {"left half, moved up", {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 100}, {0, 0}, {0, -100, 400, 600}},
  };
  Entity* c = canvas();
  for (auto& k : cases) {
    Entity* w = widget(c, k.what, k.amin, k.amax, k.pivot, k.pos, k.size);
    ui->layoutNow();
    SCOPED_TRACE(k.what);
    expectRect(w->getComponent<RectTransform>()->screenRect(), k.gui);
  }
}

TEST_F(UiTest, CanvasScaleAndNestingCompose) {
  Screen::setSize(1600, 900);
  Entity* c = canvas(800);  // scale 2
  // The anchors cover half the width and sizeDelta adds nothing, so this is 800 of the 1600
  // pixels. Inner is then placed against this rectangle, not against the canvas.
  Entity* left = widget(c, "Left", {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Entity* inner = widget(left, "Inner", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 50});
  ui->layoutNow();
  EXPECT_NEAR(c->getComponent<ui::Canvas>()->scaleFactor(), 2.0f, 1e-5f);
  expectRect(left->getComponent<RectTransform>()->screenRect(), {0, 0, 800, 900});
  // 100x50 canvas units in the bottom-right of the left half, 10 units in: pixels x2.
  expectRect(inner->getComponent<RectTransform>()->screenRect(), {800 - 20 - 200, 900 - 20 - 100, 200, 100});
}

// A notch: the canvas lays out in what the insets leave, and presses find widgets where they are drawn.
TEST_F(UiTest, CanvasKeepsInsideTheSafeAreaOfANotchedScreen) {
  Screen::setSize(2400, 1080);
  Screen::setSafeInsets(90, 0, 30, 0);
  Entity* c = canvas(1920);  // scale from the safe width: 2280 / 1920
  Entity* full = widget(c, "Full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Entity* topLeft = widget(c, "TopLeft", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {100, 50});
  Entity* bottomRight = widget(c, "BottomRight", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {100, 50});
  ui->layoutNow();
  // The insets take 90 on the left and 30 on the right, leaving 2280 pixels and a scale of 1.1875.
  // The height would give 1080 / 1080 = 1, so the result shows that width decides here.
  const float k = 2280.0f / 1920.0f;
  EXPECT_NEAR(c->getComponent<ui::Canvas>()->scaleFactor(), k, 1e-4f);
  expectRect(topLeft->getComponent<RectTransform>()->screenRect(), {90, 0, 100 * k, 50 * k});
  expectRect(bottomRight->getComponent<RectTransform>()->screenRect(), {2400 - 30 - 100 * k, 1080 - 50 * k, 100 * k, 50 * k});
  expectRect(full->getComponent<RectTransform>()->screenRect(), {90, 0, 2280, 1080});
  // The rectangle starts at x 90 and is 118.75 wide, so 95 hits it. Full lies there too, but it is
  // the earlier sibling.
  EXPECT_EQ(ui->raycast({95, 10}), topLeft);
  EXPECT_EQ(ui->raycast({85, 10}), nullptr);  // under the notch nothing is laid out

  // Insets that would leave less than half the screen are a mistake, not a notch.
  Screen::setSafeInsets(1500, 0, 0, 0);
  // Taking 1500 from 2400 leaves 900, less than the half of 1200, so the insets are ignored and
  // the full screen is used.
  ui->layoutNow();
  expectRect(full->getComponent<RectTransform>()->screenRect(), {0, 0, 2400, 1080});
  // The insets outlive this test in Screen, and the fixture does not reset them itself.
  Screen::setSafeInsets(0, 0, 0, 0);
}

TEST_F(UiTest, EntityPositionAndWidgetPositionStayInStep) {
  Screen::setSize(800, 600);
  Entity* c = canvas();
  Entity* w = widget(c, "W", {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {20, 20});
  auto* rt = w->getComponent<RectTransform>();
  ui->layoutNow();
  // The pivot relative to the canvas centre.
  EXPECT_NEAR(w->localPosition().x, -300, 1e-3f);
  // The pivot sits 100 units up and right of the corner, and the canvas centre is at 400, 300, so
  // the entity is at -300, -200.
  EXPECT_NEAR(w->localPosition().y, -200, 1e-3f);
  // Code that moves the entity moves the widget.
  w->setLocalPosition(vec3(0, 0, 10));
  ui->layoutNow();
  // Local position 0, 0 is the canvas centre, so a 20 by 20 widget starts 10 before it on both
  // axes.
  expectRect(rt->screenRect(), {390, 290, 20, 20});
  // The anchors stay in the bottom-left corner, so the move must be written back as the distance
  // from there: 400.
  EXPECT_NEAR(rt->anchoredPosition.x, 400, 1e-3f);
  EXPECT_FLOAT_EQ(w->localPosition().z, 10);  // depth is left alone
  // And code that moves the widget moves the entity.
  rt->anchoredPosition = vec2(50, 60);
  ui->layoutNow();
  EXPECT_NEAR(w->localPosition().x, -350, 1e-3f);
  // A flattened scale (z = 0) and a scale of 2 about the pivot.
  w->setLocalScale(vec3(2, 2, 0));
  ui->layoutNow();
  // The pivot is at 50, 60 from the bottom-left and the size doubles to 40, so the left edge is 50
  // - 20 = 30 and the top is 600 - 60 - 20 = 520.
  expectRect(rt->screenRect(), {30, 520, 40, 40});
}

// ---------------------------------------------------------------- hit-testing

TEST_F(UiTest, TopmostActiveRaycastTargetWins) {
  Screen::setSize(800, 600);
  Entity* low = canvas();
  Entity* back = widget(low, "Back", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Entity* front = widget(low, "Front", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
  // Created after Front but placed under Back, so the expected order follows the tree and not the
  // order of creation.
  Entity* child = widget(back, "BackChild", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50});
  const vec2 mid(400, 300);
  // Later siblings draw over earlier ones and over their children.
  EXPECT_EQ(ui->raycast(mid), front);
  front->setActive(false);
  // The raycast is asked right after the change with no frame in between, so it has to work from
  // the current state.
  EXPECT_EQ(ui->raycast(mid), child);
  child->getComponent<ui::Image>()->raycastTarget = false;
  EXPECT_EQ(ui->raycast(mid), back);
  EXPECT_EQ(ui->raycast({5, 5}), back);

  // A canvas with a higher sorting order is above, whatever the scene order.
  Entity* high = canvas();
  high->getComponent<ui::Canvas>()->sortingOrder = 5;
  Entity* top = widget(high, "Top", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
  // With 10 against 5 the first canvas now lies above the second. Front is inactive and the child
  // is no target, which leaves Back as the hit.
  low->getComponent<ui::Canvas>()->sortingOrder = 10;
  EXPECT_EQ(ui->raycast(mid), back);
  low->getComponent<ui::Canvas>()->sortingOrder = 0;
  EXPECT_EQ(ui->raycast(mid), top);

  // A group that does not block lets the pointer through; an inactive canvas takes nothing.
  high->addComponent<ui::CanvasGroup>()->blocksRaycasts = false;
  EXPECT_EQ(ui->raycast(mid), back);
  low->setActive(false);
  EXPECT_EQ(ui->raycast(mid), nullptr);
}

TEST_F(UiTest, MaskClipsHitTestingOfItsSubtree) {
  Screen::setSize(800, 600);
  Entity* c = canvas();
  Entity* view = widget(c, "View", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
  view->addComponent<ui::RectMask2D>();
  // With the viewport itself out of the running, a hit can come only from the content, and a miss
  // returns nothing.
  view->getComponent<ui::Image>()->raycastTarget = false;
  // The content spans y 100 to 500 but the view only 250 to 350, so the point at y 150 below is on
  // the content and still clipped.
  Entity* content = widget(view, "Content", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
  EXPECT_EQ(ui->raycast({400, 300}), content);
  EXPECT_EQ(ui->raycast({400, 150}), nullptr);  // on the content, but outside the viewport
}

// ---------------------------------------------------------------- scene widgets and bindings

class MenuTest : public UiTest {
 protected:
  // The base constructor has already registered the types that the scene names. The frame
  // afterwards gives the widgets their rectangles, which clicks depend on.
  MenuTest() {
    world.loadSceneNow("Menu");
    frame();
    receiver = world.find("Receiver")->getComponent<Receiver>();
  }
  Entity* at(const char* path) {
    Entity* e = world.find(path);
    // EXPECT is used because ASSERT works only in functions that return void.
    EXPECT_NE(e, nullptr) << path;
    return e;
  }
  Receiver* receiver = nullptr;
};

TEST_F(MenuTest, ClickingAButtonRunsItsBindingsInOrder) {
  Entity* play = at("Canvas/Panel/Play");
  clickAt(centre(play));
  EXPECT_EQ(receiver->hits, 1);
  // One click must reach several operations, each with the argument the scene gives: none for Hit,
  // numbers adding up to 3 for Add, and an entity for Show.
  EXPECT_EQ(receiver->total, 3);
  EXPECT_EQ(receiver->shown.get(), at("Canvas/Panel"));  // an entity argument by id
  // The label on the button catches the pointer and passes the press up to the button.
  EXPECT_EQ(ui->raycast(centre(play)), at("Canvas/Panel/Play/Label"));
  // Its hotkey clicks it too.
  Input::injectKey("Return", true);
  frame();
  EXPECT_EQ(receiver->hits, 2);
}

TEST_F(MenuTest, ReleaseElsewhereOrADisabledButtonDoesNotClick) {
  Entity* play = at("Canvas/Panel/Play");
  auto* button = play->getComponent<ui::Button>();
  press(centre(play));
  EXPECT_TRUE(button->isPressed());
  // The pointer is released far from the button, so the pressed state ends but the bindings must
  // not run.
  release(vec2(5, 5));
  EXPECT_FALSE(button->isPressed());
  EXPECT_EQ(receiver->hits, 0);

  clickAt(centre(at("Canvas/Panel/Locked")));
  EXPECT_EQ(receiver->hits, 0);
  EXPECT_TRUE(button->pointerInteractable());
  button->interactable = false;
  clickAt(centre(play));
  // The direct call must respect the disabled state just as the pointer path does.
  button->press();
  EXPECT_EQ(receiver->hits, 0);
}

TEST_F(MenuTest, PressedThroughPointerTargetAsAutomationDoes) {
  // The calls go straight to the interface, with no injected input and no frame, so the click must
  // take effect at once.
  PointerTarget* pt = at("Canvas/Panel/Garage")->getComponent<ui::Button>();
  ASSERT_TRUE(pt->pointerInteractable());
  pt->pointerDown();
  pt->pointerUp();
  pt->pointerClick();
  EXPECT_EQ(receiver->hits, 1);
  // Hidden widgets cannot be pressed.
  at("Canvas/Panel")->setActive(false);
  // The button itself is still active; being under an inactive parent is enough to refuse the
  // press.
  EXPECT_FALSE(pt->pointerInteractable());
}

TEST_F(MenuTest, SliderNotifiesWithItsValueOrItselfAndClamps) {
  auto* slider = at("Canvas/Panel/Volume")->getComponent<ui::Slider>();
  EXPECT_FLOAT_EQ(slider->value(), 0.6f);
  // The fill follows the value.
  EXPECT_FLOAT_EQ(at("Canvas/Panel/Volume/FillArea/Fill")->getComponent<RectTransform>()->anchorMax.x, 0.6f);
  slider->setValue(0.4f);
  EXPECT_FLOAT_EQ(receiver->volume, 0.4f);
  // A single change is bound both ways: one operation gets the number, another the slider.
  EXPECT_EQ(receiver->slider, slider);
  slider->setValue(7);
  EXPECT_FLOAT_EQ(receiver->volume, 1.0f);
  // Back to the unused value, so any notification from the next two calls would show.
  receiver->volume = -1;
  slider->setValue(1);  // unchanged: no notification
  slider->setValueWithoutNotify(0.2f);
  EXPECT_FLOAT_EQ(receiver->volume, -1);
  slider->wholeNumbers = true;
  // The upper end is raised before the value is set; otherwise 6.6 would be clamped to 1 instead
  // of rounding to 7.
  slider->maxValue = 10;
  slider->setValue(6.6f);
  EXPECT_FLOAT_EQ(slider->value(), 7);
  slider->wholeNumbers = false;
  slider->maxValue = 1;

  // A press on the track moves the value under the finger.
  slider->setValueWithoutNotify(0);
  frame();
  const vec4 track = at("Canvas/Panel/Volume/FillArea")->getComponent<RectTransform>()->screenRect();
  // Three quarters along the track should give 0.75, as the range is back to 0 to 1.
  clickAt(vec2(track.x + track.z * 0.75f, track.y + track.w / 2));
  EXPECT_NEAR(slider->value(), 0.75f, 0.01f);
  EXPECT_NEAR(receiver->volume, 0.75f, 0.01f);
}

TEST_F(MenuTest, ToggleFlipsOnClickAndNotifiesOnlyOnChange) {
  auto* toggle = at("Canvas/Panel/Recommended")->getComponent<ui::Toggle>();
  Entity* check = at("Canvas/Panel/Recommended/Check");
  auto* onCaption = at("Canvas/Panel/Recommended/Check/Tick")->getComponent<ui::Text>();
  auto* offCaption = at("Canvas/Panel/Recommended/Off")->getComponent<ui::Text>();
  auto* track = at("Canvas/Panel/Recommended")->getComponent<ui::Image>();
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(check->getComponent<ui::Image>()->enabled());
  EXPECT_TRUE(onCaption->enabled());
  EXPECT_FALSE(offCaption->enabled());
  clickAt(centre(at("Canvas/Panel/Recommended")));
  EXPECT_FALSE(toggle->isOn());
  // Off reads OFF alone: the mark's own "ON" caption goes with the mark.
  EXPECT_FALSE(check->getComponent<ui::Image>()->enabled());
  EXPECT_FALSE(onCaption->enabled());
  EXPECT_TRUE(offCaption->enabled());
  EXPECT_TRUE(track->enabled());
  EXPECT_EQ(receiver->flags, 1);
  EXPECT_FALSE(receiver->flag);
  // The toggle is already off, so setting it off again must not raise the count.
  toggle->setIsOn(false);
  EXPECT_EQ(receiver->flags, 1);
  toggle->setIsOn(true);
  EXPECT_EQ(receiver->flags, 2);
  EXPECT_TRUE(receiver->flag);
}

TEST_F(MenuTest, KeysAndPadWalkTheOpenPanelOnly) {
  // Key down and key up get a frame each, so the next tap of the same key counts as a new press.
  auto tapKey = [&](const char* k) {
    Input::injectKey(k, true);
    frame();
    Input::injectKey(k, false);
    frame();
  };
  auto tapPad = [&](GamepadButton b) {
    Input::injectGamepadButton(b, true);
    frame();
    Input::injectGamepadButton(b, false);
    frame();
  };
  // A highlight is recorded as a box whose text is "focus", and each match adds one to the count.
  auto focusRings = [&] {
    int n = 0;
    for (auto& r : ui->drawRecords()) n += r.kind == ui::DrawRecord::Kind::Box && r.text == "focus";
    return n;
  };
  auto* garage = at("Canvas/Panel/Garage")->getComponent<ui::Button>();
  auto* volume = at("Canvas/Panel/Volume")->getComponent<ui::Slider>();
  auto* toggle = at("Canvas/Panel/Recommended")->getComponent<ui::Toggle>();
  // No panel takes the keys: the arrows (a boat's steering in a level) reach no widget.
  tapKey("Down");
  // Focus belongs to a FocusGroup, and the scene has none until one is added below.
  EXPECT_EQ(ui->focusedWidget(), nullptr);

  at("Canvas/Panel")->addComponent<ui::FocusGroup>();
  frame();
  // The group takes a first widget at once, but the highlight stays hidden until a key or the pad
  // is used.
  EXPECT_EQ(ui->focusedWidget(), at("Canvas/Panel/Play")->getComponent<ui::Button>());
  EXPECT_FALSE(ui->focusShown());
  EXPECT_EQ(focusRings(), 0);
  // The first key only shows the highlight; the next ones move it, past the locked button.
  tapKey("Down");
  EXPECT_TRUE(ui->focusShown());
  EXPECT_EQ(focusRings(), 1);
  EXPECT_EQ(ui->focusedWidget(), at("Canvas/Panel/Play")->getComponent<ui::Button>());
  tapPad(GamepadButton::DpadDown);
  EXPECT_EQ(ui->focusedWidget(), garage);
  EXPECT_TRUE(garage->focused());
  tapPad(GamepadButton::A);
  EXPECT_EQ(receiver->hits, 1);
  tapKey("Down");
  EXPECT_EQ(ui->focusedWidget(), volume);
  EXPECT_FALSE(garage->focused());
  // A focused slider takes the arrows along its track.
  volume->setValueWithoutNotify(0.5f);
  tapKey("Right");
  // One arrow press moved the value by 0.1, and the receiver heard of it as it would from a drag.
  EXPECT_NEAR(volume->value(), 0.6f, 1e-4f);
  EXPECT_NEAR(receiver->volume, 0.6f, 1e-4f);
  tapKey("Down");
  ASSERT_EQ(ui->focusedWidget(), toggle);
  // The starting state is read rather than assumed, since only the flip matters.
  const bool was = toggle->isOn();
  tapPad(GamepadButton::A);
  EXPECT_NE(toggle->isOn(), was);
  // The mouse hides the highlight and presses nothing through it.
  Input::injectMouseMove(toScreen({5, 5}));
  frame();
  EXPECT_FALSE(ui->focusShown());
  EXPECT_FALSE(toggle->focused());
  EXPECT_EQ(focusRings(), 0);
  // Still the one click from the pad, so moving the mouse triggered no button.
  EXPECT_EQ(receiver->hits, 1);
}

TEST_F(MenuTest, FillAmountStaysWithinZeroAndOne) {
  auto* bar = at("Canvas/Health/Bar")->getComponent<ui::Image>();
  EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);  // 2.5 in the scene file
  // A NaN fails every comparison, so a plain clamp may let it through; the rule here is that it
  // becomes 0.
  struct Case {
    float set, got;
  } cases[] = {{0.25f, 0.25f}, {1.5f, 1}, {-0.2f, 0}, {std::nanf(""), 0}, {1, 1}, {0, 0}};
  for (auto& c : cases) {
    bar->fillAmount = c.set;
    EXPECT_FLOAT_EQ(bar->fillAmount, c.got) << c.set;
  }
  bar->fillAmount = 0.9f;
  // Compound assignment must pass through the limit too: 0.9 + 0.5 is 1.4 and has to read back as
  // 1.
  bar->fillAmount += 0.5f;
  EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
  frame();
  bool seen = false;
  for (auto& r : ui->drawRecords())
    if (r.source == bar->entityPtr()) {
      seen = true;
      EXPECT_FLOAT_EQ(r.fill, 1.0f);
    }
  // Without this the loop would pass even if the bar had left no record at all.
  EXPECT_TRUE(seen);
}

TEST_F(MenuTest, HeadlessRecordsWidgetsInDrawOrder) {
  const auto& recs = ui->drawRecords();
  // Each index keeps the last match, and -1 means not found, which the assertions below turn into
  // a failure.
  int title = -1, play = -1, panel = -1;
  for (size_t i = 0; i < recs.size(); ++i) {
    if (recs[i].kind == ui::DrawRecord::Kind::Text && recs[i].text == "IRONWAKE") title = int(i);
    if (recs[i].kind == ui::DrawRecord::Kind::Text && recs[i].text == "PLAY") play = int(i);
    if (recs[i].source == world.find("Canvas/Panel")) panel = int(i);
  }
  ASSERT_GE(title, 0);
  ASSERT_GE(play, 0);
  EXPECT_LT(panel, play);  // parents under their children
  // 76 canvas units at 1280x720 against a 1280x720 reference.
  EXPECT_NEAR(recs[size_t(title)].fontSize, 76, 0.01f);
  at("Canvas/Panel")->setActive(false);
  frame();
  for (auto& r : ui->drawRecords()) EXPECT_NE(r.text, "PLAY");
}

TEST_F(MenuTest, BadBindingFailsAtLoadNamingTheOperation) {
  try {
    world.loadSceneNow("BadBinding");
    FAIL() << "loaded";
  } catch (const LoadError& e) {
    const std::string m = e.what();
    // The message has to carry both names, so that whoever edits the scene can find the bad
    // binding.
    EXPECT_NE(m.find("NoSuchOperation"), std::string::npos) << m;
    EXPECT_NE(m.find("Broken"), std::string::npos) << m;
  }
  EXPECT_EQ(world.activeScene().name, "Menu");  // the running scene is kept
}

// ---------------------------------------------------------------- pointer events for components

TEST_F(UiTest, TextFieldTypesFiltersCancelsSubmitsAndKeepsHotkeysQuiet) {
  Entity* c = canvas();
  Entity* f = widget(c, "Name", vec2(0), vec2(0), vec2(0), vec2(100, 100), vec2(200, 60));
  auto* shown = world.createEntity("Text", f)->addComponent<ui::Text>();
  auto* field = f->addComponent<ui::TextField>();
  field->placeholder = "TRACK NAME";
  // Only capitals are listed, yet typed small letters must be accepted, so the conversion to upper
  // case has to come before the filter.
  field->allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -";
  field->upperCase = true;
  field->maxLength = 8;
  std::vector<std::string> submits;
  field->submitted.add([&](const std::string& t) { submits.push_back(t); });
  Entity* b = widget(c, "Quit", vec2(0), vec2(0), vec2(0), vec2(600, 100), vec2(100, 60));
  auto* quit = b->addComponent<ui::Button>();
  quit->hotkey = "Q";
  int quits = 0;
  quit->clicked.add([&] { ++quits; });
  frame();
  EXPECT_EQ(shown->text, "TRACK NAME");
  const float fullAlpha = 1;
  EXPECT_LT(shown->color.a, fullAlpha) << "the placeholder is dimmed";

  clickAt(centre(f));
  ASSERT_TRUE(field->focused());
  EXPECT_TRUE(Input::textInputActive());
  // The literal is split because a hex escape would otherwise take in the 9 that follows.
  // Upper-cased and filtered, the input loses the '!' and the two-byte letter and becomes "QB-9
  // Z".
  Input::injectText("q!b-\xc3\xa9" "9 z");  // a key typed is also a key pressed
  Input::injectKey("Q", true);
  frame();
  Input::injectKey("Q", false);
  EXPECT_EQ(field->text, "QB-9 Z");
  EXPECT_EQ(quits, 0) << "hotkeys wait while a field takes the keys";
  EXPECT_FLOAT_EQ(shown->color.a, fullAlpha);
  // The field holds 6 of its 8 characters, so only "AB" of these six fits.
  Input::injectText("ABCDEF");
  frame();
  EXPECT_EQ(field->text, "QB-9 ZAB") << "at most maxLength";
  Input::injectKey("Backspace", true);
  frame();
  Input::injectKey("Backspace", false);
  EXPECT_EQ(field->text, "QB-9 ZA");

  // Escape puts back what the field held before the editing.
  Input::injectKey("Escape", true);
  frame();
  Input::injectKey("Escape", false);
  EXPECT_FALSE(field->focused());
  EXPECT_FALSE(Input::textInputActive());
  // The field was empty when it got the focus, so that is what Escape restores, and the
  // placeholder shows again.
  EXPECT_EQ(field->text, "");
  EXPECT_EQ(shown->text, "TRACK NAME");

  // Return submits; a press elsewhere ends the editing and keeps the text.
  clickAt(centre(f));
  Input::injectText("ok");
  // Text and Return arrive in the same frame, so the text must be applied before the submit for
  // "OK" to come out.
  Input::injectKey("Return", true);
  frame();
  Input::injectKey("Return", false);
  EXPECT_FALSE(field->focused());
  EXPECT_EQ(submits, std::vector<std::string>{"OK"});
  clickAt(centre(f));
  Input::injectText("2");
  frame();
  press(vec2(900, 600));
  EXPECT_FALSE(field->focused());
  // The second editing session continues after the stored "OK" instead of replacing it.
  EXPECT_EQ(field->text, "OK2");
  EXPECT_EQ(shown->text, "OK2");
  release(vec2(900, 600));
  Input::injectKey("Q", true);
  frame();
  EXPECT_EQ(quits, 1) << "hotkeys work again";
  // Leaving the field by a press elsewhere keeps the text but does not count as a submit.
  EXPECT_EQ(submits.size(), 1u);
}

TEST_F(UiTest, HoldComponentGetsDownAndUpFromTouchesEvenWhenHidden) {
  Screen::setSize(800, 600);
  Entity* c = canvas();
  Entity* left = widget(c, "Left", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 200});
  Entity* right = widget(c, "Right", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {200, 200});
  auto* hl = left->addComponent<Holder>();
  auto* hr = right->addComponent<Holder>();
  frame();
  // Two fingers at once.
  Input::injectTouch(1, TouchPhase::Began, toScreen({100, 500}));
  // Each finger has its own id, and the later events use it to reach the component that finger
  // first pressed.
  Input::injectTouch(2, TouchPhase::Began, toScreen({700, 500}));
  frame();
  EXPECT_TRUE(hl->pressing);
  EXPECT_TRUE(hr->pressing);
  // A finger sliding off keeps its button held until it lifts.
  Input::injectTouch(1, TouchPhase::Moved, toScreen({400, 300}));
  frame();
  EXPECT_TRUE(hl->pressing);
  Input::injectTouch(1, TouchPhase::Ended, toScreen({400, 300}));
  frame();
  EXPECT_FALSE(hl->pressing);
  // The finger lifted outside the widget, so the component gets its up call but no click.
  EXPECT_EQ(hl->clicks, 0);
  // Hidden while held: the release still arrives, so nothing stays pressed.
  right->setActive(false);
  frame();
  Input::injectTouch(2, TouchPhase::Ended, toScreen({700, 500}));
  frame();
  EXPECT_FALSE(hr->pressing);
  // Exactly one release: hiding the widget and lifting the finger must not both report it.
  EXPECT_EQ(hr->ups, 1);
}

TEST_F(UiTest, ScrollRectClampsContentAndDrivesItsScrollbar) {
  Screen::setSize(800, 600);
  Entity* c = canvas();
  Entity* view = widget(c, "View", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
  view->addComponent<ui::RectMask2D>();
  // Anchored along the top edge, with the full width of the view and 800 high. The view is 200
  // high, which leaves 600 units to scroll.
  Entity* content = widget(view, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 800});
  Entity* barE = widget(c, "Bar", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {120, 0}, {20, 200});
  Entity* handle = widget(barE, "Handle", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* bar = barE->addComponent<ui::Scrollbar>();
  bar->direction = ui::Direction::BottomToTop;
  bar->handleRect = handle->getComponent<RectTransform>();
  auto* sr = view->addComponent<ui::ScrollRect>();
  sr->content = content->getComponent<RectTransform>();
  sr->horizontal = false;
  sr->movementType = ui::MovementType::Clamped;
  sr->setVerticalScrollbar(bar);
  frame(2);
  // Top of the content at the top of the view: the upper end.
  EXPECT_NEAR(sr->normalizedPosition().y, 1.0f, 1e-4f);
  // The handle shows the visible share of the content: 200 / 800 = 0.25.
  EXPECT_NEAR(bar->size(), 0.25f, 1e-4f);
  EXPECT_NEAR(bar->value(), 1.0f, 1e-4f);

  // The wheel scrolls down, and never past the end.
  Input::injectMouseMove(toScreen({400, 300}));
  Input::injectScroll(vec2(0, -1));
  frame(2);
  // One wheel step moves the content 40 units of the 600, so the position drops to about 0.933.
  EXPECT_NEAR(sr->normalizedPosition().y, 1.0f - 40.0f / 600.0f, 1e-3f);
  // A hundred steps would be 4000 units, far more than is left, so the position has to stop at 0.
  Input::injectScroll(vec2(0, -100));
  frame(2);
  EXPECT_NEAR(sr->normalizedPosition().y, 0.0f, 1e-4f);
  EXPECT_NEAR(bar->value(), 0.0f, 1e-4f);

  // Moving the scrollbar from code moves the content.
  bar->setValue(0.5f);
  frame(2);
  EXPECT_NEAR(sr->normalizedPosition().y, 0.5f, 1e-3f);
  // Half of the 600 units that can be scrolled.
  EXPECT_NEAR(content->getComponent<RectTransform>()->anchoredPosition.y, 300, 0.5f);

  // Dragging the content up by 100 pixels scrolls down by 100 units.
  Input::injectMouseButton(MouseButton::Left, true, toScreen({400, 300}));
  frame();
  // Small steps over several frames act like a real drag. GUI y falls from 300 to 200, which is
  // upwards on the screen.
  for (int i = 1; i <= 10; ++i) {
    Input::injectMouseMove(toScreen({400, 300.0f - 10.0f * float(i)}));
    frame();
  }
  Input::injectMouseButton(MouseButton::Left, false, toScreen({400, 200}));
  // Switched off before the frame that handles the release, so the content does not glide on past
  // 300 + 100 = 400.
  sr->inertia = false;
  frame(2);
  EXPECT_NEAR(content->getComponent<RectTransform>()->anchoredPosition.y, 400, 1.0f);
}

// ---------------------------------------------------------------- the GUI pass

TEST_F(UiTest, GuiPassRecordsImmediateDrawingHeadless) {
  Entity* e = world.createEntity("Locator");
  auto* d = e->addComponent<GuiDrawer>();
  d->tex = std::make_shared<Texture>(64, 32, false);
  d->tex->name = "marker";
  frame();
  const auto& recs = ui->drawRecords();
  // The world holds no canvas, so the two calls in onGui account for all the records, in call
  // order.
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].kind, ui::DrawRecord::Kind::Texture);
  EXPECT_TRUE(recs[0].gui);
  EXPECT_EQ(recs[0].texture, d->tex.get());
  expectRect(recs[0].rect, {10, 20, 64, 32});
  EXPECT_EQ(recs[1].kind, ui::DrawRecord::Kind::Label);
  EXPECT_EQ(recs[1].text, "Enemy 12m.");
  expectRect(recs[1].rect, {100, 200, 200, 30});
  // Outside a GUI pass nothing is drawn or recorded.
  EXPECT_FALSE(Gui::active());
  // The call itself is harmless outside a pass; the unchanged count shows that it was ignored.
  Gui::Label(GuiRect(0, 0, 1, 1), "late");
  EXPECT_EQ(ui->drawRecords().size(), 2u);
  // Records are per frame.
  e->setActive(false);
  frame();
  EXPECT_TRUE(ui->drawRecords().empty());
}

// ---------------------------------------------------------------- a real picture

TEST(UiPictureTest, MenuRendersOffscreen) {
  registerTestTypes();
  std::string err;
  WindowOptions wo;
  wo.width = 1280;
  wo.height = 720;
  wo.hidden = true;
  wo.vsync = false;
  // One window unit must be one pixel, because the checks below read the picture at 1280 by 720
  // coordinates.
  wo.highDpi = false;
  auto window = Window::create(wo, &err);
  if (!window) GTEST_SKIP() << "no GL ES 3 window here: " << err;
  Input::reset();
  // The picture needs a UI system tied to a window, which the fixture's headless one is not, so
  // the world is set up by hand here.
  World world{std::string(IW_TEST_DIR) + "/ui/assets"};
  InputSystem input(false);
  ui::UiSystem ui(world, window.get());
  ASSERT_FALSE(ui.headless());
  ui.setBackground(Color(0, 0, 0, 1));
  world.addSystem(input, SystemPhase::Input);
  world.addSystem(ui, SystemPhase::Gui);
  world.loadSceneNow("Menu");
  world.step(1.0f / 60.0f);
  world.step(1.0f / 60.0f);
  const iw::Image shot = ui.captureScreen();
  // The systems are locals destroyed before the world, so they are removed first, and before any
  // assertion that could return early.
  world.removeSystem(&ui);
  world.removeSystem(&input);
  ASSERT_EQ(shot.width, 1280);
  // The environment variable can redirect the picture; without it the file goes to the test output
  // folder.
  const char* out = std::getenv("IW_UI_SHOT");
  ASSERT_TRUE(shot.savePng(out ? out : test::outputPath("ui_menu.png"), &err)) << err;

  // Spot checks (y from the bottom): the play button is orange, the background blue-black,
  // the title white.
  auto px = [&](int x, int yTop) { return shot.pixel(x, 720 - 1 - yTop); };
  ui.layoutNow();
  const vec4 play = world.find("Canvas/Panel/Play")->getComponent<RectTransform>()->screenRect();
  const Color b = px(int(play.x + 30), int(play.y + play.w / 2));
  EXPECT_GT(b.r, 0.8f);
  EXPECT_GT(b.g, 0.35f);
  EXPECT_LT(b.b, 0.35f);
  const Color bg = px(40, 400);
  EXPECT_LT(bg.r, 0.15f);
  EXPECT_GT(bg.b, bg.r);
  const vec4 title = world.find("Canvas/Title")->getComponent<RectTransform>()->screenRect();
  int bright = 0;
  // Every second pixel along the middle row of the title is sampled. Asking for more than 20
  // bright ones shows that letters were drawn without depending on their exact shapes.
  for (int x = int(title.x); x < int(title.x + title.z); x += 2) {
    const Color t = px(x, int(title.y + title.w / 2));
    if (t.r > 0.9f && t.g > 0.9f && t.b > 0.9f) ++bright;
  }
  EXPECT_GT(bright, 20);
}

}  // namespace
}  // namespace iw

TEST(PainterTest, RecordsOfANewFrameStartEmptyAndReuseTheLastFramesTextBuffers) {
  iw::ui::Painter p;
  const bool up[3] = {false, false, false};
  // It has to be too long for the string's internal storage, so that data() points to a heap
  // buffer whose reuse can be recognised by its address.
  const std::string longText = "a text well past the short-string size";
  p.beginFrame(1280, 720, 0.016f, iw::vec2(0), up, iw::vec2(0));
  p.record(iw::ui::DrawRecord::Kind::Text, iw::vec4(0))->text = longText;
  const char* buffer = p.records()[0].text.data();
  // Starting a frame must hide the old records without destroying their strings, or the buffer
  // would be lost.
  p.beginFrame(1280, 720, 0.016f, iw::vec2(0), up, iw::vec2(0));
  EXPECT_TRUE(p.records().empty());
  iw::ui::DrawRecord* box = p.record(iw::ui::DrawRecord::Kind::Box, iw::vec4(0));
  EXPECT_TRUE(box->text.empty());  // the reused buffer holds nothing of last frame
  EXPECT_EQ(box->text.data(), buffer);
  // The new text has 34 characters against 38 before, so it fits the kept capacity and the address
  // must not change.
  box->text = "shorter, still past the short size";
  EXPECT_EQ(p.records()[0].text, "shorter, still past the short size");
  EXPECT_EQ(p.records()[0].text.data(), buffer);
}
