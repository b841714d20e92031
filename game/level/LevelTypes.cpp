/*
 * Registers the level-play components and records by running the describe() of each one, so that
 * scene files can name them. A type that is given a describe() but no line in registerLevelTypes()
 * is not registered by this call.
 */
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
  GameManager::describe();
  EnemiesCount::describe();
  TimeController::describe();
  UiManager::describe();
  PopUp::describe();
  Typing::describe();
  AssociatedObject::describe();
  Objective::describe();
  Level::describe();
  ObjectiveHandler::describe();
  Free_Mode_GameManager::describe();
  LevelEnemies::describe();
  LevelSummary::describe();
}

}  // namespace iw
