/*
 * Exercises the rebinding of gamepad controls, from the settings component through the store to
 * the keys the boat drives with. A binding is made either directly by action index and control
 * name or by listening for the next pad press, and both ways end in a stored name. Reading a
 * binding checks that name and falls back to the default when it is unknown. Presses are injected
 * into global input and take a world step to be noticed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "game/GameTypes.h"
#include "game/frontend/ControlsSettings.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/store/Store.h"
#include "platform/ui/Graphic.h"
#include "platform/vehicle/DriveControls.h"

using namespace iw;

namespace {

class ControlsSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::reset();
    registerAllTypes();
    world.addSystem(input, SystemPhase::Input);
    world.setStore(&store);
    Entity* e = world.createEntity("Controls");
    // Kept inactive while its label and component are put together, so the component first wakes
    // with BoostPad already set.
    e->setActive(false);
    boostPad = world.createEntity("BoostPad", e)->addComponent<ui::Text>();
    controls = e->addComponent<ControlsSettings>();
    controls->BoostPad = boostPad;
    e->setActive(true);
    frames(1);
  }
  void TearDown() override { Input::reset(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step(1.0f / 60);
  }
  // Press and release each get a frame of their own; without a step between them the press would
  // never be seen.
  void tap(const char* control) {
    Input::injectGamepadControl(control, 1);
    frames(1);
    Input::injectGamepadControl(control, 0);
    frames(1);
  }

  // The store outlives the world: the controls read it as they are disabled on the way out.
  Store store;
  World world{IW_ASSET_DIR};
  InputSystem input{false};
  ControlsSettings* controls = nullptr;
  ui::Text* boostPad = nullptr;
};

TEST_F(ControlsSettingsTest, BindingAPadControlSwapsOnAClashAndRefusesWhatIsNotFree) {
  EXPECT_EQ(controls->padOf(0), "Right Trigger");
  EXPECT_EQ(controls->padOf(4), "A");
  // Action 4 asks for the control that action 0 holds, so the two trade places and no control ends
  // up driving two actions.
  ASSERT_TRUE(controls->BindPad(4, "right trigger"));  // names are case-blind, kept as listed
  EXPECT_EQ(store.getString("PadBoost"), "Right Trigger");
  EXPECT_EQ(controls->padOf(0), "A") << "accelerate takes boost's old control";
  for (const char* bad : {"Dpad Up", "Back", "Start", "Guide", "Nope", ""}) EXPECT_FALSE(controls->BindPad(1, bad)) << bad;
  // One past the last action, 4, so even a free control is refused.
  EXPECT_FALSE(controls->BindPad(5, "X"));
  EXPECT_EQ(controls->padOf(1), "Left Trigger");
  store.setString("PadReverse", "Dpad Sideways");  // a stored name from nowhere reads as the default
  EXPECT_EQ(controls->padOf(1), "Left Trigger");
  // Clears the swap as well as the unknown stored name.
  controls->ResetKeys();
  EXPECT_EQ(controls->padOf(0), "Right Trigger");
  EXPECT_EQ(controls->padOf(4), "A");
}

TEST_F(ControlsSettingsTest, ListeningTakesTheNextPadPressAndBackKeepsTheOldOne) {
  Input::injectGamepadControl("Y", 1);  // held before listening: not the choice
  frames(1);
  controls->ListenPadBoost();
  EXPECT_EQ(boostPad->text, "PRESS A BUTTON");
  // Y stays down through these frames without being taken, so listening needs a fresh press and
  // not just a control that is down.
  frames(3);
  EXPECT_EQ(controls->listening(), 4);
  Input::injectGamepadControl("Y", 0);
  frames(1);
  Input::injectGamepadControl("Left Stick Up", 0.2f);  // inside the dead zone: nothing
  frames(1);
  EXPECT_EQ(controls->listening(), 4);
  tap("Left Stick Up");
  EXPECT_EQ(controls->listening(), -1);
  EXPECT_EQ(store.getString("PadBoost"), "Left Stick Up");
  EXPECT_EQ(boostPad->text, "Left Stick Up");

  controls->ListenPadBoost();
  frames(1);
  // Back cannot be bound, which leaves it free to cancel: listening ends and the stored control
  // stays.
  tap("Back");
  EXPECT_EQ(controls->listening(), -1);
  EXPECT_EQ(store.getString("PadBoost"), "Left Stick Up");
  controls->ListenPadBoost();
  Input::injectKey("Escape", true);
  frames(2);
  EXPECT_EQ(controls->listening(), -1);
  EXPECT_EQ(boostPad->text, "Left Stick Up");
  Input::injectKey("Escape", false);
  frames(1);
  // A key does not count as a pad control.
  controls->ListenPadBoost();
  Input::injectKey("Q", true);
  frames(2);
  EXPECT_EQ(controls->listening(), 4);
}

TEST_F(ControlsSettingsTest, ChosenControlsSurviveARestartAndReachTheBoat) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "controls-restart";
  // Clears what an interrupted run may have left, so the first store starts empty.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "progress.db").string();
  {
    Store saved(file);
    world.setStore(&saved);
    ASSERT_TRUE(controls->BindPad(0, "X"));
    ASSERT_TRUE(controls->BindPad(2, "Right Stick Left"));
    // The world must let go of the saved store before the scope ends and destroys it. Closing it
    // there also means the values below are read back from disk.
    world.setStore(&store);
  }
  Store reopened(file);
  world.setStore(&reopened);
  const DriveSettings::Keys k = DriveSettings::keys(world);
  EXPECT_EQ(k.padAccelerate, "X");
  EXPECT_EQ(k.padLeft, "Right Stick Left");
  // Boost was never bound in this store, so its default comes through beside the chosen ones.
  EXPECT_EQ(k.padBoost, "A");
  reopened.setString("PadReverse", "Dpad Sideways");
  EXPECT_EQ(DriveSettings::keys(world).padReverse, "Left Trigger") << "no such control: the default drives";
  world.setStore(&store);
  std::filesystem::remove_all(dir);
}

}  // namespace
