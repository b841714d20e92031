#pragma once
// A shader plus named properties (uniforms of the same name). Textures carry a tiling scale
// and offset, sent as vec4 `<name>_tiling` (xy scale, zw offset).
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "platform/core/Math.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace iw {

enum class BlendMode { Opaque, Transparent, Additive };
enum class CullMode { Back, Front, Off };

// Render queues: lower draws first. Opaque draws front to back, transparent back to front.
inline constexpr int kQueueBackground = 1000;
inline constexpr int kQueueOpaque = 2000;
inline constexpr int kQueueTransparent = 3000;

class Material {
 public:
  // Property names of the built-in shaders.
  static constexpr const char* kColor = "u_color";
  static constexpr const char* kMainTex = "u_mainTex";
  static constexpr const char* kEmission = "u_emission";
  static constexpr const char* kSmoothness = "u_smoothness";

  explicit Material(std::shared_ptr<Shader> shader);
  Material(const Material&) = default;  // a full copy: same shader, own properties
  Material& operator=(const Material&) = default;

  // Built in: "lit", "unlit", "transparent" (lit, blended), "additive", "sky", "vertexColor".
  // Otherwise assets/shaders/materials/NAME.json: {"shader":"lit","blend":"transparent",
  // "queue":3000,"cull":"back","floats":{...},"colors":{"u_color":"#ff8800"},
  // "textures":{"u_mainTex":{"name":"checker","tiling":[2,2],"offset":[0,0]}}}.
  // create() returns a fresh copy each call (callers own it); shared() the one instance every
  // caller shares (scene renderers naming the same material). Null with a logged error if unknown.
  static std::shared_ptr<Material> create(const std::string& name);
  // Null (logged, and said in *error) when there is no such material, or a material file names a
  // shader that is missing.
  static std::shared_ptr<Material> shared(const std::string& name, std::string* error = nullptr);
  static void clearCache();

  std::string name;
  std::shared_ptr<Shader> shader() const { return shader_; }
  void setShader(std::shared_ptr<Shader> s) { shader_ = std::move(s); }

  BlendMode blend = BlendMode::Opaque;
  CullMode cull = CullMode::Back;
  bool depthWrite = true;
  bool depthTest = true;
  int renderQueue = kQueueOpaque;
  bool isTransparent() const { return renderQueue >= kQueueTransparent || blend != BlendMode::Opaque; }

  // Property names: the built-in shaders also answer to the common names "_MainTex",
  // "_Color", "_EmissionColor" and "_Glossiness" (see canonicalName).
  void setFloat(const std::string& n, float v) { props_[canonicalName(n)] = v; }
  void setInt(const std::string& n, int v) { props_[canonicalName(n)] = float(v); }
  void setVector(const std::string& n, vec4 v) { props_[canonicalName(n)] = v; }
  void setColor(const std::string& n, Color c) { props_[canonicalName(n)] = c.toVec4(); }
  void setMatrix(const std::string& n, const mat4& m) { props_[canonicalName(n)] = m; }
  void setTexture(const std::string& n, std::shared_ptr<Texture> t);
  void setTextureScale(const std::string& n, vec2 s);
  void setTextureOffset(const std::string& n, vec2 o);

  float getFloat(const std::string& n, float fallback = 0) const;
  vec4 getVector(const std::string& n, vec4 fallback = vec4(0)) const;
  Color getColor(const std::string& n, Color fallback = Color()) const;
  mat4 getMatrix(const std::string& n, const mat4& fallback = mat4(1)) const;
  std::shared_ptr<Texture> getTexture(const std::string& n) const;
  vec2 getTextureScale(const std::string& n) const;
  vec2 getTextureOffset(const std::string& n) const;
  bool hasProperty(const std::string& n) const;

  // Shorthands for u_color and u_mainTex.
  Color color() const { return getColor(kColor); }
  void setColor(Color c) { setColor(kColor, c); }
  std::shared_ptr<Texture> mainTexture() const { return getTexture(kMainTex); }
  void setMainTexture(std::shared_ptr<Texture> t) { setTexture(kMainTex, std::move(t)); }

  static const std::string& canonicalName(const std::string& n);

  // For the renderer: binds the shader, the global properties, then its own properties (which
  // win over globals of the same name) and the render state. False if the shader cannot be
  // used. `textureUnitsUsed()` tells the next free texture unit afterwards.
  bool apply();
  int textureUnitsUsed() const { return unitsUsed_; }

 private:
  struct TexSlot {
    std::shared_ptr<Texture> tex;
    vec2 scale{1};
    vec2 offset{0};
    std::string tilingName;  // "<name>_tiling", kept so drawing builds no strings
  };
  TexSlot& slot(const std::string& n);
  using Prop = std::variant<float, vec4, mat4>;
  std::shared_ptr<Shader> shader_;
  std::map<std::string, Prop, std::less<>> props_;
  std::map<std::string, TexSlot, std::less<>> textures_;
  int unitsUsed_ = 0;
};

}  // namespace iw
