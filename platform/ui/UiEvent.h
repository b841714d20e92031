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

// Free-form JSON values in fields (operation arguments of a binding).
template <>
struct Codec<Json> {
  static constexpr const char* name = "json";
  static void load(Json& v, const Json& j, LoadContext&) { v = j; }
  static void copy(Json& d, const Json& s, const CloneMap&) { d = s; }
  static Value view(const Json& v) { return Value::of(v.dump()); }
};

namespace ui {

// {"entity": "gm", "component": "GameManager", "op": "PauseGame", "args": []}. With no args and
// an operation of one parameter, the event's own value (slider value, toggle state) is passed.
struct UiBinding {
  Ref<Entity> entity;
  std::string component;
  std::string op;
  Json args;  // null when the file gives none
};

// Calls the bound operation; a binding that names nothing callable logs a warning and is skipped.
void invokeBinding(const UiBinding& b, const Json* eventValue);
void invokeBindings(const std::vector<UiBinding>& list, const Json* eventValue = nullptr);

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
}  // namespace iw
