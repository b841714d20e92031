#pragma once
// Shows the scene objects of the level's current objective step and hides the others.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"

namespace iw {

struct AssociatedObject {
  static void describe();  // registers this type, its fields and its operations
  bool DisableOnNext = false;
  Ref<Entity> AObject;
};

struct Objective {
  static void describe();  // registers this type, its fields and its operations
  std::vector<AssociatedObject> ObjsToEnable;
  std::vector<AssociatedObject> ObjsToDisable;
};

struct Level {
  static void describe();  // registers this type, its fields and its operations
  std::vector<Objective> All;
};

class ObjectiveHandler : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static inline ObjectiveHandler* instance = nullptr;
  std::vector<Level> AllObjectives;
  int32_t progress = 0;

  void awake() override { instance = this; }
  void start() override;
  void onDestroy() override {
    if (instance == this) instance = nullptr;
  }
  int32_t level() const { return currentLevel; }

 private:
  int32_t currentLevel = 0;
};

}  // namespace iw
