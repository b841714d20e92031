/*
 * Loads, copies and fires widget bindings, each a call of a named operation on an entity. load
 * checks entity, component, operation and argument count up front, so that mistakes in a scene
 * surface there; invokeBinding looks the operation up again at each firing, because the entity or
 * its components may have changed. Entity arguments travel as markers in args that point into
 * argRefs, and BindingContext turns them back into entities during the call. A missing target or a
 * LoadError there ends as a logged warning.
 */
#include "platform/ui/UiEvent.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace iw {

namespace {

// Arguments that name entities are stored as "\x01<index>" and looked up in argRefs.
std::string refMarker(size_t k) { return "\x01" + std::to_string(k); }

// "Entity" is handled apart from the component types. Only the component name is tested: load
// makes sure of the operation and its one boolean argument, and a binding built in code must hold
// the same, since invokeBinding reads args[0] as a bool.
bool isSetActive(const ui::UiBinding& b) { return b.component == "Entity"; }

const OpInfo* findOpFor(const TypeInfo& t, const ui::UiBinding& b, bool withEventValue) {
  // Given arguments fix the parameter count. Without them, the one-parameter form is preferred
  // when there is a value to pass, then the one without parameters.
  if (b.hasArgs) return t.findOp(b.op, int(b.args.size()));
  if (withEventValue)
    if (const OpInfo* o = t.findOp(b.op, 1)) return o;
  return t.findOp(b.op, 0);
}

class BindingContext : public LoadContext {
 public:
  BindingContext(const ui::UiBinding& b, Entity* sender, bool eventMode) : b_(b), sender_(sender), eventMode_(eventMode) {}
  Entity* resolveEntity(const Json& j) override {
    // The single parameter wants an entity while the JSON holds the event value, so the widget
    // that fired is passed in its place.
    if (eventMode_) {
      if (!sender_) throw LoadError("no widget to pass");
      return sender_;
    }
    if (j.is_string()) {
      const std::string s = j.get<std::string>();
      if (!s.empty() && s[0] == '\x01') {
        const size_t k = std::stoul(s.substr(1));
        Entity* e = k < b_.argRefs.size() ? b_.argRefs[k].get() : nullptr;
        if (!e) throw LoadError("the entity given as argument " + std::to_string(k) + " is gone");
        return e;
      }
      if (Entity* e = World::current().find(s)) return e;
      throw LoadError("no entity at path '" + s + "'");
    }
    throw LoadError("expected an entity argument, found " + jsonExcerpt(j));
  }
  std::shared_ptr<Template> resolveTemplate(const std::string& name) override { return World::current().loadTemplate(name); }

 private:
  const ui::UiBinding& b_;
  Entity* sender_;
  bool eventMode_;
};

std::string describe(const ui::UiBinding& b) {
  std::string who = b.entity ? b.entity->path() : std::string("(gone)");
  return who + ":" + (b.component.empty() ? std::string("*") : b.component) + "." + b.op;
}

}  // namespace

void Codec<ui::UiBinding>::load(ui::UiBinding& b, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) detail::wrongType("binding {\"entity\", \"component\", \"op\"}", j);
  for (auto& [k, v] : j.items())
    if (k != "entity" && k != "component" && k != "op" && k != "operation" && k != "args" && k != "arg")
      throw LoadError("unknown binding property '" + k + "'");
  if (!j.contains("entity")) throw LoadError("a binding needs an \"entity\"");
  Entity* e = ctx.resolveEntity(j["entity"]);
  // Reset only after the entity is resolved, so a failed lookup leaves b as it was.
  b = {};
  b.entity = e;
  if (j.contains("component")) {
    if (!j["component"].is_string()) detail::wrongType("component type name", j["component"]);
    b.component = j["component"].get<std::string>();
  }
  const char* opKey = j.contains("op") ? "op" : "operation";
  if (!j.contains(opKey) || !j[opKey].is_string()) throw LoadError("a binding needs an \"op\" (the operation's name)");
  b.op = j[opKey].get<std::string>();
  if (j.contains("args") || j.contains("arg")) {
    // "arg": 3 is short for "args": [3]; if both are given, "args" wins.
    Json list = j.contains("args") ? j["args"] : Json::array({j["arg"]});
    if (!list.is_array()) detail::wrongType("list of arguments", list);
    b.hasArgs = true;
    for (size_t k = 0; k < list.size(); ++k) {
      const Json& a = list[k];
      // Both lists grow by one per argument, so marker k matches argRefs[k]: [5, {"ref": "x"}]
      // gives args 5 and marker 1, and argRefs null and x. An object with further keys stays plain
      // data.
      if (a.is_object() && a.size() == 1 && a.contains("ref")) {
        b.argRefs.emplace_back(ctx.resolveEntity(a["ref"]));
        b.args.emplace_back(refMarker(k));
      } else {
        b.argRefs.emplace_back(nullptr);
        b.args.push_back(a);
      }
    }
  }
  const std::string where = "binding to '" + b.op + "'";
  if (isSetActive(b)) {
    if (b.op != "SetActive" || b.args.size() != 1 || !b.args[0].is_boolean())
      throw LoadError(where + ": an \"Entity\" binding is \"SetActive\" with one argument, true or false");
    return;
  }
  if (!b.component.empty()) {
    const TypeInfo* t = TypeRegistry::get().find(b.component);
    if (!t || !t->isComponent) throw LoadError(where + ": unknown component '" + b.component + "'");
    if (!e->getComponent(b.component))
      throw LoadError(where + ": entity '" + e->name + "' has no component '" + b.component + "'");
    if (!findOpFor(*t, b, true))
      throw LoadError(where + ": " + b.component + " has no operation '" + b.op + "' taking " +
                      (b.hasArgs ? std::to_string(b.args.size()) : std::string("0 or 1")) + " argument(s)");
    return;
  }
  // One match is enough; b.component stays empty and the component is picked anew at each call.
  for (auto& c : e->components())
    if (findOpFor(c->typeInfo(), b, true)) return;
  throw LoadError(where + ": no component of entity '" + e->name + "' has an operation '" + b.op + "'");
}

void Codec<ui::UiBinding>::copy(ui::UiBinding& d, const ui::UiBinding& s, const CloneMap& m) {
  d.entity = m.remap(s.entity.get());
  d.component = s.component;
  d.op = s.op;
  // Markers are indexes, so args copies unchanged as long as argRefs keeps its order.
  d.args = s.args;
  d.hasArgs = s.hasArgs;
  d.argRefs.clear();
  for (auto& r : s.argRefs) d.argRefs.emplace_back(m.remap(r.get()));
}

Value Codec<ui::UiBinding>::view(const ui::UiBinding& b) { return Value::of(describe(b)); }

namespace ui {

void invokeBinding(const UiBinding& b, Entity* sender, const Json* eventValue) {
  Entity* e = b.entity.get();
  if (!e || e->isBeingDestroyed()) {
    log::warn("widget binding {}: its entity is gone", describe(b));
    return;
  }
  if (isSetActive(b)) {
    e->setActive(b.args[0].get<bool>());
    return;
  }
  auto tryOn = [&](Component* c) -> bool {
    const OpInfo* op = findOpFor(c->typeInfo(), b, eventValue != nullptr);
    if (!op) return false;
    const bool eventMode = !b.hasArgs && op->arity == 1;
    std::vector<Json> args;
    if (b.hasArgs) args = b.args;
    else if (eventMode) args.push_back(*eventValue);
    BindingContext ctx(b, sender, eventMode);
    try {
      op->call(c, args, &ctx);
    } catch (const LoadError& err) {
      log::warn("widget binding {}: {}", describe(b), err.what());
    } catch (const std::exception& err) {
      log::warn("widget binding {} failed: {}", describe(b), err.what());
    }
    // True even after a failed call: the operation was found, so the search must not go on and
    // call it on another component as well.
    return true;
  };
  if (!b.component.empty()) {
    Component* c = e->getComponent(b.component);
    if (!c || !tryOn(c)) log::warn("widget binding {}: nothing to call", describe(b));
    return;
  }
  // Returning right after the call also means the loop does not step on through a list the
  // operation may have changed.
  for (auto& c : e->components())
    if (tryOn(c.get())) return;
  log::warn("widget binding {}: nothing to call", describe(b));
}

void invokeBindings(const std::vector<UiBinding>& list, Entity* sender, const Json* eventValue) {
  if (list.empty()) return;
  // A call may change the list (a scene reload, a rebinding): work on a copy.
  const std::vector<UiBinding> calls = list;
  // An entity destroyed by an earlier call is caught by invokeBinding's own check.
  for (auto& b : calls) invokeBinding(b, sender, eventValue);
}

}  // namespace ui
}  // namespace iw
