#include "game/level/LevelTypes.h"

#include "game/level/EnemiesCount.h"
#include "game/level/Free_Mode_GameManager.h"
#include "game/level/GameManager.h"
#include "game/level/LevelEnemies.h"
#include "game/level/LevelSummary.h"
#include "game/level/ObjectiveHandler.h"
#include "game/level/TimeController.h"
#include "game/level/Typing.h"
#include "game/level/UiManager.h"

namespace iw {

void registerLevelTypes() {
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

  TypeBuilder<EnemiesCount>::component("EnemiesCount")
      .field("Total_Enemy", &EnemiesCount::Total_Enemy)
      .field("Total_Enemies_Text", &EnemiesCount::Total_Enemies_Text)
      .computed("Total", [](EnemiesCount&) { return EnemiesCount::Total; })
      .computed("Count", [](EnemiesCount&) { return EnemiesCount::Count; })
      .op("Enemy_Count", &EnemiesCount::Enemy_Count);

  TypeBuilder<TimeController>::component("TimeController")
      .field("timecounterText", &TimeController::timecounterText)
      .field("TimeUptext", &TimeController::TimeUptext)
      .field("timeToCompleteLevels", &TimeController::timeToCompleteLevels)
      .computed("timeToCompleteLevel", [](TimeController& t) { return t.remaining(); })
      .computed("isTimeOver", [](TimeController&) { return TimeController::isTimeOver; })
      .op("starton_failtime", &TimeController::starton_failtime);

  TypeBuilder<UiManager>::component("UiManager")
      .field("PausePannel", &UiManager::PausePannel)
      .field("FailPannel", &UiManager::FailPannel)
      .field("LevelIndex", &UiManager::LevelIndex)
      .op("RestartButton", &UiManager::RestartButton)
      .op("PauseButton", &UiManager::PauseButton)
      .op("ResumeButton", &UiManager::ResumeButton)
      .op("HomeButton", &UiManager::HomeButton)
      .op("NextLevelButton", &UiManager::NextLevelButton)
      .op("OnTimesUp", &UiManager::OnTimesUp)
      .op("OnFail", &UiManager::OnFail);

  TypeBuilder<PopUp>::component("PopUp")
      .field("pop_up_panel", &PopUp::pop_up_panel)
      .field("text_to_show", &PopUp::text_to_show)
      .field("pop_up_text", &PopUp::pop_up_text);

  TypeBuilder<Typing>::component("Typing")
      .field("message", &Typing::message)
      .field("textComp", &Typing::textComp)
      .field("startdelay", &Typing::startdelay)
      .field("typingDelay", &Typing::typingDelay)
      .op("Typer", &Typing::Typer);

  TypeBuilder<AssociatedObject>::record("AssociatedObject")
      .field("DisableOnNext", &AssociatedObject::DisableOnNext)
      .field("AObject", &AssociatedObject::AObject);
  TypeBuilder<Objective>::record("Objective")
      .field("ObjsToEnable", &Objective::ObjsToEnable)
      .field("ObjsToDisable", &Objective::ObjsToDisable);
  TypeBuilder<Level>::record("Level").field("All", &Level::All);
  TypeBuilder<ObjectiveHandler>::component("ObjectiveHandler")
      .field("AllObjectives", &ObjectiveHandler::AllObjectives)
      .field("progress", &ObjectiveHandler::progress);

  TypeBuilder<Free_Mode_GameManager>::component("Free_Mode_GameManager")
      .field("Player_Spawn", &Free_Mode_GameManager::Player_Spawn)
      .field("Player_Vehicles", &Free_Mode_GameManager::Player_Vehicles)
      .field("Enemy_Vehicles", &Free_Mode_GameManager::Enemy_Vehicles)
      .field("Enemy_Spawn", &Free_Mode_GameManager::Enemy_Spawn)
      .field("Selected_Vehicles", &Free_Mode_GameManager::Selected_Vehicles)
      .field("Selected_Enemy_vehicles", &Free_Mode_GameManager::Selected_Enemy_vehicles)
      .op("GamePlay", &Free_Mode_GameManager::GamePlay)
      .op("Enemy_Count", &Free_Mode_GameManager::Enemy_Count)
      .op("OnFail", &Free_Mode_GameManager::OnFail);
  TypeBuilder<LevelEnemies>::component("LevelEnemies")
      .field("speedScale", &LevelEnemies::speedScale)
      .field("healthScale", &LevelEnemies::healthScale)
      .field("aggression", &LevelEnemies::aggression)
      .field("windUpTime", &LevelEnemies::windUpTime)
      .field("mineKeepOut", &LevelEnemies::mineKeepOut)
      .field("blastKeepOut", &LevelEnemies::blastKeepOut)
      .computed("appliedLevel", [](LevelEnemies& l) { return l.appliedLevel(); });
  TypeBuilder<LevelSummary>::component("LevelSummary")
      .field("CompleteSummary", &LevelSummary::CompleteSummary)
      .field("FailSummary", &LevelSummary::FailSummary)
      .field("NewBestBadge", &LevelSummary::NewBestBadge)
      .field("damageDealt", &LevelSummary::damageDealt)
      .field("damageTaken", &LevelSummary::damageTaken)
      .field("rams", &LevelSummary::rams)
      .field("bestRamSpeed", &LevelSummary::bestRamSpeed)
      .field("pay", &LevelSummary::pay)
      .field("finished", &LevelSummary::finished)
      .field("newBestTime", &LevelSummary::newBestTime)
      .computed("elapsed", [](LevelSummary& l) { return l.elapsed(); });
}

}  // namespace iw
