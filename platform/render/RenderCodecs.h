#pragma once
// How scene files name textures and render textures in component fields:
//   "texture": "checker"                                  (Texture::find)
//   "targetTexture": "Minimap" or {"name": "Minimap", "width": 256, "height": 256}
// A named render texture is shared: a UI image naming the same texture shows what the camera
// drew into it.
#include <memory>

#include "platform/core/Reflection.h"
#include "platform/render/Texture.h"

namespace iw {

template <>
struct Codec<std::shared_ptr<Texture>> {
  static constexpr const char* name = "texture";
  static void load(std::shared_ptr<Texture>& v, const Json& j, LoadContext&) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    if (!j.is_string()) detail::wrongType("texture name", j);
    v = Texture::find(j.get<std::string>());
    if (!v) throw LoadError("no texture named " + jsonExcerpt(j));
  }
  static void copy(std::shared_ptr<Texture>& d, const std::shared_ptr<Texture>& s, const CloneMap&) { d = s; }
  static Value view(const std::shared_ptr<Texture>& v) { return v ? Value::of(v->name) : Value::none(); }
};

template <>
struct Codec<std::shared_ptr<RenderTexture>> {
  static constexpr const char* name = "render texture";
  static void load(std::shared_ptr<RenderTexture>& v, const Json& j, LoadContext&) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    if (j.is_string()) {
      v = RenderTexture::named(j.get<std::string>());
      return;
    }
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
      throw LoadError("a render texture is a name or {\"name\", \"width\", \"height\"}, got " + jsonExcerpt(j));
    auto dim = [&](const char* f) {
      if (!j.contains(f)) return 256;
      if (!j[f].is_number_integer() || j[f].get<int64_t>() < 1 || j[f].get<int64_t>() > 8192)
        throw LoadError(std::string("render texture \"") + f + "\" must be a whole number 1..8192, got " + jsonExcerpt(j[f]));
      return j[f].get<int>();
    };
    v = RenderTexture::named(j["name"].get<std::string>(), dim("width"), dim("height"));
  }
  static void copy(std::shared_ptr<RenderTexture>& d, const std::shared_ptr<RenderTexture>& s, const CloneMap&) { d = s; }
  static Value view(const std::shared_ptr<RenderTexture>& v) { return v ? Value::of(v->name) : Value::none(); }
};

}  // namespace iw
