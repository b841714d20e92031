#pragma once
// Automation scripts drive a run step by step: load scenes, set store keys, run frames, press
// widgets, call operations and check expectations. End-to-end tests and bug reports are scripts.
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/World.h"

namespace iw {

class Store;

class Automation {
 public:
  enum class TouchPhase { Down, Move, Up };
  struct Hooks {
    std::function<void(const std::string& key, bool down)> key;  // key_down / key_up
    std::function<bool(const std::string& file)> screenshot;     // false when not rendering
    std::function<void(float dt)> frame;                          // runs one whole frame
    // tap: the primary pointer goes down (or up) at a screen pixel, bottom-left origin.
    std::function<void(vec2 screen, bool down)> pointer;
    // touch: a finger event at a screen pixel (bottom-left origin), as SDL reports it.
    std::function<void(int finger, TouchPhase phase, vec2 screen)> touch;
    // lifecycle "context_lost": drops the GL context and makes a new one; false headless.
    std::function<bool()> loseContext;
  };

  Automation(World& world, Store& store, Hooks hooks, std::ostream& out);

  // Runs the script file; returns the exit code: 0 all passed, 1 some expectation failed,
  // 2 the script could not be parsed or named something that does not exist.
  int runFile(const std::string& path, float dt);
  int run(const Json& script, float dt);

  int passed() const { return passed_; }
  int failed() const { return failed_; }

  // Value paths, also used by tests: "GameManager.Count", "store.Currency", "count.tag.Enemy".
  Value read(const std::string& path);
  void write(const std::string& path, const Json& value);
  Value call(const std::string& target, const std::vector<Json>& args);
  std::string outputPath(const std::string& file) const;
  Json dumpState();

 private:
  struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  using StepHandler = void (Automation::*)(const Json& step);
  static const std::vector<std::pair<const char*, StepHandler>>& stepTable();
  static double number(const Json& step, const char* key);
  static int frameCount(double n, const char* what, bool round);
  void runStep(const Json& step);
  void stepLoad(const Json& step);
  void stepStore(const Json& step);
  void stepClearStore(const Json& step);
  void stepFrames(const Json& step);
  void stepSeconds(const Json& step);
  void stepUntil(const Json& step);
  void stepPointer(const Json& step);  // click, press, release
  void stepTap(const Json& step);
  void stepTouch(const Json& step);
  void stepKey(const Json& step);  // key_down, key_up
  void stepPad(const Json& step);  // pad_down, pad_up, pad_axis
  void stepText(const Json& step);
  void stepCall(const Json& step);
  void stepSet(const Json& step);
  void stepExpect(const Json& step);
  void stepExpectNear(const Json& step);
  void stepExpectRange(const Json& step);
  void stepDump(const Json& step);
  void stepLifecycle(const Json& step);
  void stepScreenshot(const Json& step);
  void stepLog(const Json& step);
  void frames(int n);
  Object* resolveTarget(const std::string& target);
  Value stepInto(const Value& v, const std::string& step, const std::string& whole);
  // The steps of write: a field or setter of a reflected type, an entity's own property.
  bool setField(const TypeInfo& t, void* obj, const std::string& name, const Json& value, const std::string& path,
                LoadContext& ctx);
  static bool setEntityProperty(Entity& e, const std::string& name, const Json& value, const std::string& path,
                                LoadContext& ctx);
  bool matches(const Json& expected, const Json& found) const;
  void expectation(bool ok, const std::string& path, const std::string& want, const Json& found);
  PointerTarget* pointerTargetOf(const std::string& target);

  World& world_;
  Store& store_;
  Hooks hooks_;
  std::ostream& out_;
  float dt_ = 1.0f / 60.0f;
  int stepIndex_ = 0;
  int passed_ = 0;
  int failed_ = 0;
};

}  // namespace iw
