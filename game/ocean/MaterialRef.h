#pragma once
// A material held by a game component and named in scene files: {"mat": "OceanWater"}. The
// ocean's own materials ("OceanWater", "Caustics") are built in code with their generated
// textures; any other name is a material asset.
#include <memory>
#include <string>

#include "platform/core/Reflection.h"
#include "platform/render/Material.h"

namespace iw::ocean {

struct MaterialRef {
  std::shared_ptr<Material> material;

  MaterialRef() = default;
  MaterialRef(std::nullptr_t) {}
  MaterialRef(std::shared_ptr<Material> m) : material(std::move(m)) {}
  Material* get() const { return material.get(); }
  Material* operator->() const { return material.get(); }
  explicit operator bool() const { return material != nullptr; }
  bool operator==(const MaterialRef& o) const { return material == o.material; }
};

// The built-in ocean materials by name, or a material asset; null (logged) when unknown.
std::shared_ptr<Material> materialByName(const std::string& name);

}  // namespace iw::ocean

namespace iw {
template <>
struct Codec<ocean::MaterialRef> {
  static constexpr const char* name = "material";
  static void load(ocean::MaterialRef& v, const Json& j, LoadContext&) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    if (!j.is_string()) detail::wrongType("material name", j);
    v.material = ocean::materialByName(j.get<std::string>());
    if (!v.material) throw LoadError("unknown material " + jsonExcerpt(j));
  }
  static void copy(ocean::MaterialRef& d, const ocean::MaterialRef& s, const CloneMap&) { d = s; }
  static Value view(const ocean::MaterialRef& v) { return v.material ? Value::of(v.material->name) : Value::none(); }
};
}  // namespace iw
