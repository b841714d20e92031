#pragma once
// A small reflection registry: each component type registers its name, a factory, its fields
// (for scene files, cloning and automation) and its named operations (timed calls, widget
// bindings, automation).
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace iw {

using Json = nlohmann::json;
class Component;
class Entity;
class Template;
struct TypeInfo;

// A content fault found while loading: the message names the file, the entity and the field.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A read-only view of a reflected value, used by automation to walk and compare state.
struct Value {
  // Selects which of the members below holds the value; the rest keep their defaults.
  enum class Kind { None, Bool, Int, Float, String, List, Object, Record };
  Kind kind = Kind::None;
  bool b = false;
  int64_t i = 0;
  double f = 0;
  std::string s;
  std::vector<Value> list;
  // Object and record are plain pointers to the live data, not copies. A Value that holds either
  // must not be used after that data is gone.
  Object* object = nullptr;
  void* record = nullptr;
  const TypeInfo* recordType = nullptr;

  static Value none() { return {}; }
  static Value of(bool v) { Value r; r.kind = Kind::Bool; r.b = v; return r; }
  static Value of(int64_t v) { Value r; r.kind = Kind::Int; r.i = v; return r; }
  // Without this overload an int32_t argument would be ambiguous, since it converts equally well
  // to bool, int64_t and double.
  static Value of(int32_t v) { return of(int64_t(v)); }
  static Value of(double v) { Value r; r.kind = Kind::Float; r.f = v; return r; }
  static Value of(float v) { return of(double(v)); }
  static Value of(std::string v) { Value r; r.kind = Kind::String; r.s = std::move(v); return r; }
  // Without this overload a string literal would pick the bool version, because a pointer converts
  // to bool before std::string is considered.
  static Value of(const char* v) { return of(std::string(v)); }
  // A null pointer becomes None, so a cleared or stale reference reads as no value.
  static Value ofObject(Object* o) { Value r; r.kind = o ? Kind::Object : Kind::None; r.object = o; return r; }
  // Plain JSON for dumps and messages (objects as their entity path).
  Json toJson() const;
};

// Resolves references while a scene or template file is read.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  virtual Entity* resolveEntity(const Json& ref) = 0;
  virtual std::shared_ptr<Template> resolveTemplate(const std::string& name) = 0;
};

// Maps originals to their copies while an entity tree is cloned; references that point outside
// the cloned tree keep pointing at the original.
struct CloneMap {
  // Fill this with the originals and their copies before fields are copied; a reference whose
  // target is not in it yet stays on the original.
  std::unordered_map<const Object*, Object*> map;
  template <class T>
  T* remap(T* src) const {
    if (!src) return nullptr;
    // Keys are Object addresses, so src is converted to its Object base before the search. The
    // cast back below relies on a copy having the same type as its original.
    auto it = map.find(static_cast<const Object*>(src));
    return it == map.end() ? src : static_cast<T*>(it->second);
  }
};

struct FieldInfo {
  std::string name;
  std::string typeName;
  bool isStatic = false;
  std::function<void(void* obj, const Json&, LoadContext&)> load;
  std::function<void(void* dst, const void* src, const CloneMap&)> copy;
  std::function<Value(void* obj)> get;
  // Run once the whole file is loaded, for a field the file sets: a name that must name
  // something (a mesh, a material) is checked here, after every field that may create it.
  std::function<void(void* obj)> check;
};

// A method callable by name with JSON arguments. call throws LoadError when the number of
// arguments differs from arity, and ctx may be null if no argument needs a reference or template.
struct OpInfo {
  std::string name;
  int arity = 0;
  std::function<Value(void* obj, const std::vector<Json>& args, LoadContext* ctx)> call;
};

// Each hook has its own bit, so several fit in one mask: awake and update together are 1 + 16 =
// 17.
enum HookBit : uint32_t {
  kHookAwake = 1u << 0,
  kHookEnable = 1u << 1,
  kHookDisable = 1u << 2,
  kHookStart = 1u << 3,
  kHookUpdate = 1u << 4,
  kHookLateUpdate = 1u << 5,
  kHookFixedUpdate = 1u << 6,
  kHookCollision = 1u << 7,
  kHookTrigger = 1u << 8,
  kHookGui = 1u << 9,
  kHookDestroy = 1u << 10,
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  bool isComponent = false;
  uint32_t hooks = 0;
  std::function<std::unique_ptr<Component>()> factory;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;

  const FieldInfo* findField(std::string_view n) const;
  // A negative arity accepts any argument count and returns the first operation with that name;
  // otherwise both name and count must match.
  const OpInfo* findOp(std::string_view n, int arity = -1) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& get();
  TypeInfo& add(const std::string& name, std::type_index t);
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index t) const;
  std::vector<const TypeInfo*> all() const;

 private:
  // Owns the TypeInfo objects. They sit on the heap, so their addresses hold while the map grows,
  // and std::less<> lets find take a string_view without building a string.
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  // Points into the objects owned by byName_.
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

// Enum names for scene files: registered once per enum type.
template <class E>
struct EnumNames {
  // One table per enum type. While it is empty no name can be loaded, and values are viewed as
  // plain integers.
  static inline std::vector<std::pair<std::string, int>> table;
};
template <class E>
void registerEnum(std::vector<std::pair<std::string, int>> names) {
  EnumNames<E>::table = std::move(names);
}

// A template reference in a field: a stored entity tree cloned by name.
struct TemplateRef {
  // Shared ownership keeps the template alive as long as a field refers to it; the name is kept
  // beside it for viewing.
  std::shared_ptr<Template> tmpl;
  std::string name;
  explicit operator bool() const { return tmpl != nullptr; }
  Template* get() const { return tmpl.get(); }
};

std::string jsonTypeName(const Json& j);
// A value as JSON text for a message: at most about max bytes however large or deep the value,
// and bytes that are not UTF-8 shown as \xNN (never an exception).
std::string jsonExcerpt(const Json& j, size_t max = 60);
// s with every byte that is not part of valid UTF-8 written as the four characters \xNN.
std::string escapeNonUtf8(std::string_view s);

// ---- codecs: how each field type is read from a file, copied and viewed ----
template <class T, class Enable = void>
struct Codec;
void loadRecord(void* rec, const TypeInfo& info, const Json& j, LoadContext& ctx);
void copyRecord(void* dst, const void* src, const TypeInfo& info, const CloneMap& m);

// Links a C++ record type to its TypeInfo without a registry search. It is null until
// TypeBuilder<T>::record runs.
template <class T>
struct RecordType {
  static inline const TypeInfo* info = nullptr;
};

// Plain records (struct types registered with TypeBuilder<T>::record): the general case; every
// other field type has its own specialisation below.
template <class R, class Enable>
struct Codec {
  static constexpr const char* name = "record";
  static const TypeInfo& info() {
    if (!RecordType<R>::info) throw LoadError(std::string("record type not registered: ") + typeid(R).name());
    return *RecordType<R>::info;
  }
  static void load(R& v, const Json& j, LoadContext& ctx) { loadRecord(&v, info(), j, ctx); }
  static void copy(R& d, const R& s, const CloneMap& m) {
    // A registered record is copied field by field so that references inside it are remapped;
    // members that were not registered keep the destination's value. An unregistered record is
    // assigned whole, with its references unchanged.
    if (RecordType<R>::info) copyRecord(&d, &s, *RecordType<R>::info, m);
    else d = s;
  }
  static Value view(const R& v) {
    Value r;
    r.kind = Value::Kind::Record;
    // The const is cast away because FieldInfo::get takes a plain void*.
    r.record = const_cast<R*>(&v);
    r.recordType = RecordType<R>::info;
    return r;
  }
};


namespace detail {
[[noreturn]] void wrongType(const char* want, const Json& j);
// A JSON number as a float; beyond the float range (it would become infinity) is a LoadError.
float floatOf(const Json& j);
Entity* entityOf(Object* o);
Component* findComponentOn(Entity* e, const std::function<bool(Component*)>& is);
std::string entityPathOf(const Object* o);
}  // namespace detail

template <>
struct Codec<bool> {
  static constexpr const char* name = "bool";
  static void load(bool& v, const Json& j, LoadContext&) {
    if (!j.is_boolean()) detail::wrongType(name, j);
    v = j.get<bool>();
  }
  static void copy(bool& d, const bool& s, const CloneMap&) { d = s; }
  static Value view(const bool& v) { return Value::of(v); }
};
template <>
struct Codec<int32_t> {
  static constexpr const char* name = "int";
  static void load(int32_t& v, const Json& j, LoadContext&) {
    if (!j.is_number_integer()) detail::wrongType(name, j);
    const auto x = j.get<int64_t>();
    if (x < INT32_MIN || x > INT32_MAX) throw LoadError("integer out of range: " + jsonExcerpt(j));
    v = int32_t(x);
  }
  static void copy(int32_t& d, const int32_t& s, const CloneMap&) { d = s; }
  static Value view(const int32_t& v) { return Value::of(v); }
};
template <>
struct Codec<float> {
  static constexpr const char* name = "float";
  static void load(float& v, const Json& j, LoadContext&) {
    if (!j.is_number()) detail::wrongType(name, j);
    v = detail::floatOf(j);
  }
  static void copy(float& d, const float& s, const CloneMap&) { d = s; }
  static Value view(const float& v) { return Value::of(v); }
};
template <>
struct Codec<std::string> {
  static constexpr const char* name = "text";
  static void load(std::string& v, const Json& j, LoadContext&) {
    if (!j.is_string()) detail::wrongType(name, j);
    v = j.get<std::string>();
  }
  static void copy(std::string& d, const std::string& s, const CloneMap&) { d = s; }
  static Value view(const std::string& v) { return Value::of(v); }
};

template <int N>
struct VecCodec {
  template <class V>
  static void load(V& v, const Json& j) {
    if (!j.is_array() || j.size() != size_t(N)) detail::wrongType(N == 2 ? "vector2" : N == 3 ? "vector3" : "vector4", j);
    for (int k = 0; k < N; ++k) {
      if (!j[k].is_number()) detail::wrongType("number", j[k]);
      v[k] = detail::floatOf(j[k]);
    }
  }
  template <class V>
  static Value view(const V& v) {
    Value r;
    r.kind = Value::Kind::List;
    for (int k = 0; k < N; ++k) r.list.push_back(Value::of(v[k]));
    return r;
  }
};
template <>
struct Codec<vec2> {
  static constexpr const char* name = "vector2";
  static void load(vec2& v, const Json& j, LoadContext&) { VecCodec<2>::load(v, j); }
  static void copy(vec2& d, const vec2& s, const CloneMap&) { d = s; }
  static Value view(const vec2& v) { return VecCodec<2>::view(v); }
};
template <>
struct Codec<vec3> {
  static constexpr const char* name = "vector3";
  static void load(vec3& v, const Json& j, LoadContext&) { VecCodec<3>::load(v, j); }
  static void copy(vec3& d, const vec3& s, const CloneMap&) { d = s; }
  static Value view(const vec3& v) { return VecCodec<3>::view(v); }
};
template <>
struct Codec<vec4> {
  static constexpr const char* name = "vector4";
  static void load(vec4& v, const Json& j, LoadContext&) { VecCodec<4>::load(v, j); }
  static void copy(vec4& d, const vec4& s, const CloneMap&) { d = s; }
  static Value view(const vec4& v) { return VecCodec<4>::view(v); }
};
template <>
struct Codec<Color> {
  static constexpr const char* name = "colour";
  // [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
  static void load(Color& c, const Json& j, LoadContext&);
  static void copy(Color& d, const Color& s, const CloneMap&) { d = s; }
  // The alpha is included even when the file gave only three numbers, so the list has four
  // entries.
  static Value view(const Color& c) { return VecCodec<4>::view(vec4(c.r, c.g, c.b, c.a)); }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr const char* name = "enum";
  static void load(E& v, const Json& j, LoadContext&) {
    if (j.is_string()) {
      for (auto& [n, x] : EnumNames<E>::table)
        if (n == j.get<std::string>()) { v = E(x); return; }
      std::string names;
      for (auto& [n, x] : EnumNames<E>::table) names += (names.empty() ? "" : ", ") + n;
      throw LoadError("unknown enum value " + jsonExcerpt(j) + " (expected one of: " + names + ")");
    }
    if (j.is_number_integer()) { v = E(j.get<int>()); return; }
    detail::wrongType("enum name", j);
  }
  static void copy(E& d, const E& s, const CloneMap&) { d = s; }
  static Value view(const E& v) {
    for (auto& [n, x] : EnumNames<E>::table)
      if (x == int(v)) return Value::of(n);
    return Value::of(int32_t(v));
  }
};

template <class T>
struct Codec<Ref<T>> {
  static constexpr const char* name = "reference";
  // "id" names an entity of the same file; a component reference takes the first component of
  // the field's type on that entity.
  static void load(Ref<T>& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) { v = nullptr; return; }
    Entity* e = ctx.resolveEntity(j);
    if constexpr (std::is_same_v<T, Entity>) {
      v = e;
    } else {
      Component* c = detail::findComponentOn(e, [](Component* x) { return dynamic_cast<T*>(x) != nullptr; });
      if (!c) throw LoadError("referenced entity " + jsonExcerpt(j) + " has no component of the field's type");
      v = dynamic_cast<T*>(c);
    }
  }
  static void copy(Ref<T>& d, const Ref<T>& s, const CloneMap& m) { d = m.remap(s.get()); }
  static Value view(const Ref<T>& v) { return Value::ofObject(v.get()); }
};

template <>
struct Codec<TemplateRef> {
  static constexpr const char* name = "template";
  static void load(TemplateRef& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) { v = {}; return; }
    if (!j.is_string()) detail::wrongType("template name", j);
    v.name = j.get<std::string>();
    v.tmpl = ctx.resolveTemplate(v.name);
  }
  static void copy(TemplateRef& d, const TemplateRef& s, const CloneMap&) { d = s; }
  // Shows the name only when a template is held, so an unset field reads as None.
  static Value view(const TemplateRef& v) { return v.tmpl ? Value::of(v.name) : Value::none(); }
};

template <class E>
struct Codec<std::vector<E>> {
  static constexpr const char* name = "list";
  static void load(std::vector<E>& v, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) detail::wrongType("list", j);
    // Clearing first makes every element start from its defaults. With resize alone, old elements
    // would survive, and a record would keep earlier values for the fields that the file leaves
    // out.
    v.clear();
    v.resize(j.size());
    for (size_t k = 0; k < j.size(); ++k) {
      try {
        Codec<E>::load(v[k], j[k], ctx);
      } catch (const LoadError& e) {
        // Adds the element index to the message, so nested faults read like "field 'a': [2]:
        // expected float, found ...".
        throw LoadError("[" + std::to_string(k) + "]: " + e.what());
      }
    }
  }
  static void copy(std::vector<E>& d, const std::vector<E>& s, const CloneMap& m) {
    // Elements already in the destination are reused and overwritten one by one through their
    // codec, so references inside lists are remapped as well.
    d.resize(s.size());
    for (size_t k = 0; k < s.size(); ++k) Codec<E>::copy(d[k], s[k], m);
  }
  static Value view(const std::vector<E>& v) {
    Value r;
    r.kind = Value::Kind::List;
    for (auto& e : v) r.list.push_back(Codec<E>::view(e));
    return r;
  }
};

namespace detail {
// Converts one JSON argument to a parameter type. Decay strips const and the reference, so a
// parameter declared const std::string& is read into a std::string value.
template <class A>
A argFromJson(const Json& j, LoadContext* ctx) {
  using D = std::decay_t<A>;
  D v{};
  // Stands in when the caller gives no context: plain arguments still load, while a reference or
  // template argument ends in a LoadError.
  struct NoRefs : LoadContext {
    Entity* resolveEntity(const Json&) override { throw LoadError("references are not allowed here"); }
    std::shared_ptr<Template> resolveTemplate(const std::string&) override { throw LoadError("templates are not allowed here"); }
  } none;
  LoadContext& c = ctx ? *ctx : none;
  if constexpr (std::is_same_v<D, float>) {
    if (!j.is_number()) wrongType("number", j);
    v = j.get<float>();
  } else if constexpr (std::is_same_v<D, int32_t>) {
    if (!j.is_number()) wrongType("number", j);
    // More lenient than Codec<int32_t>, which refuses fractions: here 2.7 becomes 2, as the
    // conversion drops the fraction.
    v = int32_t(j.get<double>());
  } else {
    Codec<D>::load(v, j, c);
  }
  return v;
}
template <class R>
Value resultValue(R&& r) {
  using D = std::decay_t<R>;
  // Pointer results are viewed as objects, with null as None; other results go through the codec
  // of their type.
  if constexpr (std::is_pointer_v<D>) return Value::ofObject(r);
  else return Codec<D>::view(r);
}
}  // namespace detail

// Registration builder, e.g.
//   TypeBuilder<GameManager>::component("GameManager")
//       .field("Total_Enemy", &GameManager::Total_Enemy).op("PauseGame", &GameManager::PauseGame);
template <class T>
class TypeBuilder {
 public:
  static TypeBuilder component(const std::string& name);
  static TypeBuilder record(const std::string& name) {
    TypeInfo& info = TypeRegistry::get().add(name, typeid(T));
    // Set before any field is added, so a record may hold a list of its own type. The pointer
    // stays good because the registry keeps the TypeInfo in place.
    RecordType<T>::info = &info;
    return TypeBuilder(info);
  }

  // Inherit the fields and operations of a registered base type.
  template <class B>
  TypeBuilder& base() {
    static_assert(std::is_base_of_v<B, T>);
    const TypeInfo* b = TypeRegistry::get().find(typeid(B));
    if (!b) throw std::logic_error("base type not registered before " + info_->name);
    // The entries are copied, so fields added to the base later do not appear here. Call base()
    // before field(): a field of the same name then replaces the inherited one, whereas the
    // reverse order leaves two entries.
    for (auto& f : b->fields) info_->fields.push_back(f);
    for (auto& o : b->ops) info_->ops.push_back(o);
    return *this;
  }

  template <class F>
  TypeBuilder& field(const std::string& name, F T::*member) {
    FieldInfo f;
    f.name = name;
    f.typeName = Codec<F>::name;
    // The closure keeps only the member pointer; the object arrives with each call, so one
    // FieldInfo serves all instances of T.
    f.load = [member](void* o, const Json& j, LoadContext& c) { Codec<F>::load(static_cast<T*>(o)->*member, j, c); };
    f.copy = [member](void* d, const void* s, const CloneMap& m) {
      Codec<F>::copy(static_cast<T*>(d)->*member, static_cast<const T*>(s)->*member, m);
    };
    f.get = [member](void* o) { return Codec<F>::view(static_cast<T*>(o)->*member); };
    replaceField(std::move(f));
    return *this;
  }

  // A check of a field already declared, run after the file has loaded (see FieldInfo::check);
  // it throws LoadError to refuse the content.
  template <class Fn>
  TypeBuilder& check(const std::string& name, Fn fn) {
    for (auto& f : info_->fields)
      if (f.name == name) {
        f.check = [fn](void* o) { fn(*static_cast<T*>(o)); };
        return *this;
      }
    throw std::logic_error("check of an unknown field " + info_->name + "." + name);
  }

  // A static (class-wide) value, readable by automation; never read from files.
  template <class F>
  TypeBuilder& staticField(const std::string& name, F* p) {
    FieldInfo f;
    f.name = name;
    f.typeName = "static";
    f.isStatic = true;
    // The address is captured, not the value, so each read shows the current state. The variable
    // must live as long as the registration.
    f.get = [p](void*) { return detail::resultValue(*p); };
    replaceField(std::move(f));
    return *this;
  }

  // A read-only value computed on demand.
  template <class Fn>
  TypeBuilder& computed(const std::string& name, Fn fn) {
    FieldInfo f;
    f.name = name;
    f.typeName = "computed";
    f.isStatic = true;  // not loaded or copied
    // fn runs again on each read and receives the object by reference.
    f.get = [fn](void* o) { return detail::resultValue(fn(*static_cast<T*>(o))); };
    replaceField(std::move(f));
    return *this;
  }

  template <class R, class... A>
  TypeBuilder& op(const std::string& name, R (T::*fn)(A...)) { return addOp<R, A...>(name, fn); }
  template <class R, class... A>
  TypeBuilder& op(const std::string& name, R (T::*fn)(A...) const) { return addOp<R, A...>(name, fn); }

  TypeInfo& info() { return *info_; }

 private:
  explicit TypeBuilder(TypeInfo& i) : info_(&i) {}
  void replaceField(FieldInfo f) {
    // Replacing in place keeps the field's position and leaves one entry per name, since findField
    // returns the first match.
    for (auto& x : info_->fields)
      if (x.name == f.name) { x = std::move(f); return; }
    info_->fields.push_back(std::move(f));
  }
  template <class R, class... A, class F>
  TypeBuilder& addOp(const std::string& name, F fn) {
    OpInfo o;
    o.name = name;
    o.arity = int(sizeof...(A));
    o.call = [fn](void* obj, const std::vector<Json>& args, LoadContext* ctx) -> Value {
      // Must come before invokeWith, which indexes args without a check of its own.
      if (args.size() != sizeof...(A))
        throw LoadError("operation takes " + std::to_string(sizeof...(A)) + " argument(s), got " + std::to_string(args.size()));
      return invokeWith<R, A...>(static_cast<T*>(obj), fn, args, ctx, std::index_sequence_for<A...>{});
    };
    // Appended without a search for the name, so operations with the same name and different arity
    // can stand side by side.
    info_->ops.push_back(std::move(o));
    return *this;
  }
  template <class R, class... A, class F, size_t... I>
  static Value invokeWith(T* obj, F fn, const std::vector<Json>& args, LoadContext* ctx, std::index_sequence<I...>) {
    // The index sequence pairs each parameter type with its argument: for two parameters, args[0]
    // and args[1]. All arguments are converted before the method is entered, so a bad one throws
    // without the method having run. The void case is separate because there is no result to view.
    if constexpr (std::is_void_v<R>) {
      (obj->*fn)(detail::argFromJson<A>(args[I], ctx)...);
      return Value::none();
    } else {
      return detail::resultValue((obj->*fn)(detail::argFromJson<A>(args[I], ctx)...));
    }
  }
  TypeInfo* info_;
};

}  // namespace iw
