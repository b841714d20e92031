#include "game/level/ObjectiveHandler.h"

#include "game/level/GameManager.h"
#include "game/level/Progress.h"
#include "game/level/StoreKeys.h"

namespace iw {

void ObjectiveHandler::start() {
  // The level manager's level, which it has brought into range.
  currentLevel = GameManager::instance ? GameManager::instance->Level_Index
                                       : iw::progress(*this).getInt(keys::SelectedLevelIndex, 0);
  Level* lvl = tableEntry(AllObjectives, currentLevel, "ObjectiveHandler", "AllObjectives");
  if (!lvl) return;
  Objective* step = tableEntry(lvl->All, progress, "ObjectiveHandler", "All");
  if (!step) return;
  for (const AssociatedObject& o : step->ObjsToEnable)
    if (Entity* e = o.AObject.get()) e->setActive(true);
  for (const AssociatedObject& o : step->ObjsToDisable)
    if (Entity* e = o.AObject.get()) e->setActive(false);
}

}  // namespace iw
