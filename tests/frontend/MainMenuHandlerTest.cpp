/*
 * Runs the main menu without its real scene: showroom, purchases, panels, enemy counter, level
 * choice and scene changes. Methods are called as the buttons would call them, and results are
 * read from the store, the active flags, the label texts and the analytics events. Ownership lives
 * in two places, a store key built from the clone's name and an unlocked flag in the cached
 * catalogue. Texts that follow the store, such as the balance, are refreshed by a world step, so
 * tests step before reading them.
 */
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "game/frontend/MainMenuHandler.h"
#include "game/frontend/MenuBoatDisplay.h"
#include "game/frontend/PlayerCars.h"
#include "game/frontend/PlayerCarsSpecUI.h"
#include "platform/core/World.h"
#include "platform/services/AnalyticsService.h"
#include "platform/store/Store.h"
#include "platform/ui/Graphic.h"

using namespace iw;

namespace {

// A small menu built in code: six panels, a loading screen, the showroom spot and its buttons,
// over a three-boat catalogue (free, 25000, 40000).
class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAllTypes();
    world.setStore(&store);
    world.addSystem(analytics, SystemPhase::Services);
  }

  // Builds the whole menu under an inactive root and switches it on last, so the handler starts
  // with its references set. Panels are appended to the fixture's list, so a test that builds a
  // second menu has to destroy the first and clear the list, or the new handler would get pointers
  // to dead panels.
  MainMenuHandler* makeMenu() {
    Entity* root = world.createEntity("Menu");
    root->setActive(false);
    for (int i = 0; i < 6; ++i) {
      Entity* p = world.createEntity("Panel" + std::to_string(i), root);
      p->setActive(false);
      panels.push_back(p);
    }
    loading = world.createEntity("Loading", root);
    loading->setActive(false);
    spot = world.createEntity("Spot", root);
    spot->setPosition(vec3(1, 2, 3));
    buy = world.createEntity("Buy", root);
    // The label is not handed to the handler, which has to find the text beneath the buy button it
    // was given.
    label = world.createEntity("Label", buy)->addComponent<ui::Text>();
    select = world.createEntity("Select", root);
    balance = world.createEntity("Balance", root)->addComponent<ui::Text>();
    counter = world.createEntity("Counter", root)->addComponent<ui::Text>();
    notEnough = world.createEntity("NotEnough", root);
    notEnough->setActive(false);
    notEnoughText = world.createEntity("Message", notEnough)->addComponent<ui::Text>();
    auto* m = root->addComponent<MainMenuHandler>();
    for (Entity* p : panels) m->Menus.push_back(p);
    m->loadingScreen = loading;
    m->carSpawnLocation = spot;
    m->buyCarButton = buy;
    m->selectCarButton = select;
    m->currency = balance;
    m->Count_Text = counter;
    m->notEnoughPanel = notEnough;
    m->notEnoughText = notEnoughText;
    root->setActive(true);
    return m;
  }
  // Reads the boat's own active flag, so the answer does not depend on whether its parents are
  // active.
  bool shown(const MainMenuHandler* m, int i) const { return m->createdCars[size_t(i)]->activeSelf(); }
  int shownCount(const MainMenuHandler* m) const {
    int n = 0;
    for (auto& c : m->createdCars) n += c->activeSelf();
    return n;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step(1.0f / 60);
  }

  World world{std::string(IW_TEST_DIR) + "/frontend/fixtures"};
  Store store;
  AnalyticsService analytics{world, ""};
  std::vector<Entity*> panels;
  Entity *loading = nullptr, *spot = nullptr, *buy = nullptr, *select = nullptr, *notEnough = nullptr;
  ui::Text *label = nullptr, *balance = nullptr, *counter = nullptr, *notEnoughText = nullptr;
};

TEST_F(MainMenuTest, ShowroomClonesHiddenWithStableNamesAndWrapsAround) {
  MainMenuHandler* m = makeMenu();
  ASSERT_EQ(m->createdCars.size(), 3u);
  EXPECT_EQ(shownCount(m), 0);
  // Clone names come from the template names, so ownership keys are found again next run.
  EXPECT_EQ(m->ownershipKey(0), "ShowBoatA(Clone)Owned");
  EXPECT_EQ(m->ownershipKey(2), "ShowBoatC(Clone)Owned");

  // Forward from the last boat wraps to 0, and back from 0 wraps to 2. The count of one after each
  // move shows that the boat before it was hidden.
  m->carIndex = 2;
  m->PositiveCarIndex();
  EXPECT_EQ(m->carIndex, 0);
  EXPECT_TRUE(shown(m, 0));
  EXPECT_EQ(shownCount(m), 1);
  EXPECT_EQ(m->createdCars[0]->position(), vec3(1, 2, 3));
  m->NegativeCarIndex();
  EXPECT_EQ(m->carIndex, 2);
  EXPECT_TRUE(shown(m, 2));
  EXPECT_EQ(shownCount(m), 1);
}

// The price of boat 0 is nothing, so showing it is enough to write its ownership key. No purchase
// takes place, and the select button appears straight away.
TEST_F(MainMenuTest, FreeBoatIsOwnedTheFirstTimeItIsShown) {
  MainMenuHandler* m = makeMenu();
  EXPECT_FALSE(store.hasKey("ShowBoatA(Clone)Owned"));
  m->SpawnCar();
  EXPECT_EQ(store.getInt("ShowBoatA(Clone)Owned"), 1);
  EXPECT_TRUE(select->activeSelf());
  EXPECT_FALSE(buy->activeSelf());
  // The label is emptied before the buy button goes.
  EXPECT_EQ(label->text, "");
}

TEST_F(MainMenuTest, BuyingNeedsTheWholePrice) {
  MainMenuHandler* m = makeMenu();
  m->PositiveCarIndex();  // boat 1, 25000
  EXPECT_TRUE(buy->activeSelf());
  EXPECT_FALSE(select->activeSelf());
  EXPECT_EQ(label->text, "BUY FOR\n25000");

  // A refused purchase changes nothing and says how much is missing.
  const std::vector<std::pair<int32_t, std::string>> refused = {
      {24999, "You need 1 more"}, {0, "You need 25000 more"}, {-50, "You need 25050 more"}};
  // What is missing is the price less the balance: 25000 - 24999 = 1, and with a debt of 50 it is
  // 25000 + 50 = 25050. Each round starts from the state the last refusal left, so a refusal that
  // changed something would show in the next one.
  for (auto& [balance, says] : refused) {
    store.setInt("Currency", balance);
    m->BuyCar();
    EXPECT_EQ(store.getInt("Currency"), balance);
    EXPECT_FALSE(store.hasKey("ShowBoatB(Clone)Owned"));
    EXPECT_TRUE(buy->activeSelf());
    EXPECT_TRUE(notEnough->activeSelf());
    EXPECT_EQ(notEnoughText->text, "NOT ENOUGH COINS\n" + says);
  }
  // Showing another boat takes the message away.
  m->PositiveCarIndex();
  EXPECT_FALSE(notEnough->activeSelf());
  m->NegativeCarIndex();

  // A refusal first, so the message is up and the purchase that follows has something to take
  // away.
  store.setInt("Currency", 24999);
  m->BuyCar();
  store.setInt("Currency", 25000);
  m->BuyCar();
  EXPECT_FALSE(notEnough->activeSelf());
  // The balance equals the price exactly, which is enough, and 25000 - 25000 leaves 0.
  EXPECT_EQ(store.getInt("Currency"), 0);
  EXPECT_EQ(store.getInt("ShowBoatB(Clone)Owned"), 1);
  EXPECT_TRUE(select->activeSelf());
  EXPECT_FALSE(buy->activeSelf());
  EXPECT_EQ(label->text, "");
  // The purchase also sets the flag in the catalogue shared through the world, not just the key in
  // the store.
  EXPECT_TRUE(PlayerCars::Instance(world)->cars[1].unlocked);

  m->SelectCar();
  EXPECT_EQ(store.getInt("SelectedPlayerCarIndex"), 1);
  // Choosing a boat clears the showroom, so no clone is left standing there.
  EXPECT_EQ(shownCount(m), 0);
}

TEST_F(MainMenuTest, InMemoryUnlockOutlivesTheMenu) {
  MainMenuHandler* m = makeMenu();
  store.setInt("ShowBoatC(Clone)Owned", 1);
  m->carIndex = 2;
  // Showing the boat with its key present copies the ownership into the catalogue flag, which is
  // what the rest of the test relies on.
  m->SpawnCar();
  // The flag stays in the cached catalogue for the rest of the run, even if the key goes.
  store.deleteAll();
  world.destroyImmediate(&m->entity());
  // These pointers died with the menu; left in the list they would be wired into the next one.
  panels.clear();
  MainMenuHandler* again = makeMenu();
  again->carIndex = 2;
  again->SpawnCar();
  // The key was deleted above, so finding it again means the flag alone counted as ownership and
  // the key was written anew.
  EXPECT_EQ(store.getInt("ShowBoatC(Clone)Owned"), 1);
  EXPECT_TRUE(select->activeSelf());
}

// EnableMenu acts as a switch: a closed panel opens and the others close, while an open one closes
// and leaves none. It also hides the loading screen, whichever panel was asked for.
TEST_F(MainMenuTest, PanelsOpenOneAtATimeAndASecondPressCloses) {
  MainMenuHandler* m = makeMenu();
  m->EnableMenu(panels[1]);
  m->EnableMenu(panels[2]);
  EXPECT_FALSE(panels[1]->activeSelf());
  EXPECT_TRUE(panels[2]->activeSelf());
  m->EnableMenu(panels[2]);
  for (Entity* p : panels) EXPECT_FALSE(p->activeSelf()) << p->name;
  loading->setActive(true);
  m->EnableMenu(panels[0]);
  EXPECT_FALSE(loading->activeSelf());
}

TEST_F(MainMenuTest, CalledByNextOpensPanelThreeOnce) {
  store.setInt("CalledByNext", 1);
  makeMenu();
  EXPECT_TRUE(panels[3]->activeSelf());
  // With 9 as the fallback, a 0 can only come from a key that is there and was set to 0; a deleted
  // key would read as 9.
  EXPECT_EQ(store.getInt("CalledByNext", 9), 0);
  world.destroyImmediate(world.find("Menu"));
  panels.clear();
  // The request was used up by the first menu, so a second one built on the same store opens no
  // panel.
  makeMenu();
  for (Entity* p : panels) EXPECT_FALSE(p->activeSelf());
}

TEST_F(MainMenuTest, BalanceAndEnemyCounterTexts) {
  // A leftover value that the counter must ignore when it starts, as the "0" below shows.
  store.setInt("Seleced_Vehicle_cars", 2);
  MainMenuHandler* m = makeMenu();
  store.setInt("Currency", 1250);
  frames(1);
  EXPECT_EQ(balance->text, "1250");
  EXPECT_EQ(counter->text, "0");

  // The counter starts at 0 whatever was stored: the first minus stores -1, and it stops there.
  m->EnemyNegativeCarIndex();
  frames(1);
  EXPECT_EQ(store.getInt("Seleced_Vehicle_cars"), -1);
  EXPECT_EQ(counter->text, "-1");
  // Already at the lower bound, so a second minus leaves -1 in place.
  m->EnemyNegativeCarIndex();
  EXPECT_EQ(store.getInt("Seleced_Vehicle_cars"), -1);
  // ... and up without a bound of its own: the free mode keeps it within its slots.
  for (int i = 0; i < 12; ++i) m->EnemyPositiveCarIndex();
  // Twelve presses up from -1 give 11.
  EXPECT_EQ(m->Count, 11);
  EXPECT_EQ(store.getInt("Seleced_Vehicle_cars"), 11);
}

// The counter shows the last enemy slot (0 is one enemy), so a line beside it says what it means.
TEST_F(MainMenuTest, TheEnemyCounterSaysHowManyBoatsTheFreeModeSpawns) {
  const struct {
    int32_t count;
    const char* text;
  } cases[] = {{-1, "no enemies: a quiet ride"}, {0, "1 enemy boat"}, {3, "4 enemy boats"}, {9, "10 enemy boats"},
               {40, "10 enemy boats"}, {INT32_MAX, "10 enemy boats"}};
  // The count is the index of the last slot, so the number of boats is one more: 3 means 4 boats,
  // and 9 fills all ten slots. Anything higher still says 10. INT32_MAX is there because adding
  // one to it before applying the limit would overflow.
  for (const auto& c : cases) EXPECT_EQ(MainMenuHandler::enemiesHint(c.count, 10), c.text) << c.count;
  MainMenuHandler* m = makeMenu();
  auto* hint = world.createEntity("Hint", &m->entity())->addComponent<ui::Text>();
  m->EnemiesHint = hint;
  frames(1);
  EXPECT_EQ(hint->text, "1 enemy boat");
  // One step down from 0 goes to -1, the value that stands for no enemies.
  m->EnemyNegativeCarIndex();
  frames(1);
  EXPECT_EQ(hint->text, "no enemies: a quiet ride");
}

TEST_F(MainMenuTest, LevelSelectionStoresReportsAndOpensTheShowroom) {
  MainMenuHandler* m = makeMenu();
  // One call does three things: it stores the level, reports it with the index in the event name,
  // and shows the first boat.
  m->SelectLevel(3);
  EXPECT_EQ(store.getInt("SelectedLevelIndex"), 3);
  ASSERT_FALSE(analytics.events().empty());
  EXPECT_EQ(analytics.events().back().name, "level_started_LevelSelection_3");
  EXPECT_EQ(m->carIndex, 0);
  EXPECT_TRUE(shown(m, 0));

  // Pairs a button's method with the event it must report, so another button of this kind needs
  // just one more row.
  struct Case { void (MainMenuHandler::*op)(); const char* event; };
  for (Case c : {Case{&MainMenuHandler::ExitButton, "level_started_OnExit_MainMenu"},
                 Case{&MainMenuHandler::ButtonNO, "level_started_OnExit_No"},
                 Case{&MainMenuHandler::playstat, "level_started_OnPlay_MainMenu"},
                 Case{&MainMenuHandler::Backstat, "level_started_levelBackBtn_levelSelection"},
                 Case{&MainMenuHandler::Backstat1, "level_started_BackBtn_PlayerSelection"}}) {
    (m->*c.op)();
    EXPECT_EQ(analytics.events().back().name, c.event);
  }
  m->QuitGame();
  EXPECT_EQ(analytics.events().back().name, "level_started_OnExit_Yes");
  // Quitting is a request that the world records; the test can go on after it.
  EXPECT_TRUE(world.quitRequested());
}

TEST_F(MainMenuTest, SelectCarAndGoWaitsTenSecondsOfGameTime) {
  MainMenuHandler* m = makeMenu();
  m->carIndex = 0;
  m->SpawnCar();
  m->SelectCarAndGo();
  EXPECT_TRUE(loading->activeSelf());
  // Index 0 is also what a missing key might read as, so the fallback of -5 shows that the choice
  // was really stored.
  EXPECT_EQ(store.getInt("SelectedPlayerCarIndex", -5), 0);
  // 590 frames at 60 a second are about 9.8 s, just short of the wait. Twenty more make about 10.2
  // s, just past it.
  frames(590);
  EXPECT_NE(world.activeScene().name, "GamePlay");
  frames(20);
  EXPECT_EQ(world.activeScene().name, "GamePlay");
}

TEST_F(MainMenuTest, FreeModeLoadsAtOnce) {
  MainMenuHandler* m = makeMenu();
  // No step is run before the check, so the scene has to change within the call itself.
  m->SelectCarAndGo_FreeMode();
  EXPECT_EQ(world.activeScene().name, "FreeModeScene");
}

TEST_F(MainMenuTest, SpecPanelsFollowTheArrowsAndWrap) {
  // Stored before the holder wakes, because the spec list opens at the chosen boat. Two presses
  // forward then go from 1 to 2 and round to 0, and one back returns to 2.
  store.setInt("SelectedPlayerCarIndex", 1);
  Entity* holder = world.createEntity("Specs");
  holder->setActive(false);
  auto* s = holder->addComponent<PlayerCarsSpecUI>();
  std::vector<Entity*> list;
  for (int i = 0; i < 3; ++i) {
    list.push_back(world.createEntity("Spec" + std::to_string(i), holder));
    list.back()->setActive(false);
    s->List.push_back(list.back());
  }
  holder->setActive(true);
  frames(1);
  EXPECT_TRUE(list[1]->activeSelf());
  s->PositiveCarIndex();
  s->PositiveCarIndex();
  EXPECT_EQ(s->carIndex, 0);
  EXPECT_TRUE(list[0]->activeSelf());
  EXPECT_FALSE(list[1]->activeSelf());
  s->NegativeCarIndex();
  EXPECT_EQ(s->carIndex, 2);
  EXPECT_TRUE(list[2]->activeSelf());
  EXPECT_FALSE(list[0]->activeSelf());
}

}  // namespace

TEST_F(MainMenuTest, TurntableShowsTheSelectedBoatUnlessTheShowroomShowsOne) {
  MainMenuHandler* m = makeMenu();
  store.setInt("SelectedPlayerCarIndex", 1);
  Entity* stage = world.createEntity("Turntable");
  auto* display = stage->addComponent<MenuBoatDisplay>();
  // The same spot the showroom uses, so the two boats would stand inside each other if both were
  // shown. That is why the turntable has to give way.
  display->spot = Ref<Entity>(spot);
  frames(1);
  Entity* boat = stage->find("TurntableBoat");
  ASSERT_NE(boat, nullptr);
  EXPECT_TRUE(boat->activeSelf());
  EXPECT_NEAR(glm::distance(boat->position(), vec3(1, 2, 3)), 0.0f, 1e-4f);

  m->carIndex = 2;
  // Forward from 2 wraps to boat 0, which is also the boat that SelectCar stores below.
  m->PositiveCarIndex();  // the showroom puts its own copy on the stage
  frames(1);
  EXPECT_FALSE(boat->activeSelf());
  m->SelectCar();  // stores boat 0 and clears the stage
  frames(2);
  // Looked up again instead of reusing the earlier pointer, since the choice went from boat 1 to
  // boat 0 and the display may have put a new copy on the stage.
  Entity* now = stage->find("TurntableBoat");
  ASSERT_NE(now, nullptr);
  EXPECT_TRUE(now->activeSelf());
  // Ownership keys are built from clone names, so a turntable copy that disturbed those names
  // would make bought boats look unowned.
  EXPECT_EQ(m->ownershipKey(0), "ShowBoatA(Clone)Owned") << "the showroom's own names are untouched";
}
