/*
 * Runs a small fixture level step by step and checks spawning, money, pausing, endings, the
 * countdown, the typed briefing and the move to the next level. A test writes its level into the
 * Store, loads the scene, calls the handlers that buttons or kills would call, then reads back
 * panels, labels, stored values and logged events. Labels change during a step, so a test that
 * reads one after a direct call runs a frame first. GameManager, TimeController and UiManager are
 * reached through static instances that belong to the loaded scene, and Input is static as well.
 */
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "game/level/EnemiesCount.h"
#include "game/level/GameManager.h"
#include "game/level/ObjectiveHandler.h"
#include "game/level/TimeController.h"
#include "game/level/Typing.h"
#include "game/level/UiManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/services/AnalyticsService.h"
#include "platform/store/Store.h"

using namespace iw;

namespace {

// Member order matters: the world keeps a pointer to the store and the analytics service refers to
// the world, so each is declared after what it uses and destroyed before it.
class LevelPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAllTypes();
    world.addSystem(analytics, SystemPhase::Services);
  }

  // Loads the fixture level with the given store contents already written.
  void play(int level, int vehicle = 0) {
    store.setInt("SelectedLevelIndex", level);
    store.setInt("SelectedPlayerCarIndex", vehicle);
    start();
  }
  // The store must be set before the load, because the level picks its index from it. The single
  // step afterwards means a test sees a level that has already run one frame.
  void start() {
    world.setStore(&store);
    world.setBuildList({"LevelFixture", "GamePlay", "MainMenu"});
    world.loadSceneNow("LevelFixture");
    world.step(dt);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  // Rounds to the nearest whole frame: 0.15 s gives 9 frames and 0.12 s (7.2 frames) gives 7.
  void seconds(float s) { frames(int(s / dt + 0.5f)); }
  GameManager& gm() { return *GameManager::instance; }
  // A path that isn't found yields a readable marker instead of a crash, but an entity that is
  // found must carry a ui::Text.
  std::string text(const char* path) {
    Entity* e = world.find(path);
    return e ? e->getComponent<ui::Text>()->text : "<missing>";
  }
  bool active(const char* path) { return world.find(path)->activeSelf(); }
  std::vector<std::string> events() {
    std::vector<std::string> out;
    for (auto& e : analytics.events()) out.push_back(e.name);
    return out;
  }
  bool logged(const std::string& name) {
    for (auto& e : events())
      if (e == name) return true;
    return false;
  }

  const float dt = 1.0f / 60.0f;
  Store store;
  World world{std::string(IW_TEST_DIR) + "/fixtures/assets"};
  AnalyticsService analytics{world, ""};
};

TEST_F(LevelPlay, SpawnTableAndPlayerStart) {
  // Neighbouring levels share slots, so these ranges overlap. An index past the last level gives
  // an empty list.
  const std::vector<std::pair<int, std::vector<int32_t>>> table = {
      {0, {0}}, {1, {0, 1}}, {5, {0, 1, 2, 3}}, {6, {3, 4, 5, 6}}, {8, {4, 5, 6, 7, 8}}, {9, {6, 7, 8, 9}}};
  for (auto& [level, slots] : table) EXPECT_EQ(GameManager::spawnSlots(level), slots) << "level " << level;
  EXPECT_TRUE(GameManager::spawnSlots(10).empty());

  play(6, 1);
  std::vector<float> xs;
  for (Entity* e : world.findAllWithTag("Enemy")) xs.push_back(e->position().x);
  // Sorted so that the check doesn't depend on the order in which the tag search returns the
  // enemies. In the fixture, slot 3 stands at x 30 and slot 6 at x 60.
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<float>{30, 40, 50, 60}));  // slots 3 to 6, active
  Entity* player = gm().Player_Vehicle.get();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->tag, "Player");
  EXPECT_NEAR(player->position().x, 60, 1e-4);
  EXPECT_NEAR(player->eulerAngles().y, 60, 1e-3);
  EXPECT_EQ(gm().total(), 4);
  EXPECT_TRUE(active("Canvas/MiniMap"));
}

TEST_F(LevelPlay, FreshStorePlaysLevelZero) {
  // Calls start() directly so that no level or vehicle is written; a missing index has to read as
  // level 0.
  start();
  EXPECT_EQ(gm().Level_Index, 0);
  EXPECT_EQ(world.findAllWithTag("Enemy").size(), 1u);
  EXPECT_EQ(text("Canvas/Enemies"), " 1");
  EXPECT_EQ(text("Canvas/Currency"), " 0");
}

TEST_F(LevelPlay, DriveControlsAppearAfterFiveSecondsOrOnResume) {
  play(0);
  EXPECT_FALSE(active("Canvas/Controls"));
  seconds(3);
  gm().PauseGame();
  EXPECT_EQ(world.time().timeScale, 0);
  EXPECT_TRUE(active("Canvas/PausePanel"));
  seconds(10);  // timed calls wait while paused
  EXPECT_FALSE(active("Canvas/Controls"));
  gm().ResumeGame();
  // About 3 s of game time have passed, short of the five, so it is the resume that shows the
  // controls.
  EXPECT_TRUE(active("Canvas/Controls"));
  EXPECT_FALSE(active("Canvas/PausePanel"));
  // Takes game time to about 6 s, past the moment of the timed call, which must leave the controls
  // showing.
  seconds(3);
  EXPECT_TRUE(active("Canvas/Controls"));
  EXPECT_EQ(events(), (std::vector<std::string>{"level_started_PauseGame_0", "level_started_ResumeGame_0"}));
}

TEST_F(LevelPlay, KillsPayAndLastKillCompletes) {
  store.setInt("Currency", 0);
  play(1);
  ASSERT_EQ(gm().total(), 2);
  gm().Enemy_Count();
  EXPECT_EQ(gm().count(), 1);
  // The first kill pays 150; the last one below adds 300 within the same call that completes the
  // level.
  EXPECT_EQ(store.getInt("Currency"), 150);
  EXPECT_FALSE(active("Canvas/CompletePanel"));
  gm().Enemy_Count();
  EXPECT_EQ(store.getInt("Currency"), 450);
  EXPECT_EQ(world.time().timeScale, 0);
  EXPECT_TRUE(active("Canvas/CompletePanel"));
  EXPECT_FALSE(active("Canvas/MiniMap"));
  EXPECT_TRUE(gm().success);
  EXPECT_EQ(store.getInt("UnlockedLevels"), 2);  // absent: the completed level's index + 1
  EXPECT_EQ(events().back(), "level_completed_Success_1");
  // The labels are redrawn by a step, and this must work with the time scale at 0.
  frames(1);
  EXPECT_EQ(text("Canvas/Currency"), " 450");
  EXPECT_EQ(text("Canvas/Enemies"), " 0");
}

// The unlock counts up from the stored value, not from the level played: winning level 0 with 3
// stored gives 4, not 1. Level 0 has one enemy, so one call wins it.
TEST_F(LevelPlay, UnlockAddsOneToWhatIsStored) {
  store.setInt("UnlockedLevels", 3);
  play(0);
  gm().Enemy_Count();
  EXPECT_EQ(store.getInt("UnlockedLevels"), 4);
}

TEST_F(LevelPlay, FailAndTimesUp) {
  play(0);
  gm().OnTimesUp();
  // Running out of time through this handler shows the fail panel and stops time but leaves the
  // flag down; OnFail is what raises it.
  EXPECT_FALSE(gm().fail);
  EXPECT_TRUE(active("Canvas/FailPanel"));
  EXPECT_EQ(world.time().timeScale, 0);
  gm().OnFail();
  EXPECT_TRUE(gm().fail);
}

// Focus and background events as SDL reports them, applied like the start of a frame would.
void lifecycle(bool focused, bool background) {
  Input::injectFocus(focused);
  Input::injectBackground(background);
  Input::newFrame();
}

TEST_F(LevelPlay, FocusLossPausesAndNothingResumesByItself) {
  play(0);
  seconds(1);
  lifecycle(false, false);
  EXPECT_TRUE(gm().pause);
  EXPECT_EQ(world.time().timeScale, 0);
  EXPECT_TRUE(active("Canvas/PausePanel"));
  // Kept as a double and compared exactly below, so even one frame of game time slipping through
  // would show.
  const double paused = world.time().gameTimeExact;
  lifecycle(false, true);  // then to the background, and back
  lifecycle(true, false);
  seconds(2);
  EXPECT_TRUE(gm().pause);
  EXPECT_TRUE(active("Canvas/PausePanel"));
  EXPECT_EQ(world.time().gameTimeExact, paused);
  // Focus loss and the move to the background are two signals, yet they must log a single pause.
  EXPECT_EQ(events(), (std::vector<std::string>{"level_started_PauseGame_0"}));
  gm().ResumeGame();
  EXPECT_EQ(world.time().timeScale, 1);
  // Input is static and outlives the fixture, so the injected state is cleared before the next
  // test.
  Input::reset();
}

// Escape and the pause button stay live under the end panels; neither they nor a focus loss
// may pause a finished level (which would run on and time out after a resume).
TEST_F(LevelPlay, OnlyALevelInPlayPauses) {
  // The last row is the control case: a level that is already paused must stay paused and must not
  // log a second pause.
  const std::vector<std::pair<const char*, void (GameManager::*)()>> ends = {
      {"completed", &GameManager::OnSuccess}, {"failed", &GameManager::OnFail},
      {"time's up", &GameManager::OnTimesUp}, {"paused", &GameManager::PauseGame}};
  for (auto& [name, end] : ends) {
    SCOPED_TRACE(name);
    play(0);
    (gm().*end)();
    // False after the three endings and true after PauseGame; the calls below must leave it as it
    // is.
    const bool wasPaused = gm().pause;
    const size_t logged = events().size();
    gm().PauseGame();
    lifecycle(false, false);
    lifecycle(true, false);
    EXPECT_EQ(gm().pause, wasPaused);
    EXPECT_EQ(active("Canvas/PausePanel"), wasPaused);
    EXPECT_EQ(events().size(), logged);
    EXPECT_EQ(world.time().timeScale, 0);
  }
  Input::reset();
}

TEST_F(LevelPlay, NextLevelStoresRaisedIndexAndLoadsAfterTheStep) {
  play(2);
  GameManager* old = &gm();
  // runAsStep stands in for a button pressed during a frame. The load is held until the step ends,
  // so the old manager is still valid inside the lambda and must not be used after it.
  world.runAsStep([&] {
    old->NextLevel();
    EXPECT_EQ(GameManager::instance, old) << "the load waits for the step to end";
  });
  EXPECT_EQ(store.getInt("SelectedLevelIndex"), 3);
  EXPECT_EQ(world.time().timeScale, 1);
  EXPECT_EQ(events().back(), "level_started_NextLevel_3");
  EXPECT_EQ(world.activeScene().name, "GamePlay");
  ASSERT_NE(GameManager::instance, nullptr);
  EXPECT_EQ(gm().Level_Index, 3);

  // Level 3 is playing but 9 is stored. Raising the playing level's index would store 4, so this
  // also shows that the stored index is the one that counts.
  store.setInt("SelectedLevelIndex", 9);
  world.runAsStep([&] { gm().NextLevel(); });
  EXPECT_EQ(store.getInt("SelectedLevelIndex"), 9);  // never past the last level
}

// Seconds are rounded down, so 59.5 shows 59, and negative time shows as zero. Minutes get a fixed
// leading 0 rather than padding to two digits, which is why 600 s reads 010:00.
TEST_F(LevelPlay, TimerDisplayTable) {
  const std::vector<std::pair<float, std::string>> table = {
      {125, "02:05"}, {59.5f, "00:59"}, {600, "010:00"}, {9, "00:09"}, {70, "01:10"}, {-0.01f, "00:00"}, {0, "00:00"}};
  for (auto& [t, s] : table) EXPECT_EQ(TimeController::display(t), s) << t;
}

TEST_F(LevelPlay, TimerCountsDownPausesAndTimesOutOnce) {
  play(9);  // 59 seconds
  EXPECT_EQ(text("Canvas/Timer"), "00:59");
  world.setTimeScale(0);
  seconds(5);
  // The label runs one step behind the clock. Play's single step showed 59 and left about 58.98 s,
  // which the first paused step shows as 58.
  EXPECT_EQ(text("Canvas/Timer"), "00:58");  // frozen where it stood
  world.setTimeScale(1);
  seconds(60);
  EXPECT_TRUE(TimeController::isTimeOver);
  EXPECT_TRUE(gm().fail);
  EXPECT_TRUE(active("Canvas/TimeUpPanel"));
  EXPECT_EQ(text("Canvas/TimeUpPanel/TimeUp"), "Time's Up You Are Late ");
  frames(3);
  EXPECT_EQ(text("Canvas/Timer"), "00:00");
  int fails = 0;
  // The capital F matters: the "level_failed" prefix doesn't match, so this counts events by their
  // reason. One match after the extra frames means the timeout fired once.
  for (auto& e : events()) fails += e.find("Fail") != std::string::npos;
  EXPECT_EQ(fails, 1);

  // Grants ten more seconds after a timeout. The test restarts time itself, and one frame then
  // shows the full 10.
  TimeController::instance->starton_failtime();
  world.setTimeScale(1);
  frames(1);
  EXPECT_EQ(text("Canvas/Timer"), "00:10");
}

TEST_F(LevelPlay, BriefingTypesHoldsAndHides) {
  play(0);  // "Level 1", started with a 1 s delay
  Typing* typing = world.find("Canvas/Briefing/Line")->getComponent<Typing>();
  ASSERT_NE(typing, nullptr);
  // Stops the level's own briefing first, or two routines would write to the same label.
  typing->stopAllRoutines();
  typing->Typer("ab", 1.0f);
  std::vector<std::string> seen;
  // 80 frames are about 1.33 s: 60 blank frames for the 1 s delay, then time for both letters.
  // Only changes of text are noted, so the list shows the typing order without depending on exact
  // frames.
  for (int i = 0; i < 80; ++i) {
    world.step(dt);
    std::string t = text("Canvas/Briefing/Line");
    if (seen.empty() || seen.back() != t) seen.push_back(t);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"", "a", "ab"}));
  EXPECT_TRUE(active("Canvas/Briefing"));
  seconds(4.1f);
  EXPECT_FALSE(active("Canvas/Briefing"));
  EXPECT_EQ(text("Canvas/Briefing/Line"), "");
}

TEST_F(LevelPlay, BriefingFreezesWhilePaused) {
  play(0);
  Typing* typing = world.find("Canvas/Briefing/Line")->getComponent<Typing>();
  typing->stopAllRoutines();
  typing->typingDelay = 0.1f;
  typing->Typer("abcd", 0.0f);
  seconds(0.15f);
  const std::string partial = text("Canvas/Briefing/Line");
  ASSERT_FALSE(partial.empty());
  world.setTimeScale(0);
  seconds(2);
  EXPECT_EQ(text("Canvas/Briefing/Line"), partial);
  world.setTimeScale(1);
  // Seven frames are about 0.117 s, more than one typing delay of 0.1 s and less than two, so
  // exactly one more character appears.
  seconds(0.12f);
  EXPECT_EQ(text("Canvas/Briefing/Line").size(), partial.size() + 1);
}

TEST_F(LevelPlay, PopUpShowsItsPanelOnEveryEnable) {
  play(0);
  Entity* host = world.createEntity("PopUpHost");
  // The host is switched off before the component is added so that its fields are filled in before
  // the first enable uses them.
  host->setActive(false);
  Entity* panel = world.find("Canvas/PausePanel");
  auto* pop = host->addComponent<PopUp>();
  pop->pop_up_panel = Ref<Entity>(panel);
  pop->text_to_show = "Mines ahead";
  pop->pop_up_text = Ref<ui::Text>(world.find("Canvas/Enemies")->getComponent<ui::Text>());
  host->setActive(true);
  EXPECT_TRUE(panel->activeSelf());
  // Read before any step runs, since the level writes its own enemy count to this label.
  EXPECT_EQ(text("Canvas/Enemies"), "Mines ahead");
  panel->setActive(false);
  host->setActive(false);
  host->setActive(true);
  EXPECT_TRUE(panel->activeSelf());
}

// The result lists the byte lengths at which the text may be cut, starting with 0. The two-byte
// character after "a" moves the length from 1 straight to 3, so 2 is missing.
TEST(Typing, Utf8PrefixesNeverSplitACharacter) {
  EXPECT_EQ(utf8Prefixes(""), (std::vector<size_t>{0}));
  EXPECT_EQ(utf8Prefixes("ab"), (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(utf8Prefixes("a\xC3\xA9"), (std::vector<size_t>{0, 1, 3}));
}

TEST_F(LevelPlay, ObjectiveStepShowsThenHides) {
  play(3);
  EXPECT_TRUE(active("Canvas/MarkerA"));
  EXPECT_FALSE(active("Canvas/MarkerB"));
}

TEST_F(LevelPlay, UiManagerButtonsTouchOnlyTimeAndPanels) {
  play(4);
  UiManager& ui = *UiManager::instance;
  EXPECT_EQ(ui.LevelIndex, 4);
  ui.PauseButton();
  EXPECT_EQ(world.time().timeScale, 0);
  EXPECT_TRUE(active("Canvas/PausePanel"));
  ui.ResumeButton();
  EXPECT_EQ(world.time().timeScale, 1);
  EXPECT_FALSE(active("Canvas/PausePanel"));
  EXPECT_FALSE(gm().pause);
  // GameManager's PauseGame and ResumeGame log an event when they act, so an empty list shows that
  // these buttons don't go through them.
  EXPECT_TRUE(events().empty());  // the lean handlers report nothing
  world.runAsStep([&] { ui.NextLevelButton(); });
  EXPECT_EQ(store.getInt("SelectedLevelIndex"), 5);
  EXPECT_EQ(world.activeScene().name, "GamePlay");
  EXPECT_EQ(gm().Level_Index, 5);
}

// A damaged store: every table reads the one nearest level, and that level can be won.
TEST_F(LevelPlay, OutOfRangeStoredLevelPlaysTheNearestLevelThroughout) {
  // Enemies to beat, by level index; the counts equal the slot lists above, such as slots 3 to 6
  // giving 4 for level 6.
  const int32_t totals[10] = {1, 2, 3, 4, 5, 4, 4, 5, 5, 4};
  const float limits[10] = {125, 600, 90, 90, 90, 90, 90, 90, 90, 59};
  for (auto [stored, played] : {std::pair{10, 9}, {42, 9}, {-1, 0}}) {
    SCOPED_TRACE(stored);
    play(stored);
    frames(5);  // no out-of-bounds read (the sanitizer build checks)
    EXPECT_EQ(gm().Level_Index, played);
    EXPECT_EQ(store.getInt("SelectedLevelIndex"), played) << "the repaired index is kept";
    EXPECT_EQ(gm().total(), totals[played]);
    EXPECT_EQ(int32_t(world.findAllWithTag("Enemy").size()), totals[played]) << "as many to beat as spawned";
    auto* timer = world.findComponent<TimeController>();
    ASSERT_NE(timer, nullptr);
    // Six steps have run by now, about 0.1 s, which the tolerance covers.
    EXPECT_NEAR(timer->remaining(), limits[played], 0.2f);
    EXPECT_EQ(ObjectiveHandler::instance->level(), played);
    EXPECT_EQ(gm().Tutorial_Text->entity().getComponent<Typing>()->message, "Level " + std::to_string(played + 1));
    for (int32_t i = totals[played]; i > 0; --i) gm().Enemy_Count();
    EXPECT_TRUE(gm().success);
    // Winning stopped time, and the next pass uses the same world.
    world.setTimeScale(1);
  }
}

TEST_F(LevelPlay, EnemiesCountOnlyFallsWhenCalled) {
  store.setInt("SelectedLevelIndex", 2);
  world.setStore(&store);
  Entity* e = world.createEntity("Tally");
  Entity* t = world.createEntity("Label", e);
  auto* label = t->addComponent<ui::Text>();
  auto* tally = e->addComponent<EnemiesCount>();
  // One entry per level, and stored level 2 picks 3. The fields can be set after addComponent
  // because the first step is what reads them.
  tally->Total_Enemy = {1, 2, 3, 4, 5, 4, 4, 5, 5, 4};
  tally->Total_Enemies_Text = Ref<ui::Text>(label);
  world.step(dt);
  EXPECT_EQ(label->text, "3");
  // Four calls on a count of 3 end at -1: the tally has no floor at zero.
  for (int i = 0; i < 4; ++i) tally->Enemy_Count();
  world.step(dt);
  EXPECT_EQ(label->text, "-1");
}

}  // namespace
