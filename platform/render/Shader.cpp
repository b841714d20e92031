/*
 * Turns GLSL files into linked programs and feeds their uniforms. Source is read and its includes
 * expanded when a shader is found, which needs no GPU; compiling waits until compile() or the
 * first use() with a context. Each expanded line remembers its file and line number, so driver
 * errors can be reported against the files as written. Linking fills a table of active uniforms,
 * and the setters look there to convert values to the declared type. A process-wide set of global
 * values and textures can be applied to a shader, after use() has made it current.
 */
#include "platform/render/Shader.h"

#include <cstring>
#include <regex>
#include <sstream>
#include <variant>

#include "platform/core/AssetFile.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/GlUtil.h"
#include "platform/render/Texture.h"

namespace iw {

namespace {
std::map<std::string, std::shared_ptr<Shader>, std::less<>>& shaderCache() {
  static std::map<std::string, std::shared_ptr<Shader>, std::less<>> c;
  return c;
}

bool readText(const std::string& path, std::string& out) { return assets::readFile(path, out); }

// Falls back to the built-in asset folder when no world is current, so shaders can be loaded
// before one exists.
std::string shaderDir() {
  const World* w = World::currentOrNull();
  return (w ? w->assetDir() : std::string(IW_ASSET_DIR)) + "/shaders";
}
}  // namespace

bool Shader::preprocess(const std::string& file, const std::string& text, const std::string& baseDir, std::string& out,
                        std::vector<std::pair<std::string, int>>& lineMap, std::string& error, int depth) {
  // The top file has depth 0, so eight levels of includes pass and a ninth fails. This also ends a
  // file that includes itself.
  if (depth > 8) {
    error = file + ": includes nested too deeply";
    return false;
  }
  std::istringstream in(text);
  std::string line;
  int n = 0;
  static const std::regex inc(R"(^\s*#\s*include\s+"([^"]+)\"\s*$)");
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A whole shader included into another (a variant that only adds defines) keeps the
    // including file's version line.
    if (depth > 0 && line.rfind("#version", 0) == 0) continue;
    std::smatch m;
    if (std::regex_match(line, m, inc)) {
      const std::string name = m[1].str();
      // Any ".." in the name is refused, even inside a file name. front() is valid because the
      // pattern requires at least one character.
      if (name.find("..") != std::string::npos || name.front() == '/') {
        error = file + ":" + std::to_string(n) + ": include must stay inside the shader folder: " + name;
        return false;
      }
      std::string sub;
      if (!readText(baseDir + "/" + name, sub)) {
        error = file + ":" + std::to_string(n) + ": cannot open include \"" + name + "\"";
        return false;
      }
      // Included names are resolved from the same base folder, not from the folder of the
      // including file. There is no include-once rule: a file named twice is pasted twice.
      if (!preprocess(name, sub, baseDir, out, lineMap, error, depth + 1)) return false;
      continue;
    }
    out += line;
    out += '\n';
    lineMap.emplace_back(file, n);
  }
  return true;
}

// Returns a shader even when an include fails; the kept load error then makes each compile() fail.
// The result is not put in the cache.
std::shared_ptr<Shader> Shader::fromSource(const std::string& name, const std::string& vert, const std::string& frag) {
  std::shared_ptr<Shader> s(new Shader());
  s->name_ = name;
  const std::string dir = shaderDir();
  s->vert_.file = name + ".vert";
  s->frag_.file = name + ".frag";
  std::string err;
  if (!preprocess(s->vert_.file, vert, dir, s->vert_.text, s->vert_.lines, err) ||
      !preprocess(s->frag_.file, frag, dir, s->frag_.text, s->frag_.lines, err)) {
    s->loadError_ = err;
    s->lastError_ = err;
    log::error("shader {}: {}", name, err);
  }
  return s;
}

std::shared_ptr<Shader> Shader::find(const std::string& name) {
  auto& c = shaderCache();
  if (auto it = c.find(name); it != c.end()) return it->second;
  const std::string dir = shaderDir();
  std::string v, f;
  std::shared_ptr<Shader> s;
  if (!readText(dir + "/" + name + ".vert", v) || !readText(dir + "/" + name + ".frag", f)) {
    s.reset(new Shader());
    s->name_ = name;
    s->loadError_ = "shader '" + name + "' not found (" + dir + "/" + name + ".vert/.frag)";
    s->lastError_ = s->loadError_;
    log::error("{}", s->loadError_);
  } else {
    s = fromSource(name, v, f);
  }
  // Failures are cached too, so a missing shader is logged once and not read from disk again until
  // the cache is cleared.
  c[name] = s;
  return s;
}

// Drops only the cache's references; a shader still held elsewhere lives on, and the next find()
// of its name builds a new object.
void Shader::clearCache() { shaderCache().clear(); }

Shader::~Shader() {
  // Once the context that made the program is gone, the id means nothing or may name another
  // object, so it must not be deleted.
  if (program_ && gpu::alive(gen_)) glDeleteProgram(program_);
}

// Rewrites located messages to a form stageLog() can resolve: "ERROR: 0:12: bad type" becomes
// "@@12@@bad type". Lines without a location pass through, and empty ones are dropped.
std::string Shader::mapLog(const std::string& log) const {
  // Drivers report "0:LINE(COL): ..." or "ERROR: 0:LINE: ..."; lines count from 1.
  static const std::regex loc(R"((?:ERROR:\s*)?\d+:(\d+)(?:\(\d+\))?:?\s*(.*))");
  std::istringstream in(log);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::smatch m;
    out += out.empty() ? "" : "\n";
    if (std::regex_search(line, m, loc)) {
      out += "@@" + m[1].str() + "@@" + m[2].str();  // filled per stage below
    } else {
      out += line;
    }
  }
  return out;
}

static std::string stageLog(const std::string& mapped, const std::vector<std::pair<std::string, int>>& lines,
                            const std::string& file) {
  static const std::regex tag(R"(@@(\d+)@@(.*))");
  std::istringstream in(mapped);
  std::string line, out;
  while (std::getline(in, line)) {
    std::smatch m;
    out += out.empty() ? "" : "\n";
    if (std::regex_match(line, m, tag)) {
      const int n = std::stoi(m[1].str());
      // Driver lines count from 1 and the map from 0. A number outside the map is reported as it
      // stands, against the stage's main file.
      if (n >= 1 && size_t(n) <= lines.size()) out += lines[n - 1].first + ":" + std::to_string(lines[n - 1].second) + ": " + m[2].str();
      else out += file + ":" + m[1].str() + ": " + m[2].str();
    } else {
      out += file + ": " + line;
    }
  }
  return out;
}

// The driver's info log of a shader or program, without the trailing NULs.
static std::string infoLog(GLuint object, bool program) {
  GLint len = 0;
  (program ? glGetProgramiv : glGetShaderiv)(object, GL_INFO_LOG_LENGTH, &len);
  // At least one byte is allocated, since the driver may report a length of 0, and strlen() below
  // needs a terminator.
  std::string logText(size_t(std::max(len, 1)), '\0');
  (program ? glGetProgramInfoLog : glGetShaderInfoLog)(object, len, nullptr, logText.data());
  logText.resize(std::strlen(logText.c_str()));
  return logText;
}

bool Shader::compileStage(uint32_t type, const Stage& st, uint32_t& out) {
  out = glCreateShader(type);
  const char* src = st.text.c_str();
  glShaderSource(out, 1, &src, nullptr);
  glCompileShader(out);
  GLint ok = 0;
  glGetShaderiv(out, GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  // The log has to be fetched before the shader object is deleted.
  lastError_ = stageLog(mapLog(infoLog(out, false)), st.lines, st.file);
  glDeleteShader(out);
  out = 0;
  return false;
}

// Links the two stages (and lets them go); 0 with lastError_ set when the link fails.
uint32_t Shader::link(uint32_t vs, uint32_t fs) {
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  // Attribute slots take effect only at link time, so they are bound first. Fixed slots let the
  // same vertex layout serve every shader linked here.
  glBindAttribLocation(p, gpu::kPosition, "a_position");
  glBindAttribLocation(p, gpu::kNormal, "a_normal");
  glBindAttribLocation(p, gpu::kUv, "a_uv");
  glBindAttribLocation(p, gpu::kColor, "a_color");
  glLinkProgram(p);
  // An attached shader is only marked for deletion here; GL frees it along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok) return p;
  lastError_ = name_ + " (link): " + infoLog(p, true);
  glDeleteProgram(p);
  return 0;
}

// The active uniforms with their types, so properties convert to what the shader declares.
void Shader::readUniforms(uint32_t p) {
  GLint count = 0, maxLen = 0;
  glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
  glGetProgramiv(p, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLen);
  std::string nameBuf(size_t(std::max(maxLen, 1)) + 1, '\0');
  for (GLint i = 0; i < count; ++i) {
    GLsizei len = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(p, GLuint(i), GLsizei(nameBuf.size()), &len, &size, &type, nameBuf.data());
    std::string n(nameBuf.data(), size_t(len));
    Uniform u;
    u.loc = glGetUniformLocation(p, n.c_str());
    u.type = type;
    u.size = size;
    // GL reports an array by its first element. "u_x[0]" is stored under that name and also as
    // "u_x", so either finds it.
    if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) {
      uniforms_[n] = u;
      n.resize(n.size() - 3);
    }
    uniforms_[n] = u;
  }
}

// Safe to call repeatedly: a program that is alive in the present context is kept. After a context
// change it is built again from the stored text.
bool Shader::compile(std::string* error) {
  auto done = [&](bool ok) {
    if (error) *error = lastError_;
    return ok;
  };
  // Checked before the GPU, so that a missing file or bad include is reported headless as well.
  if (!loadError_.empty()) {
    lastError_ = loadError_;
    failed_ = true;
    return done(false);
  }
  if (!gpu::available()) {
    lastError_ = "no GPU context";
    return done(false);
  }
  if (program_ && gpu::alive(gen_)) return done(!failed_);
  // The old id belonged to a lost context, so it is forgotten rather than deleted.
  program_ = 0;
  uniforms_.clear();
  GLuint vs = 0, fs = 0;
  if (!compileStage(GL_VERTEX_SHADER, vert_, vs) || !compileStage(GL_FRAGMENT_SHADER, frag_, fs)) {
    // A nonzero vs means the vertex stage compiled and the fragment stage failed; a failed stage
    // has already deleted its own object.
    if (vs) glDeleteShader(vs);
    failed_ = true;
    log::error("shader {}:\n{}", name_, lastError_);
    return done(false);
  }
  const GLuint p = link(vs, fs);
  if (!p) {
    failed_ = true;
    log::error("shader {}", lastError_);
    return done(false);
  }
  program_ = p;
  gen_ = gpu::generation();
  failed_ = false;
  static uint64_t stamps = 0;
  // The counter is shared by all shaders, so each successful build gets a new stamp, even if GL
  // hands out a program id again.
  stamp_ = ++stamps;
  readUniforms(p);
  lastError_.clear();
  return done(true);
}

bool Shader::use() {
  if (!gpu::available()) return false;
  if (!program_ || !gpu::alive(gen_)) {
    // A failed compile is reported once per context, not every draw.
    if (failed_ && gen_ == gpu::generation()) return false;
    if (!compile()) {
      // Records the context in which the build failed, which is what the test above compares. A
      // new context gets a fresh attempt.
      gen_ = gpu::generation();
      return false;
    }
  }
  glUseProgram(program_);
  return true;
}

// Null before a successful compile, for names the linker removed as unused, and for uniforms
// without a location, such as block members. The pointer lasts until the next rebuild clears the
// table.
const Shader::Uniform* Shader::uniform(const std::string& name) {
  if (!program_) return nullptr;
  auto it = uniforms_.find(name);
  return it != uniforms_.end() && it->second.loc >= 0 ? &it->second : nullptr;
}

int Shader::uniformLocation(const std::string& name) {
  const Uniform* u = uniform(name);
  return u ? u->loc : -1;
}

bool Shader::hasUniform(const std::string& name) { return uniform(name) != nullptr; }

// Sampler types outside this list count as non-samplers, so applyTo() skips their textures.
bool Shader::isSampler(const std::string& name) {
  const Uniform* u = uniform(name);
  return u && (u->type == GL_SAMPLER_2D || u->type == GL_SAMPLER_2D_SHADOW || u->type == GL_SAMPLER_CUBE ||
               u->type == GL_SAMPLER_3D || u->type == GL_INT_SAMPLER_2D || u->type == GL_UNSIGNED_INT_SAMPLER_2D);
}

// glUniform* writes to the program in use, so call use() first; this holds for all setters here.
// Spare components are dropped, and integer types truncate: 2.9 becomes 2.
void Shader::setVector(const std::string& name, vec4 v) {
  const Uniform* u = uniform(name);
  if (!u) return;
  switch (u->type) {
    case GL_FLOAT: glUniform1f(u->loc, v.x); break;
    case GL_FLOAT_VEC2: glUniform2f(u->loc, v.x, v.y); break;
    case GL_FLOAT_VEC3: glUniform3f(u->loc, v.x, v.y, v.z); break;
    case GL_FLOAT_VEC4: glUniform4f(u->loc, v.x, v.y, v.z, v.w); break;
    case GL_INT:
    case GL_BOOL: glUniform1i(u->loc, int(v.x)); break;
    case GL_INT_VEC2: glUniform2i(u->loc, int(v.x), int(v.y)); break;
    case GL_INT_VEC3: glUniform3i(u->loc, int(v.x), int(v.y), int(v.z)); break;
    case GL_INT_VEC4: glUniform4i(u->loc, int(v.x), int(v.y), int(v.z), int(v.w)); break;
    default: break;  // a matrix or sampler: not fed from a vector
  }
}

void Shader::setFloat(const std::string& name, float v) {
  const Uniform* u = uniform(name);
  if (!u) return;
  if (u->type == GL_FLOAT) glUniform1f(u->loc, v);
  else if (u->type == GL_INT || u->type == GL_BOOL) glUniform1i(u->loc, int(v));
  else setVector(name, vec4(v, v, v, v));
}

void Shader::setMatrix(const std::string& name, const mat4& m) {
  const Uniform* u = uniform(name);
  if (!u) return;
  if (u->type == GL_FLOAT_MAT4) {
    glUniformMatrix4fv(u->loc, 1, GL_FALSE, &m[0][0]);
  } else if (u->type == GL_FLOAT_MAT3) {
    // A mat3 uniform takes the matrix reduced to 3x3; other types are ignored.
    const mat3 m3(m);
    glUniformMatrix3fv(u->loc, 1, GL_FALSE, &m3[0][0]);
  }
}

// ---------------------------------------------------------------- globals

namespace {
struct Globals {
  // A name holds one value of one type: setting a vector over a float replaces it, and getFloat()
  // then returns its fallback. Textures are kept apart, so a name may be in both maps.
  std::map<std::string, std::variant<float, vec4, mat4>, std::less<>> values;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
};
Globals& globals() {
  static Globals g;
  return g;
}
}  // namespace

void ShaderGlobals::setFloat(const std::string& n, float v) { globals().values[n] = v; }
void ShaderGlobals::setVector(const std::string& n, vec4 v) { globals().values[n] = v; }
void ShaderGlobals::setMatrix(const std::string& n, const mat4& m) { globals().values[n] = m; }
void ShaderGlobals::setTexture(const std::string& n, std::shared_ptr<Texture> t) { globals().textures[n] = std::move(t); }

float ShaderGlobals::getFloat(const std::string& n, float fallback) {
  auto& v = globals().values;
  auto it = v.find(n);
  return it != v.end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second) : fallback;
}
vec4 ShaderGlobals::getVector(const std::string& n, vec4 fallback) {
  auto& v = globals().values;
  auto it = v.find(n);
  return it != v.end() && std::holds_alternative<vec4>(it->second) ? std::get<vec4>(it->second) : fallback;
}
mat4 ShaderGlobals::getMatrix(const std::string& n, const mat4& fallback) {
  auto& v = globals().values;
  auto it = v.find(n);
  return it != v.end() && std::holds_alternative<mat4>(it->second) ? std::get<mat4>(it->second) : fallback;
}
std::shared_ptr<Texture> ShaderGlobals::getTexture(const std::string& n) {
  auto& t = globals().textures;
  auto it = t.find(n);
  return it != t.end() ? it->second : nullptr;
}
bool ShaderGlobals::has(const std::string& n) { return globals().values.count(n) || globals().textures.count(n); }
void ShaderGlobals::clear() {
  globals().values.clear();
  globals().textures.clear();
}

// Binds textures from `unit` upwards and returns the next free unit. Globals the shader does not
// declare use up no unit: starting at 2 with three textures, one of them undeclared, returns 4.
int ShaderGlobals::applyTo(Shader& s, int unit) {
  for (auto& [name, v] : globals().values) {
    if (auto* f = std::get_if<float>(&v)) s.setFloat(name, *f);
    else if (auto* x = std::get_if<vec4>(&v)) s.setVector(name, *x);
    else if (auto* m = std::get_if<mat4>(&v)) s.setMatrix(name, *m);
  }
  for (auto& [name, t] : globals().textures) {
    const int loc = s.isSampler(name) ? s.uniformLocation(name) : -1;
    if (loc < 0 || !t) continue;
    // The unit is selected before the texture is touched, so that GL texture calls made for it act
    // on this unit.
    glActiveTexture(GL_TEXTURE0 + unit);
    t->nativeHandle();
    glUniform1i(loc, unit);
    ++unit;
  }
  return unit;
}

}  // namespace iw
