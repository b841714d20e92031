#pragma once
// Widget events: bindings to named operations ({entity, component, op, args} in scene files)
// plus C++ listeners for engine and game code.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Entity.h"
#include "platform/core/Reflection.h"

namespace iw {

// Free-form JSON values in fields.
template <>
struct Codec<Json> {
  static constexpr const char* name = "json";
  static void load(Json& v, const Json& j, LoadContext&) { v = j; }
  static void copy(Json& d, const Json& s, const CloneMap&) { d = s; }
  static Value view(const Json& v) { return Value::of(v.dump()); }
};

namespace ui {

// One call a widget makes when it fires, as a scene file gives it:
//   {"entity": "gm", "component": "GameManager", "op": "PauseGame"}
//   {"entity": "menu", "component": "MainMenuHandler", "op": "SelectLevel", "args": [3]}
//   {"entity": "menu", "op": "EnableMenu", "args": [{"ref": "levelPanel"}]}
//   {"entity": "confirm", "component": "Entity", "op": "SetActive", "args": [false]}
// "component" may be left out: the first component of the entity with that operation is used.
// An argument {"ref": "id"} is an entity of the same file. With no "args" and an operation of
// one parameter, the widget passes its own state: the slider's value, the toggle's isOn, or the
// widget itself when the parameter is a widget reference.
struct UiBinding {
  Ref<Entity> entity;
  std::string component;
  std::string op;
  std::vector<Json> args;            // entity arguments are kept in argRefs, by index
  std::vector<Ref<Entity>> argRefs;  // same length as args; null where the argument is plain
  bool hasArgs = false;
};

// Calls the bound operation. A binding whose target is gone or names nothing callable logs a
// warning and is skipped; it never throws.
void invokeBinding(const UiBinding& b, Entity* sender, const Json* eventValue);
void invokeBindings(const std::vector<UiBinding>& list, Entity* sender, const Json* eventValue = nullptr);

// A C++ listener list. Listeners added or removed while it fires take effect next time.
template <class... A>
class UiEvent {
 public:
  using Fn = std::function<void(A...)>;
  int add(Fn fn) {
    items_.emplace_back(next_, std::move(fn));
    return next_++;
  }
  void remove(int id) {
    for (auto& [i, f] : items_)
      if (i == id) f = nullptr;
    if (!firing_) std::erase_if(items_, [](auto& p) { return !p.second; });
  }
  void clear() {
    for (auto& [i, f] : items_) f = nullptr;
    if (!firing_) items_.clear();
  }
  size_t size() const { return items_.size(); }
  void invoke(A... a) {
    ++firing_;
    const size_t n = items_.size();
    for (size_t k = 0; k < n; ++k)
      if (items_[k].second) {
        auto f = items_[k].second;  // a listener may remove itself
        f(a...);
      }
    if (--firing_ == 0) std::erase_if(items_, [](auto& p) { return !p.second; });
  }

 private:
  std::vector<std::pair<int, Fn>> items_;
  int next_ = 1;
  int firing_ = 0;
};

}  // namespace ui

template <>
struct Codec<ui::UiBinding> {
  static constexpr const char* name = "binding";
  // Checks at load that the entity has the component and the component the operation.
  static void load(ui::UiBinding& b, const Json& j, LoadContext& ctx);
  static void copy(ui::UiBinding& d, const ui::UiBinding& s, const CloneMap& m);
  static Value view(const ui::UiBinding& b);
};

}  // namespace iw
