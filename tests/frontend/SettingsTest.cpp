/*
 * Checks that the settings panel, the store and the widgets stay in step when any one of them
 * changes, and that quality and ram assist choices take effect outside the panel. makeSettings
 * builds the panel on an inactive entity, wires its widgets and only then activates it, so a test
 * that needs earlier saved values writes them to the store first. Tests then act through the
 * widgets or the panel's operations and read back the store, step frames only where time matters,
 * and use the widget pointers the fixture keeps.
 */
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "game/combat/RamAssist.h"
#include "game/frontend/MainMenuHandler.h"
#include "game/frontend/Settings.h"
#include "platform/core/World.h"
#include "platform/render/Quality.h"
#include "platform/store/Store.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"

using namespace iw;

namespace {

// The settings panel wired as the menu scene wires it: the widgets' notifications call the
// panel's operations, so writes from code cascade like a player's changes.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAllTypes();
    world.setStore(&store);
  }

  // With inMenu false there is no MainMenuHandler and panels stays empty, so a test that indexes
  // panels needs the default.
  Settings* makeSettings(bool inMenu = true) {
    if (inMenu) {
      Entity* m = world.createEntity("Menu");
      // Kept inactive until all six panels are in Menus, so the handler does not wake with a
      // half-filled list.
      m->setActive(false);
      auto* h = m->addComponent<MainMenuHandler>();
      for (int i = 0; i < 6; ++i) {
        panels.push_back(world.createEntity("Panel" + std::to_string(i), m));
        panels.back()->setActive(false);
        h->Menus.push_back(panels.back());
      }
      m->setActive(true);
    }
    Entity* root = world.createEntity("Settings");
    root->setActive(false);
    sounds = world.createEntity("Sounds", root)->addComponent<ui::Slider>();
    music = world.createEntity("Music", root)->addComponent<ui::Slider>();
    toggle = world.createEntity("Toggle", root)->addComponent<ui::Toggle>();
    for (auto* s : {sounds, music}) s->setValueWithoutNotify(1);
    toggle->setIsOnWithoutNotify(true);
    // The order is relied on below: marks[0] is low, marks[1] medium and marks[2] high.
    for (const char* n : {"Low", "Medium", "High"}) marks.push_back(world.createEntity(n, root)->addComponent<ui::Image>());
    auto* s = root->addComponent<Settings>();
    s->IsMainMenu = inMenu;
    s->SoundsSlider = sounds;
    s->MusicSlider = music;
    s->SteerSenstivityToggle = toggle;
    s->low = marks[0];
    s->medium = marks[1];
    s->high = marks[2];
    sounds->valueChanged.add([s](float v) { s->OnSoundValueChange(v); });
    music->valueChanged.add([s](float v) { s->OnMusicValueChange(v); });
    toggle->valueChanged.add([s](bool on) { s->RecomendedSenstivty(on); });
    // Activating comes last because the panel loads the store here; tests read the loaded values
    // straight after, without stepping a frame.
    root->setActive(true);
    return s;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step(1.0f / 60);
  }

  World world{std::string(IW_TEST_DIR) + "/frontend/fixtures"};
  Store store;
  std::vector<Entity*> panels;
  ui::Slider *sounds = nullptr, *music = nullptr;
  ui::Toggle* toggle = nullptr;
  std::vector<ui::Image*> marks;
};

TEST_F(SettingsTest, FreshStoreStartsRecommendedAtFullVolume) {
  makeSettings();
  EXPECT_FLOAT_EQ(sounds->value(), 1.0f);
  EXPECT_FLOAT_EQ(music->value(), 1.0f);
  EXPECT_TRUE(toggle->isOn());
  // The fallback of -1 is neither 0 nor 1, so a key that was not written fails the check.
  EXPECT_EQ(store.getInt("RecomendedTiltSenstivity", -1), 1);
  EXPECT_FLOAT_EQ(store.getFloat("SteerSenstivity", -1), 1.0f);
}

TEST_F(SettingsTest, MovingAVolumeSwitchesTheOptionOffAndSwitchingItOnResetsBoth) {
  makeSettings();
  music->setValue(0.4f);
  EXPECT_FLOAT_EQ(store.getFloat("MusicVolume"), 0.4f);
  EXPECT_EQ(store.getInt("RecomendedTiltSenstivity", -1), 0);
  EXPECT_FALSE(toggle->isOn());

  sounds->setValue(0.25f);
  // The volumes stand at 0.4 and 0.25, so the reset has to move both sliders.
  toggle->setIsOn(true);
  // The slider notifications switch it off in between; the last step turns it on again.
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(store.getInt("RecomendedTiltSenstivity", -1), 1);
  EXPECT_FLOAT_EQ(store.getFloat("MusicVolume"), 1.0f);
  EXPECT_FLOAT_EQ(store.getFloat("SoundsVolume"), 1.0f);
  EXPECT_FLOAT_EQ(store.getFloat("SteerSenstivity"), 1.0f);
  EXPECT_FLOAT_EQ(music->value(), 1.0f);
  EXPECT_FLOAT_EQ(sounds->value(), 1.0f);
}

TEST_F(SettingsTest, StoredManualVolumesComeBackWithTheOptionOff) {
  store.setFloat("MusicVolume", 0.3f);
  store.setFloat("SoundsVolume", 0.6f);
  store.setInt("RecomendedTiltSenstivity", 0);
  // The slider listeners are already connected while loading, so this also shows that setting one
  // slider does not overwrite the other's stored volume.
  makeSettings();
  EXPECT_FLOAT_EQ(music->value(), 0.3f);
  EXPECT_FLOAT_EQ(sounds->value(), 0.6f);
  EXPECT_FALSE(toggle->isOn());
}

TEST_F(SettingsTest, HighQualityShowsTheWaitPanelThenTheSettingsMenu) {
  Settings* s = makeSettings();
  // Opens another panel first, so the button has to close it as well as show panel 5.
  panels[2]->setActive(true);
  s->GraphicsHigh();
  EXPECT_EQ(Quality::current(), 5);
  EXPECT_TRUE(marks[2]->enabled());
  EXPECT_FALSE(marks[0]->enabled());
  EXPECT_FALSE(marks[1]->enabled());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(panels[size_t(i)]->activeSelf(), i == 5) << i;
  // 55 frames are about 0.92 s and the 10 after them make about 1.08 s, so the change to panel 4
  // must fall around one second without depending on an exact frame.
  frames(55);
  EXPECT_TRUE(panels[5]->activeSelf());
  frames(10);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(panels[size_t(i)]->activeSelf(), i == 4) << i;
}

TEST_F(SettingsTest, OutsideTheMenuAQualityButtonOnlySetsQualityAndMarks) {
  Settings* s = makeSettings(false);
  s->GraphicsLow();
  EXPECT_EQ(Quality::current(), 0);
  EXPECT_TRUE(marks[0]->enabled());
  EXPECT_FALSE(marks[2]->enabled());
  EXPECT_FALSE(s->isInvoking("DisableLoading"));
  s->GraphicsMedium();
  // The buttons pick levels 0, 2 and 5, so a button's position is not its quality level.
  EXPECT_EQ(Quality::current(), 2);
  EXPECT_TRUE(marks[1]->enabled());
  EXPECT_FALSE(marks[0]->enabled());
}

TEST_F(SettingsTest, SteeringSliderKeepsItsValueForTheBoats) {
  Settings* s = makeSettings();
  // Called directly because the fixture wires no steering slider.
  s->OnSteerSenstivtyValueChange(0.7f);
  EXPECT_FLOAT_EQ(store.getFloat("SteerSenstivity"), 0.7f);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(store.getInt("RecomendedTiltSenstivity", -1), 0);
}

TEST_F(SettingsTest, RamAssistSettingReachesTheBoatAtStartAndWhenSwitchedDuringAPause) {
  // Switched off in an earlier run: the boat of a new level starts with it off.
  store.setInt("RamAssist", 0);
  auto* assist = world.createEntity("PlayerBoat")->addComponent<RamAssist>();
  frames(1);
  EXPECT_FALSE(assist->enabledByPlayer);

  // The pause panel's toggle shows the stored choice and, switched, acts on the boat at once.
  Settings* s = makeSettings(false);
  auto* ram = world.createEntity("RamToggle")->addComponent<ui::Toggle>();
  ram->valueChanged.add([s](bool on) { s->OnRamAssistChange(on); });
  s->RamAssistToggle = ram;
  // The toggle was assigned after makeSettings had activated the panel, so awake runs again to
  // load the stored choice into it.
  s->awake();
  EXPECT_FALSE(ram->isOn());
  ram->setIsOn(true);
  EXPECT_TRUE(assist->enabledByPlayer);
  EXPECT_EQ(store.getInt("RamAssist", -1), 1);
  ram->setIsOn(false);
  EXPECT_FALSE(assist->enabledByPlayer);
  EXPECT_EQ(store.getInt("RamAssist", -1), 0);
}

TEST_F(SettingsTest, RamAssistIsOnForAPlayerWhoNeverChose) {
  auto* assist = world.createEntity("PlayerBoat")->addComponent<RamAssist>();
  frames(1);
  EXPECT_TRUE(assist->enabledByPlayer);
  // The fixture leaves RamAssistToggle unset, so the default must reach the store even without
  // that widget.
  makeSettings();
  EXPECT_EQ(store.getInt("RamAssist", -1), 1);
}

}  // namespace
