/*
 * Holds the registry's lookups and the parts of loading, copying and viewing that need no
 * template. Loading walks the keys of a JSON record, so fields the file omits keep their values,
 * while copying walks the registered fields. Faults travel as LoadError, and each nested record
 * puts its field name in front, which builds a path to the bad value. Entities and components
 * become path text when a Value is turned into JSON.
 */
#include "platform/core/Reflection.h"

#include <cstdio>

#include "platform/core/Entity.h"

namespace iw {

TypeRegistry& TypeRegistry::get() {
  static TypeRegistry r;
  return r;
}

TypeInfo& TypeRegistry::add(const std::string& name, std::type_index t) {
  // Registering twice (two tests, two worlds) keeps the first registration.
  if (auto it = byName_.find(name); it != byName_.end()) {
    // The TypeInfo object itself stays, so pointers to it in RecordType<T>::info and byType_
    // remain valid. Its fields and operations are emptied for the builder to fill again; otherwise
    // operations, which are simply appended, would pile up.
    it->second->fields.clear();
    it->second->ops.clear();
    return *it->second;
  }
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = t;
  TypeInfo* raw = info.get();
  byName_[name] = std::move(info);
  byType_[t] = raw;
  return *raw;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> v;
  // byName_ is an ordered map, so the result is sorted by name.
  for (auto& [n, i] : byName_) v.push_back(i.get());
  return v;
}

const FieldInfo* TypeInfo::findField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::findOp(std::string_view n, int arity) const {
  for (auto& o : ops)
    if (o.name == n && (arity < 0 || o.arity == arity)) return &o;
  return nullptr;
}

Json Value::toJson() const {
  switch (kind) {
    case Kind::None: return nullptr;
    case Kind::Bool: return b;
    case Kind::Int: return i;
    case Kind::Float: return f;
    case Kind::String: return s;
    case Kind::List: {
      Json a = Json::array();
      for (auto& v : list) a.push_back(v.toJson());
      return a;
    }
    case Kind::Object: return detail::entityPathOf(object);
    case Kind::Record: {
      Json o = Json::object();
      if (recordType)
        for (auto& fi : recordType->fields)
          if (fi.get) o[fi.name] = fi.get(record).toJson();
      return o;
    }
  }
  return nullptr;
}

std::string jsonTypeName(const Json& j) {
  if (j.is_null()) return "null";
  if (j.is_boolean()) return "bool";
  // Integers are tested first because is_number is true for them as well.
  if (j.is_number_integer()) return "integer";
  if (j.is_number()) return "number";
  if (j.is_string()) return "text";
  if (j.is_array()) return "list";
  return "object";
}

namespace detail {
void wrongType(const char* want, const Json& j) {
  std::string shown = j.dump();
  // 57 characters plus three dots keep the quoted value at 60.
  if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
  throw LoadError(std::string("expected ") + want + ", found " + jsonTypeName(j) + " " + shown);
}

Entity* entityOf(Object* o) {
  if (auto* e = dynamic_cast<Entity*>(o)) return e;
  if (auto* c = dynamic_cast<Component*>(o)) return c->entityPtr();
  return nullptr;
}

Component* findComponentOn(Entity* e, const std::function<bool(Component*)>& is) {
  if (!e) return nullptr;
  for (auto& c : e->components())
    if (is(c.get())) return c.get();
  return nullptr;
}

std::string entityPathOf(const Object* o) {
  if (!o) return {};
  if (auto* e = dynamic_cast<const Entity*>(o)) return e->path();
  // A component is written as its entity's path, a colon and its type name; without an entity the
  // path part is empty.
  if (auto* c = dynamic_cast<const Component*>(o))
    return (c->entityPtr() ? c->entityPtr()->path() : std::string()) + ":" + c->typeName();
  return {};
}
}  // namespace detail

void loadRecord(void* rec, const TypeInfo& info, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) detail::wrongType(("record " + info.name).c_str(), j);
  for (auto& [k, v] : j.items()) {
    const FieldInfo* f = info.findField(k);
    // Static and computed fields have no load function, so they are refused like unknown names.
    if (!f || f->isStatic) throw LoadError("unknown field '" + k + "' in record " + info.name);
    try {
      f->load(rec, v, ctx);
    } catch (const LoadError& e) {
      throw LoadError("field '" + k + "': " + e.what());
    }
  }
}

void copyRecord(void* dst, const void* src, const TypeInfo& info, const CloneMap& m) {
  for (auto& f : info.fields)
    if (f.copy) f.copy(dst, src, m);
}

static float hexByte(const std::string& s, size_t at) {
  // Two hex digits become a value in 0..1: "80" gives 128 / 255, about 0.502.
  return float(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
}

void Codec<Color>::load(Color& c, const Json& j, LoadContext&) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    // The digits are checked before hexByte runs, because stoi reports bad text with its own
    // exception type, which handlers of LoadError do not catch.
    const bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                    s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!ok) throw LoadError("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found " + j.dump());
    c = Color(hexByte(s, 1), hexByte(s, 3), hexByte(s, 5), s.size() == 9 ? hexByte(s, 7) : 1.0f);
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) detail::wrongType("colour [r, g, b(, a)]", j);
  // With three elements v[3] stays 1, so the colour is opaque.
  float v[4] = {1, 1, 1, 1};
  for (size_t k = 0; k < j.size(); ++k) {
    if (!j[k].is_number()) detail::wrongType("number", j[k]);
    v[k] = j[k].get<float>();
  }
  c = Color(v[0], v[1], v[2], v[3]);
}

}  // namespace iw
