/*
 * Runs one level from set-up to its end panel. awake fixes the level index and creates the
 * player's vehicle, start spawns the enemies, and kills then lower Count until the level is won.
 * The play state lives in three flags and the end panels together, which playing() reads. Each
 * ending and the pause set the time scale to 0; resume, restart and next level set it back to 1.
 * Pay goes both to the store and to LevelSummary, and must reach the summary before the level is
 * reported finished.
 */
#include "game/level/GameManager.h"

#include <algorithm>

#include "game/combat/DoublePowerHit.h"
#include "game/combat/ImageHandler.h"
#include "game/hud/HudPalette.h"
#include "game/hud/TargetLocator.h"
#include "game/level/CustomAnalytics.h"
#include "game/level/LevelSummary.h"
#include "game/level/Progress.h"
#include "game/level/SoundsManager.h"
#include "game/level/StoreKeys.h"
#include "game/level/Typing.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"


namespace iw {

// A scene may leave a reference empty; the call then does nothing, so the level steps need no null
// checks of their own for panels, map and controls.
void setActiveIf(const Ref<Entity>& e, bool on) {
  if (Entity* p = e.get()) p->setActive(on);
}

void setText(const Ref<ui::Text>& t, const std::string& s) {
  if (ui::Text* p = t.get()) p->text = s;
}

// Both ends of a range are included: level 8 has {4, 8} and gives slots 4, 5, 6, 7 and 8. One slot
// number indexes both Enemy_Vehicles and Enemy_Spawn, so those two lists must keep the same order.
std::vector<int32_t> GameManager::spawnSlots(int32_t levelIndex) {
  // First and last slot per level; later levels reuse the places and vessels of earlier ones.
  static constexpr int32_t kRange[10][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4},
                                            {0, 3}, {3, 6}, {3, 7}, {4, 8}, {6, 9}};
  std::vector<int32_t> out;
  if (levelIndex < 0 || levelIndex > 9) return out;
  for (int32_t k = kRange[levelIndex][0]; k <= kRange[levelIndex][1]; ++k) out.push_back(k);
  return out;
}

void GameManager::awake() {
  instance = this;
  // A level in play pauses when the window loses focus or the app goes to the background, and
  // stays paused when it comes back: the player resumes.
  focusListener_ = Input::addFocusListener([this](bool focused) {
    if (!focused && playing()) PauseGame();
  });
  Store& s = progress(*this);
  // One level for every per-level table (spawns, totals, timer, scenery, briefing): a damaged
  // stored index plays the nearest level instead of a mix of none and the last. The repaired
  // value is stored so that the next level and the reports follow the level being played.
  const int32_t stored = s.getInt(keys::SelectedLevelIndex);
  // A stored 12 becomes 9 and a stored -3 becomes 0.
  Level_Index = std::clamp(stored, int32_t(0), int32_t(9));
  if (Level_Index != stored) {
    log::warn("GameManager: stored level {} is out of range; playing level {}", stored, Level_Index);
    s.setInt(keys::SelectedLevelIndex, Level_Index);
  }
  Selected_Vehicles = s.getInt(keys::SelectedPlayerCarIndex);
  // One HUD palette for the whole level, before the boats and their bars and markers exist.
  HudPalette::chooseFrom(s);
  applyTextSize(s);
  showControls(false);

  const TemplateRef* vehicle = tableEntry(Player_Vehicles, Selected_Vehicles, "GameManager", "Player_Vehicles");
  const Ref<Entity>* spawn = tableEntry(Player_Spawn, Level_Index, "GameManager", "Player_Spawn");
  if (vehicle && vehicle->tmpl && spawn && spawn->get()) {
    // Created in awake so that GameStart, which runs from start, finds the vehicle and can connect
    // its power and shield.
    Player_Vehicle = world().instantiate(*vehicle->tmpl, (*spawn)->position(), (*spawn)->rotation());
  } else {
    log::error("GameManager: no player vehicle template or spawn point for vehicle {} in level {}", Selected_Vehicles,
               Level_Index);
  }

  // The win hangs on this number and not on the boats really spawned, so the table entry has to
  // match the size of spawnSlots for the level: 5 for level 8, 4 for level 9.
  const int32_t* total = tableEntry(Total_Enemy, Level_Index, "GameManager", "Total_Enemy");
  Total = total ? *total : 0;
  Count = Total;
}

// The controls stay hidden while the briefing is typed; the delayed call queued by GameStart
// brings them up later.
void GameManager::start() {
  pause = fail = success = false;
  GameStart();
  showMiniMap(true);
  showControls(false);
  if (ui::Text* t = Tutorial_Text.get()) {
    if (Typing* typing = t->entity().getComponent<Typing>()) {
      const std::string* msg = tableEntry(Messages, Level_Index, "GameManager", "Messages");
      typing->Typer(msg ? *msg : std::string(), 1.0f);
    }
  }
}

// Copies ImageHandler's power and shield references onto the vehicle's DoublePowerHit, which comes
// from a template. If the vehicle, that component or ImageHandler is absent, this part is skipped
// and the enemies spawn all the same.
void GameManager::GameStart() {
  if (Entity* v = Player_Vehicle.get()) {
    DoublePowerHit* hit = v->getComponentInChildren<DoublePowerHit>(true);
    if (hit && ImageHandler::instance) {
      hit->power = ImageHandler::instance->power;
      hit->powerBar = ImageHandler::instance->powerBar;
      hit->shield = ImageHandler::instance->shield;
      hit->shieldBar = ImageHandler::instance->shieldBar;
    }
  }
  for (int32_t k : spawnSlots(Level_Index)) {
    const TemplateRef* t = tableEntry(Enemy_Vehicles, k, "GameManager", "Enemy_Vehicles");
    const Ref<Entity>* at = tableEntry(Enemy_Spawn, k, "GameManager", "Enemy_Spawn");
    if (!t || !t->tmpl || !at || !at->get()) continue;
    Entity* enemy = world().instantiate(*t->tmpl, (*at)->position(), (*at)->rotation());
    enemy->setActive(true);
  }
  // The string matches the "Controls" operation registered in describe(), so the two names have to
  // change together.
  invoke("Controls", 5.0f);
}

// Both texts are rewritten each frame, so code that changes the count or the stored currency need
// not tell the HUD.
void GameManager::update() {
  setText(Total_Enemies_Text, " " + std::to_string(Count));
  setText(Currency_Text, " " + std::to_string(progress(*this).getInt(keys::Currency)));
}

// The instance is cleared only while it still points here, so a manager that has already taken
// over keeps its place. The focus listener's lambda holds this pointer, so it must be removed
// before the object goes.
void GameManager::onDestroy() {
  if (instance == this) instance = nullptr;
  Input::removeFocusListener(focusListener_);
}

// The panels are asked as well as the flags because OnTimesUp sets no flag: the open fail panel is
// what marks that ending.
bool GameManager::playing() const {
  const Entity* done = FailPannel.get();
  const Entity* won = CompletePannel.get();
  return !pause && !fail && !success && !(done && done->activeSelf()) && !(won && won->activeSelf());
}

// Reads the store and not Level_Index, so a call made after NextLevel has saved its step names the
// new level.
std::string GameManager::levelText() const {
  return std::to_string(progress(*this).getInt(keys::SelectedLevelIndex));
}

// The last kill brings 300 in all: 150 here and 150 more from OnSuccess. While Count is still
// above 0 the method returns after the kill's own pay.
void GameManager::Enemy_Count() {
  Store& s = progress(*this);
  Store::Batch kill(s);  // the kill's pay, the completion's pay and the unlock are saved together
  Count -= 1;
  s.setInt(keys::Currency, s.getInt(keys::Currency) + 150);
  LevelSummary::reportPay(150);
  if (Count > 0) return;
  if (Level_Index >= 0 && Level_Index <= 9) {
    OnSuccess();
    s.setInt(keys::UnlockedLevels, s.getInt(keys::UnlockedLevels, Level_Index) + 1);
  }
}

void GameManager::OnSuccess() {
  success = true;
  setActiveIf(CompletePannel, true);
  Store& s = progress(*this);
  Store::Batch won(s);  // the win's pay and the level's bests together (one with the kill's)
  s.setInt(keys::Currency, s.getInt(keys::Currency) + 150);
  // This has to come before reportFinished, since the summary ignores pay once it is finished and
  // the panel would show 150 too little.
  LevelSummary::reportPay(150);
  LevelSummary::reportFinished(true, Level_Index, s);
  world().setTimeScale(0);
  showMiniMap(false);
  showControls(false);
  CustomAnalytics::logLevelCompleted("Success", levelText());
}

// A loss takes no money back: each kill's pay went into the store when the kill was counted.
void GameManager::OnFail() {
  fail = true;
  setShowHud(false);
  LevelSummary::reportFinished(false, Level_Index, progress(*this));
  world().setTimeScale(0);
  setActiveIf(FailPannel, true);
  showMiniMap(false);
  showControls(false);
  CustomAnalytics::logLevelFailed("Fail", levelText());
}

// Ends the level like OnFail, with the same panel and summary, but leaves the fail flag and the
// target HUD as they are. The separate text in the event tells the two endings apart.
void GameManager::OnTimesUp() {
  LevelSummary::reportFinished(false, Level_Index, progress(*this));
  world().setTimeScale(0);
  setActiveIf(FailPannel, true);
  showMiniMap(false);
  showControls(false);
  CustomAnalytics::logLevelFailed("TimesUp", levelText());
}

void GameManager::PauseGame() {
  // Escape and the pause button stay live under the end panels; a finished level stays
  // finished, and a paused one is not paused twice.
  if (!playing()) return;
  pause = true;
  setShowHud(false);
  world().setTimeScale(0);
  setActiveIf(PausePannel, true);
  showMiniMap(false);
  showControls(false);
  CustomAnalytics::logLevelStarted("PauseGame", levelText());
}

// Undoes PauseGame step by step. The controls appear at once, even when the five seconds before
// their first showing have not run out.
void GameManager::ResumeGame() {
  pause = false;
  world().setTimeScale(1);
  setShowHud(true);
  setActiveIf(PausePannel, false);
  showMiniMap(true);
  showControls(true);
  CustomAnalytics::logLevelStarted("ResumeGame", levelText());
}

void GameManager::RestrtGame() {
  pause = fail = success = false;
  setShowHud(true);
  // A pause or an end panel has left the time scale at 0, so it is put back before the scene is
  // loaded again.
  world().setTimeScale(1);
  showMiniMap(true);
  showControls(true);
  world().reloadActiveSceneInBackground();
  CustomAnalytics::logLevelStarted("RestrtGame", levelText());
}

// Goes by the stored index, which awake has made equal to Level_Index: 3 becomes 4, while 9 stays
// 9 and is played again. The index is saved before loadScene because the next manager reads it in
// its awake.
void GameManager::NextLevel() {
  Store& s = progress(*this);
  const int32_t level = s.getInt(keys::SelectedLevelIndex, 0);
  // The last level stays the last: every per-level table has ten entries.
  if (level >= 0 && level <= 8) s.setInt(keys::SelectedLevelIndex, level + 1);
  world().setTimeScale(1);
  world().loadScene("GamePlay");
  CustomAnalytics::logLevelStarted("NextLevel", levelText());
}

void GameManager::MainMenuPannel() {
  world().loadScene("MainMenu");
  CustomAnalytics::logLevelStarted("MainMenu", levelText());
}

void GameManager::ButtonClip() {
  if (SoundsManager* sm = SoundsManager::Instance()) sm->PlayButtonSound();
}

void GameManager::Controls() { showControls(true); }

void GameManager::showControls(bool on) { setActiveIf(Boat_controls, on); }
void GameManager::showMiniMap(bool on) { setActiveIf(Mini_Map, on); }

// The target markers are switched through TargetLocator's flag; a scene without a locator needs
// nothing done.
void GameManager::setShowHud(bool on) {
  if (TargetLocator::instance) TargetLocator::instance->ShowHUD = on;
}

void GameManager::describe() {
  TypeBuilder<GameManager>::component("GameManager")
      .field("Player_Spawn", &GameManager::Player_Spawn)
      .field("Player_Vehicles", &GameManager::Player_Vehicles)
      .field("Player_Vehicle", &GameManager::Player_Vehicle)
      .field("Enemy_Vehicles", &GameManager::Enemy_Vehicles)
      .field("Enemy_Spawn", &GameManager::Enemy_Spawn)
      .field("Total_Enemy", &GameManager::Total_Enemy)
      .field("Messages", &GameManager::Messages)
      .field("Tutorial_Text", &GameManager::Tutorial_Text)
      .field("PausePannel", &GameManager::PausePannel)
      .field("CompletePannel", &GameManager::CompletePannel)
      .field("FailPannel", &GameManager::FailPannel)
      .field("Mini_Map", &GameManager::Mini_Map)
      .field("Boat_controls", &GameManager::Boat_controls)
      .field("Total_Enemies_Text", &GameManager::Total_Enemies_Text)
      .field("Currency_Text", &GameManager::Currency_Text)
      .field("fail", &GameManager::fail)
      .field("success", &GameManager::success)
      .field("pause", &GameManager::pause)
      .field("Level_Index", &GameManager::Level_Index)
      .field("Selected_Vehicles", &GameManager::Selected_Vehicles)
      .computed("Total", [](GameManager& g) { return g.total(); })
      .computed("Count", [](GameManager& g) { return g.count(); })
      .op("Enemy_Count", &GameManager::Enemy_Count)
      .op("OnSuccess", &GameManager::OnSuccess)
      .op("OnFail", &GameManager::OnFail)
      .op("OnTimesUp", &GameManager::OnTimesUp)
      .op("PauseGame", &GameManager::PauseGame)
      .op("ResumeGame", &GameManager::ResumeGame)
      .op("RestrtGame", &GameManager::RestrtGame)
      .op("NextLevel", &GameManager::NextLevel)
      .op("MainMenuPannel", &GameManager::MainMenuPannel)
      .op("ButtonClip", &GameManager::ButtonClip)
      .op("Controls", &GameManager::Controls);
}

}  // namespace iw
