/*
 * Switches scene objects on and off for one step of one level when the level starts. The path runs
 * from the level index to a Level, from the progress field to an Objective, and from there to its
 * two object lists. It runs once, in start(), so a later change of progress moves no objects by
 * itself.
 */
#include "game/level/ObjectiveHandler.h"

#include "game/level/GameManager.h"
#include "game/level/Progress.h"
#include "game/level/StoreKeys.h"

namespace iw {

// The store call is written iw::progress because the progress field, the step index, hides the
// function's name inside this class.
void ObjectiveHandler::start() {
  // The level manager's level, which it has brought into range.
  currentLevel = GameManager::instance ? GameManager::instance->Level_Index
                                       : iw::progress(*this).getInt(keys::SelectedLevelIndex, 0);
  // An index past the end uses the last entry, so level 12 of a ten-level table plays entry 9,
  // while currentLevel stays 12.
  Level* lvl = tableEntry(AllObjectives, currentLevel, "ObjectiveHandler", "AllObjectives");
  if (!lvl) return;
  Objective* step = tableEntry(lvl->All, progress, "ObjectiveHandler", "All");
  if (!step) return;
  for (const AssociatedObject& o : step->ObjsToEnable)
    if (Entity* e = o.AObject.get()) e->setActive(true);
  // Hiding comes second, so an entity named in both lists ends up hidden.
  for (const AssociatedObject& o : step->ObjsToDisable)
    if (Entity* e = o.AObject.get()) e->setActive(false);
}

void AssociatedObject::describe() {
  TypeBuilder<AssociatedObject>::record("AssociatedObject")
      .field("DisableOnNext", &AssociatedObject::DisableOnNext)
      .field("AObject", &AssociatedObject::AObject);
}

void Objective::describe() {
  TypeBuilder<Objective>::record("Objective")
      .field("ObjsToEnable", &Objective::ObjsToEnable)
      .field("ObjsToDisable", &Objective::ObjsToDisable);
}

void Level::describe() {
  TypeBuilder<Level>::record("Level").field("All", &Level::All);
}

void ObjectiveHandler::describe() {
  TypeBuilder<ObjectiveHandler>::component("ObjectiveHandler")
      .field("AllObjectives", &ObjectiveHandler::AllObjectives)
      .field("progress", &ObjectiveHandler::progress);
}

}  // namespace iw
