/*
 * Stores a shader's named properties, sends them to GL together with the render state, and builds
 * materials by name. Setters and getters pass names through canonicalName(), so an alias and its
 * real name reach the same entry. shared() looks in the prototype cache, then among the built-ins,
 * then for a JSON file, and caches what it built; create() copies that prototype. At draw time
 * apply() binds the shader, sends globals, properties and textures, then sets blend, cull and
 * depth state.
 */
#include "platform/render/Material.h"

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/GlUtil.h"

namespace iw {

Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {}

// Returns a reference to a static string for an alias, or to the argument itself, so the result
// must not outlive n. For example "_Color" gives "u_color", while "_Other" comes back unchanged.
const std::string& Material::canonicalName(const std::string& n) {
  static const std::string mainTex = kMainTex, color = kColor, emission = kEmission, smooth = kSmoothness;
  if (n.empty() || n[0] != '_') return n;
  if (n == "_MainTex") return mainTex;
  if (n == "_Color") return color;
  if (n == "_EmissionColor") return emission;
  if (n == "_Glossiness") return smooth;
  return n;
}

// Creates the slot on first use, so texture, scale and offset can be set in any order. A slot made
// by setting only a scale holds a null texture.
Material::TexSlot& Material::slot(const std::string& n) {
  const std::string& c = canonicalName(n);
  auto it = textures_.find(c);
  if (it == textures_.end()) {
    it = textures_.emplace(c, TexSlot{}).first;
    it->second.tilingName = c + "_tiling";
  }
  return it->second;
}

void Material::setTexture(const std::string& n, std::shared_ptr<Texture> t) { slot(n).tex = std::move(t); }
void Material::setTextureScale(const std::string& n, vec2 s) { slot(n).scale = s; }
void Material::setTextureOffset(const std::string& n, vec2 o) { slot(n).offset = o; }

// A property stored under another type counts as absent and gives the fallback. Values from
// setInt() are stored as floats and are read back here.
float Material::getFloat(const std::string& n, float fallback) const {
  auto it = props_.find(canonicalName(n));
  return it != props_.end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second) : fallback;
}
vec4 Material::getVector(const std::string& n, vec4 fallback) const {
  auto it = props_.find(canonicalName(n));
  return it != props_.end() && std::holds_alternative<vec4>(it->second) ? std::get<vec4>(it->second) : fallback;
}
// Colours are stored as vec4, so a value set with setVector() can be read as a colour and the
// other way round.
Color Material::getColor(const std::string& n, Color fallback) const {
  const vec4 v = getVector(n, fallback.toVec4());
  return Color(v.x, v.y, v.z, v.w);
}
mat4 Material::getMatrix(const std::string& n, const mat4& fallback) const {
  auto it = props_.find(canonicalName(n));
  return it != props_.end() && std::holds_alternative<mat4>(it->second) ? std::get<mat4>(it->second) : fallback;
}
// Null means either that there is no slot or that the slot has only tiling values.
std::shared_ptr<Texture> Material::getTexture(const std::string& n) const {
  auto it = textures_.find(canonicalName(n));
  return it != textures_.end() ? it->second.tex : nullptr;
}
vec2 Material::getTextureScale(const std::string& n) const {
  auto it = textures_.find(canonicalName(n));
  return it != textures_.end() ? it->second.scale : vec2(1);
}
vec2 Material::getTextureOffset(const std::string& n) const {
  auto it = textures_.find(canonicalName(n));
  return it != textures_.end() ? it->second.offset : vec2(0);
}
bool Material::hasProperty(const std::string& n) const {
  const std::string& c = canonicalName(n);
  return props_.count(c) || textures_.count(c);
}

// Needs a current GL context. When it returns false, no property or render state has been sent.
bool Material::apply() {
  if (!shader_ || !shader_->use()) return false;
  Shader& s = *shader_;
  // The globals take texture units from 0 up, and the material's own textures continue from the
  // returned unit. Sending the globals first lets a material property of the same name overwrite
  // them.
  int unit = ShaderGlobals::applyTo(s, 0);
  for (auto& [name, v] : props_) {
    if (auto* f = std::get_if<float>(&v)) s.setFloat(name, *f);
    else if (auto* x = std::get_if<vec4>(&v)) s.setVector(name, *x);
    else if (auto* m = std::get_if<mat4>(&v)) s.setMatrix(name, *m);
  }
  for (auto& [name, slot] : textures_) {
    // A texture the shader does not sample takes up no unit.
    if (s.isSampler(name)) {
      glActiveTexture(GL_TEXTURE0 + GLenum(unit));
      // The unit is selected first because nativeHandle() is relied on to leave its texture bound
      // there; only the empty case binds explicitly.
      if (!slot.tex || !slot.tex->nativeHandle()) glBindTexture(GL_TEXTURE_2D, 0);
      glUniform1i(s.uniformLocation(name), unit);
      ++unit;
    }
    // Scale (2, 2) with offset (0.5, 0) is sent as (2, 2, 0.5, 0).
    s.setVector(slot.tilingName, vec4(slot.scale, slot.offset));
  }
  // A shader's main texture reads white, untiled, when the material sets none.
  if (!textures_.count(kMainTex) && s.isSampler(kMainTex)) {
    static const std::string tiling = std::string(kMainTex) + "_tiling";
    static std::shared_ptr<Texture> white = Texture::find("white");
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    white->nativeHandle();
    glUniform1i(s.uniformLocation(kMainTex), unit);
    ++unit;
    s.setVector(tiling, vec4(1, 1, 0, 0));
  }
  // Leaves unit 0 active, so that a later texture bind does not replace the one on the last unit
  // used here.
  glActiveTexture(GL_TEXTURE0);
  unitsUsed_ = unit;
  // GL state persists between draws, so each branch sets its switches explicitly instead of
  // relying on what the previous material left.
  switch (blend) {
    case BlendMode::Opaque: glDisable(GL_BLEND); break;
    case BlendMode::Transparent:
      glEnable(GL_BLEND);
      // Alpha has its own factors so that coverage builds up: 0.5 drawn over 0.5 gives 0.5 + 0.5 *
      // 0.5 = 0.75. With the colour factors it would be 0.25 + 0.25 = 0.5.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      // Adds the source, scaled by its alpha, and keeps the destination whole. This call sets the
      // colour and alpha factors alike, replacing the separate ones above.
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
  }
  if (cull == CullMode::Off) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(cull == CullMode::Back ? GL_BACK : GL_FRONT);
  }
  // The depth mask also governs glClear, so after a material without depth writes the mask must be
  // turned on again before depth can be cleared.
  glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
  if (depthTest) {
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so geometry lying exactly at the far plane still draws over a depth
    // buffer cleared to 1.
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  return true;
}

namespace {
// Returns null for a name it does not know, which sends shared() on to the material files. A file
// with a built-in's name is therefore not reached.
std::shared_ptr<Material> builtInMaterial(const std::string& name) {
  auto make = [&](const char* shader) {
    auto m = std::make_shared<Material>(Shader::find(shader));
    m->name = name;
    m->setColor(Color(1, 1, 1, 1));
    return m;
  };
  if (name == "lit") {
    auto m = make("lit");
    m->setMainTexture(Texture::find("white"));
    m->setFloat(Material::kSmoothness, 0.3f);
    m->setColor(Material::kEmission, Color(0, 0, 0, 0));
    return m;
  }
  if (name == "transparent") {
    // Starts from "lit" to inherit its texture, smoothness and emission, then replaces the name
    // that call set.
    auto m = builtInMaterial("lit");
    m->name = name;
    m->blend = BlendMode::Transparent;
    m->depthWrite = false;
    m->renderQueue = kQueueTransparent;
    return m;
  }
  if (name == "unlit") {
    auto m = make("unlit");
    m->setMainTexture(Texture::find("white"));
    return m;
  }
  if (name == "additive") {
    auto m = make("unlit");
    m->setMainTexture(Texture::find("white"));
    m->blend = BlendMode::Additive;
    // Without depth writes, overlapping additive surfaces do not hide one another.
    m->depthWrite = false;
    m->renderQueue = kQueueTransparent;
    return m;
  }
  if (name == "vertexColor") return make("vertexColor");
  if (name == "sky") {
    // Drawn at the far plane after opaque geometry, so it only fills what is left.
    auto m = make("sky");
    m->depthWrite = false;
    m->depthTest = true;
    m->cull = CullMode::Off;
    m->renderQueue = kQueueBackground;
    return m;
  }
  return nullptr;
}

template <class E>
E enumFrom(const Json& j, const char* field, std::initializer_list<std::pair<const char*, E>> names, const std::string& file) {
  // The first pair in the list is the default for a missing field, so the order of the lists
  // matters. A present value must match a name exactly, including case.
  if (!j.contains(field)) return names.begin()->second;
  if (j[field].is_string())
    for (auto& [n, v] : names)
      if (j[field].get<std::string>() == n) return v;
  throw LoadError(file + ": field \"" + field + "\" has unknown value " + jsonExcerpt(j[field]));
}

vec2 vec2From(const Json& j, const std::string& where) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
    throw LoadError(where + ": expected [x, y], got " + jsonExcerpt(j));
  return {j[0].get<float>(), j[1].get<float>()};
}

// Reports problems by throwing, and shared() turns that into a logged message and null. No
// half-built material gets out.
std::shared_ptr<Material> fromFile(const std::string& name, const std::string& file) {
  const Json j = readJsonFile(file);
  if (!j.is_object() || !j.contains("shader") || !j["shader"].is_string())
    throw LoadError(file + ": a material needs a \"shader\" name");
  auto shader = Shader::find(j["shader"].get<std::string>());
  // Stops here with the shader's own message, before a material that could not draw is put in the
  // cache.
  if (!shader->sourceLoaded()) throw LoadError(file + ": " + shader->lastError());
  auto m = std::make_shared<Material>(std::move(shader));
  m->name = name;
  m->blend = enumFrom<BlendMode>(j, "blend", {{"opaque", BlendMode::Opaque}, {"transparent", BlendMode::Transparent}, {"additive", BlendMode::Additive}}, file);
  m->cull = enumFrom<CullMode>(j, "cull", {{"back", CullMode::Back}, {"front", CullMode::Front}, {"off", CullMode::Off}}, file);
  // Queue and depth writes follow from the blend mode, so it must be read first; explicit fields
  // then override them. With only "blend": "additive" the queue is 3000 and depth writes are off;
  // adding "queue": 2500 changes the queue alone.
  m->renderQueue = m->blend == BlendMode::Opaque ? kQueueOpaque : kQueueTransparent;
  if (m->blend != BlendMode::Opaque) m->depthWrite = false;
  if (j.contains("queue")) {
    if (!j["queue"].is_number_integer()) throw LoadError(file + ": \"queue\" must be an integer");
    m->renderQueue = j["queue"].get<int>();
  }
  if (j.contains("depthWrite")) m->depthWrite = j["depthWrite"].get<bool>();
  // The colour codec requires a load context, but a material file has no scene to resolve
  // references in, so both lookups throw.
  struct NoRefs : LoadContext {
    Entity* resolveEntity(const Json&) override { throw LoadError("no references in materials"); }
    std::shared_ptr<Template> resolveTemplate(const std::string&) override { throw LoadError("no templates in materials"); }
  } ctx;
  const Json floatsJ = j.value("floats", Json::object());  // kept alive while iterated
  for (auto& [k, v] : floatsJ.items()) {
    if (!v.is_number()) throw LoadError(file + ": float \"" + k + "\" is not a number");
    m->setFloat(k, v.get<float>());
  }
  const Json colorsJ = j.value("colors", Json::object());  // kept alive while iterated
  for (auto& [k, v] : colorsJ.items()) {
    Color c;
    try {
      Codec<Color>::load(c, v, ctx);
    } catch (const LoadError& e) {
      // Rethrown to add the file and the key, which the codec does not know.
      throw LoadError(file + ": colour \"" + k + "\": " + e.what());
    }
    m->setColor(k, c);
  }
  const Json texturesJ = j.value("textures", Json::object());  // kept alive while iterated
  for (auto& [k, v] : texturesJ.items()) {
    if (!v.is_object() || !v.contains("name") || !v["name"].is_string())
      throw LoadError(file + ": texture \"" + k + "\" needs a \"name\"");
    auto t = Texture::find(v["name"].get<std::string>());
    if (!t) throw LoadError(file + ": texture \"" + k + "\": no texture named " + jsonExcerpt(v["name"]));
    m->setTexture(k, t);
    if (v.contains("tiling")) m->setTextureScale(k, vec2From(v["tiling"], file + ": " + k + ".tiling"));
    if (v.contains("offset")) m->setTextureOffset(k, vec2From(v["offset"], file + ": " + k + ".offset"));
  }
  return m;
}

std::map<std::string, std::shared_ptr<Material>, std::less<>>& prototypes() {
  static std::map<std::string, std::shared_ptr<Material>, std::less<>> p;
  return p;
}
}  // namespace

// The copy has its own property and texture tables but still points to the same shader and texture
// objects, so changing a texture itself shows in each copy.
std::shared_ptr<Material> Material::create(const std::string& name) {
  auto m = shared(name);
  return m ? std::make_shared<Material>(*m) : nullptr;
}

// Materials already handed out stay alive through their own pointers. A later shared() builds a
// new instance, distinct from those.
void Material::clearCache() { prototypes().clear(); }

// Only successes are cached. A failed name is looked up and logged again on each call, so a
// corrected file is picked up without clearing the cache.
std::shared_ptr<Material> Material::shared(const std::string& name, std::string* error) {
  auto& protos = prototypes();
  auto it = protos.find(name);
  if (it == protos.end()) {
    auto fail = [&](std::string why) -> std::shared_ptr<Material> {
      // Logged before the move, which leaves the string unusable.
      log::error("{}", why);
      if (error) *error = std::move(why);
      return nullptr;
    };
    std::shared_ptr<Material> proto = builtInMaterial(name);
    if (!proto) {
      const World* w = World::currentOrNull();
      const std::string file = (w ? w->assetDir() : std::string(IW_ASSET_DIR)) + "/shaders/materials/" + name + ".json";
      // Names containing '/' or ".." are refused before the file system is asked, with the same
      // message as a missing file.
      if (name.find('/') != std::string::npos || name.find("..") != std::string::npos || !std::filesystem::exists(file))
        return fail("no material named '" + name + "' (neither built in nor in shaders/materials)");
      try {
        proto = fromFile(name, file);
      } catch (const std::exception& e) {
        return fail("material '" + name + "': " + e.what());
      }
    }
    it = protos.emplace(name, proto).first;
  }
  return it->second;
}

}  // namespace iw
