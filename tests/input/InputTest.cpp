/*
 * Checks what game code reads from Input after events have been fed in. Events enter either as SDL
 * events through InputSystem::handleEvent or through the static Input::inject calls, and frame()
 * then steps the world so that the system registered in the Input phase can publish them as that
 * frame's state. Presses, releases, deltas and scroll last a single step, while held state carries
 * over, so the number of frame() calls between an injection and a check matters. Input is static
 * and shared by the tests, which is why the fixture resets it before and after each one.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Screen.h"

namespace iw {
namespace {

class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    Input::reset();
    // Starts as unsupported so the touch test can show that an injected finger alone turns support
    // on.
    Input::setTouchSupported(false);
    Screen::setSize(800, 600);
    world.addSystem(input, SystemPhase::Input);
  }
  ~InputTest() override {
    // Members are destroyed in reverse order, input before world, so the system is unregistered
    // while both still exist.
    world.removeSystem(&input);
    Input::reset();
  }
  void frame() { world.step(1.0f / 60.0f); }

  World world;
  InputSystem input{false};
};

// SDL's key for the phone's back button arrives as Escape, which every back and pause button
// listens to.
TEST_F(InputTest, PhoneBackButtonIsEscape) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_AC_BACK;
  input.handleEvent(e);
  frame();
  EXPECT_TRUE(Input::getKeyDown("Escape"));
  e.type = SDL_KEYUP;
  input.handleEvent(e);
  frame();
  // Pressed as "Escape" above and released as "Esc" here: both names must resolve to the same key.
  EXPECT_TRUE(Input::getKeyUp("Esc"));
}

TEST_F(InputTest, KeysGoDownHoldAndUpByNameAndAlias) {
  Input::injectKey("Left Shift", true);
  Input::injectKey("RETURN", true);
  frame();
  EXPECT_TRUE(Input::getKeyDown("left shift"));
  EXPECT_TRUE(Input::getKey("Shift"));  // alias
  EXPECT_TRUE(Input::getKeyDown("Enter"));
  EXPECT_TRUE(Input::anyKeyDown());
  frame();
  EXPECT_FALSE(Input::getKeyDown("Left Shift"));
  EXPECT_TRUE(Input::getKey("Left Shift"));
  Input::injectKey("left shift", false);
  frame();
  EXPECT_TRUE(Input::getKeyUp("Left Shift"));
  EXPECT_FALSE(Input::getKey("Left Shift"));
  EXPECT_FALSE(Input::getKey("Space"));  // never seen
  // Down and up inside one frame still counts as a press that frame.
  Input::injectKey("Space", true);
  Input::injectKey("Space", false);
  frame();
  EXPECT_TRUE(Input::getKeyDown("Space"));
  EXPECT_TRUE(Input::getKeyUp("Space"));
  EXPECT_FALSE(Input::getKey("Space"));
}

TEST_F(InputTest, AxesFromKeysAndStickWithDeadZone) {
  struct Case {
    const char* key;
    float stickX;
    float horizontal;
  } cases[] = {
      {"D", 0, 1},       {"Left", 0, -1},       {"", 0.1f, 0},  // inside the dead zone
      {"", 1.0f, 1},     {"", -0.575f, -0.5f},  {"A", 1.0f, 0},  // key and stick cancel
  };
  for (auto& c : cases) {
    // Clears the previous case's key, which would otherwise still be held and add to this axis.
    Input::reset();
    if (*c.key) Input::injectKey(c.key, true);
    Input::injectGamepadAxis(GamepadAxis::LeftX, c.stickX);
    frame();
    // Past the dead zone the stick is rescaled rather than cut: -0.575 reads -0.5, which fits a
    // zone of 0.15, as (0.575 - 0.15) / (1 - 0.15) = 0.5.
    EXPECT_NEAR(Input::getAxis("Horizontal"), c.horizontal, 1e-4f) << c.key << " " << c.stickX;
  }
  EXPECT_TRUE(Input::gamepadConnected());  // injected pad input counts as a pad
  Input::reset();
  Input::injectKey("W", true);
  Input::injectKey("Up", true);
  frame();
  EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 1);  // two keys for one direction do not add
}

TEST_F(InputTest, TouchesKeepIdsAndPhasesAndBecomePointers) {
  Input::injectTouch(7, TouchPhase::Began, {100, 100});
  Input::injectTouch(9, TouchPhase::Began, {700, 100});
  frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_TRUE(Input::touchSupported());
  EXPECT_EQ(Input::touch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::touch(1).id, 9);
  EXPECT_EQ(Input::pointers().size(), 2u);
  EXPECT_TRUE(Input::pointers()[0].pressedThisFrame);

  Input::injectTouch(7, TouchPhase::Moved, {120, 90});
  frame();
  EXPECT_EQ(Input::touch(0).phase, TouchPhase::Moved);
  // Delta is measured from the previous frame's position: (120 - 100, 90 - 100).
  EXPECT_EQ(Input::touch(0).delta, vec2(20, -10));
  // Finger 9 sent no event this frame, yet it stays listed and turns from Began to Stationary.
  EXPECT_EQ(Input::touch(1).phase, TouchPhase::Stationary);

  Input::injectTouch(9, TouchPhase::Ended, {700, 100});
  frame();
  EXPECT_EQ(Input::touch(1).phase, TouchPhase::Ended);  // seen once as ended
  EXPECT_TRUE(Input::pointers()[1].releasedThisFrame);
  // An ended touch still counts as active in the frame that reports it; the next step drops it,
  // leaving finger 7.
  EXPECT_TRUE(Input::anyTouchActive());
  frame();
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::touch(5).id, 0);  // out of range reads as an empty touch
}

TEST_F(InputTest, MouseFromTouchIsNotASecondPointer) {
  Input::injectMouseButton(MouseButton::Left, true, {10, 20});
  frame();
  ASSERT_EQ(Input::pointers().size(), 1u);
  EXPECT_EQ(Input::pointers()[0].id, Pointer::kMousePointer);
  // GUI y runs down from the top, so on the 600-pixel screen 600 - 20 = 580.
  EXPECT_EQ(Input::mouseGuiPosition(), vec2(10, 580));
  Input::injectMouseButton(MouseButton::Left, false, {10, 20});
  frame();
  // SDL's mouse copy of a finger: mouse readers see it, widgets only see the finger.
  Input::injectTouch(1, TouchPhase::Began, {50, 50});
  Input::injectMouseButton(MouseButton::Left, true, {50, 50}, true);
  frame();
  EXPECT_TRUE(Input::getMouseButton(MouseButton::Left));
  ASSERT_EQ(Input::pointers().size(), 1u);
  EXPECT_EQ(Input::pointers()[0].id, 1);
}

TEST_F(InputTest, ScrollAndMovementArePerFrame) {
  Input::injectMouseMove({100, 100});
  frame();
  // The step above makes (100, 100) the baseline; without it the delta would not be measured from
  // there.
  Input::injectMouseMove({130, 90});
  Input::injectScroll({0, 1});
  Input::injectScroll({0, 2});
  frame();
  EXPECT_EQ(Input::mouseDelta(), vec2(30, -10));
  // The axis is a tenth of the pixel delta, 30 to 3, while the two scroll events simply add up, 1
  // + 2 = 3.
  EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 3);
  EXPECT_EQ(Input::mouseScrollDelta(), vec2(0, 3));
  frame();
  EXPECT_EQ(Input::mouseDelta(), vec2(0));
  EXPECT_EQ(Input::mouseScrollDelta(), vec2(0));
}

TEST_F(InputTest, LosingFocusReleasesEverythingHeld) {
  int calls = 0;
  bool last = true;
  Input::addFocusListener([&](bool f) {
    ++calls;
    last = f;
  });
  Input::injectKey("W", true);
  Input::injectMouseButton(MouseButton::Left, true, {1, 1});
  Input::injectGamepadButton(GamepadButton::A, true);
  Input::injectTouch(3, TouchPhase::Began, {5, 5});
  frame();
  Input::injectFocus(false);
  frame();
  EXPECT_TRUE(Input::focusLostThisFrame());
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(last);
  EXPECT_FALSE(Input::getKey("W"));
  // The forced release also raises the key-up edge, so code waiting for a release still gets one.
  EXPECT_TRUE(Input::getKeyUp("W"));
  EXPECT_FALSE(Input::getMouseButton(MouseButton::Left));
  EXPECT_FALSE(Input::gamepadButton(GamepadButton::A));
  // Unlike a finger that ends normally, a cancelled one is already inactive in the same frame.
  EXPECT_FALSE(Input::anyTouchActive());  // fingers are cancelled too
}

}  // namespace
}  // namespace iw
