/*
 * Holds the run-time description of types, by name and by C++ type, and helpers that move
 * described values to and from JSON. Loading a record looks up a field for each JSON key and hands
 * over to that field's own loader; a LoadError gains the field's name on the way out, so the final
 * message spells the path. Found values are quoted in errors through jsonExcerpt, which bounds
 * their length and escapes bytes that are not UTF-8. Writing goes through Value::toJson, with
 * entities and components reduced to path text.
 */
#include "platform/core/Reflection.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/core/Entity.h"

namespace iw {

TypeRegistry& TypeRegistry::get() {
  static TypeRegistry r;
  return r;
}

TypeInfo& TypeRegistry::add(const std::string& name, std::type_index t) {
  // Registering twice (two tests, two worlds) keeps the first registration.
  if (auto it = byName_.find(name); it != byName_.end()) {
    // The TypeInfo keeps its address, so pointers held by components stay good, while fields and
    // ops are emptied to be registered afresh without duplicates. FieldInfo pointers from
    // findField do not outlive this.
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
  // Tested before is_number, which is true for integers too.
  if (j.is_number_integer()) return "integer";
  if (j.is_number()) return "number";
  if (j.is_string()) return "text";
  if (j.is_array()) return "list";
  return "object";
}

namespace {

// Length of the UTF-8 sequence at s[i], or 0 when it is not a valid one.
size_t utf8Length(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  // C0 and C1 could start only overlong two-byte forms and F5 upwards would pass U+10FFFF, so they
  // count as invalid, like a stray continuation byte. C3 A9 gives 2.
  size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 && c >= 0xC2 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  const auto c1 = static_cast<unsigned char>(s[i + 1 < s.size() ? i + 1 : i]);
  if (n == 3 && ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0))) return 0;  // overlong, surrogate
  if (n == 4 && ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90))) return 0;
  return n;
}

// max is compared with the whole of out, not with this string alone, and the closing quote is
// still added after a stop. The result may therefore run past max; jsonExcerpt trims it.
void quoted(std::string& out, std::string_view s, size_t max) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < s.size() && out.size() <= max;) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t n = utf8Length(s, i);
    if (n == 0) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      ++i;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
      ++i;
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  out += '"';
}

void excerptInto(std::string& out, const Json& j, size_t max, int depth) {
  if (out.size() > max) return;
  if (j.is_string()) return quoted(out, j.get_ref<const std::string&>(), max);
  // Strings were handled above because dump() throws on invalid UTF-8 by default; numbers,
  // booleans and null cannot hit that.
  if (!j.is_structured()) {
    out += j.dump();
    return;
  }
  const bool obj = j.is_object();
  out += obj ? '{' : '[';
  // The outermost value has depth 0, so a non-empty container inside eight others shows as [...]
  // or {...}; this bounds the recursion.
  if (depth >= 8 && !j.empty()) {
    out += "...";
  } else {
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (out.size() > max) break;
      if (!first) out += ',';
      first = false;
      if (obj) {
        quoted(out, it.key(), max);
        out += ':';
      }
      excerptInto(out, *it, max, depth + 1);
    }
  }
  out += obj ? '}' : ']';
}

}  // namespace

// The bytes 41 FF become A\xff. Quotes, backslashes and control characters pass unchanged, unlike
// in quoted.
std::string escapeNonUtf8(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (const size_t n = utf8Length(s, i)) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      const auto c = static_cast<unsigned char>(s[i++]);
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string jsonExcerpt(const Json& j, size_t max) {
  std::string out;
  excerptInto(out, j, max, 0);
  if (out.size() > max) {
    // Room is left for the dots: with max 10, up to 7 bytes stay and 3 dots follow. With max 3 or
    // less the result is just the dots.
    size_t cut = max > 3 ? max - 3 : 0;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;  // whole characters only
    out.resize(cut);
    out += "...";
  }
  return out;
}

namespace detail {
float floatOf(const Json& j) {
  // Checked as a double, before narrowing: 1e39 is refused, while 1e-50 passes and becomes 0.
  const double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
    throw LoadError("number out of range for a float: " + jsonExcerpt(j));
  return float(d);
}

void wrongType(const char* want, const Json& j) {
  throw LoadError(std::string("expected ") + want + ", found " + jsonTypeName(j) + " " + jsonExcerpt(j));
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

// A component reads as its entity's path, a colon and its type name, as in "Canvas/HUD:Type"; null
// gives empty text.
std::string entityPathOf(const Object* o) {
  if (!o) return {};
  if (auto* e = dynamic_cast<const Entity*>(o)) return e->path();
  if (auto* c = dynamic_cast<const Component*>(o))
    return (c->entityPtr() ? c->entityPtr()->path() : std::string()) + ":" + c->typeName();
  return {};
}
}  // namespace detail

// Writes into rec key by key: fields absent from the JSON keep their values, and those loaded
// before an error stay changed.
void loadRecord(void* rec, const TypeInfo& info, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) detail::wrongType(("record " + info.name).c_str(), j);
  for (auto& [k, v] : j.items()) {
    const FieldInfo* f = info.findField(k);
    if (!f || f->isStatic) throw LoadError("unknown field '" + k + "' in record " + info.name);
    try {
      f->load(rec, v, ctx);
    } catch (const LoadError& e) {
      // Nested records build a chain, such as field 'a': field 'b': expected number, found text
      // "x".
      throw LoadError("field '" + k + "': " + e.what());
    }
  }
}

// Fields without a copy function leave dst as it was.
void copyRecord(void* dst, const void* src, const TypeInfo& info, const CloneMap& m) {
  for (auto& f : info.fields)
    if (f.copy) f.copy(dst, src, m);
}

static float hexByte(const std::string& s, size_t at) {
  return float(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
}

void Codec<Color>::load(Color& c, const Json& j, LoadContext&) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    const bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                    s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!ok) throw LoadError("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found " + jsonExcerpt(j));
    // "#ff8000" gives 1, 128/255 (about 0.502), 0 and alpha 1; hexByte relies on the digit check
    // above.
    c = Color(hexByte(s, 1), hexByte(s, 3), hexByte(s, 5), s.size() == 9 ? hexByte(s, 7) : 1.0f);
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) detail::wrongType("colour [r, g, b(, a)]", j);
  // Alpha stays 1 when three numbers are given. c is assigned after the loop, so a bad element
  // leaves it untouched.
  float v[4] = {1, 1, 1, 1};
  for (size_t k = 0; k < j.size(); ++k) {
    if (!j[k].is_number()) detail::wrongType("number", j[k]);
    v[k] = detail::floatOf(j[k]);
  }
  c = Color(v[0], v[1], v[2], v[3]);
}

}  // namespace iw
