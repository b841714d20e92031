/*
 * Recorder writes its hooks to one shared journal as "label.hook", which tests compare as a whole
 * to check order. Plain and StageList hold fields of many kinds, for tests of scene loading,
 * scripts and cloning. The journal lasts as long as the program, so a test that compares it must
 * clear it first.
 */
#pragma once
// Small components that record what the world does to them.
#include <string>
#include <vector>

#include "platform/core/World.h"

namespace iw::test {

// A static inside an inline function is one object for the whole program, so every test file sees
// the same list.
inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public Component {
 public:
  static inline std::string nextLabel = "r";  // awake runs inside addComponent, before a label could be set
  std::string label = nextLabel;
  int32_t updates = 0;
  int32_t calls = 0;
  void awake() override { journal().push_back(label + ".awake"); }
  void onEnable() override { journal().push_back(label + ".enable"); }
  void onDisable() override { journal().push_back(label + ".disable"); }
  void start() override { journal().push_back(label + ".start"); }
  void update() override {
    ++updates;
    // Only the first update is written, which keeps long runs readable; the counter has them all.
    if (updates == 1) journal().push_back(label + ".update");
  }
  void onDestroy() override { journal().push_back(label + ".destroy"); }
  void Ping() {
    ++calls;
    journal().push_back(label + ".ping");
  }
};

// Declares no hooks at all.
class Plain : public Component {
 public:
  int32_t number = 0;
  float ratio = 0;
  std::string words;
  bool flag = false;
  vec3 where{0};
  Color tint;
  Ref<Entity> other;
  Ref<Recorder> recorder;
  TemplateRef prefab;
  std::vector<int32_t> numbers;
  std::vector<Ref<Entity>> others;
  int32_t Twice(int32_t x) { return 2 * x; }
  vec3 Where() { return where; }
};

struct Stage {
  std::string title;
  int32_t seconds = 0;
  std::vector<Ref<Entity>> marks;
};

class StageList : public Component {
 public:
  std::vector<Stage> stages;
};

void registerTestTypes();

}  // namespace iw::test
