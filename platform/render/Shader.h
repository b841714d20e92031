#pragma once
// GLSL ES 3.00 programs from assets/shaders/NAME.vert + NAME.frag. Files may pull in shared
// code with `#include "file.glsl"` (relative to assets/shaders). Compile and link errors name
// the file and line they come from.
//
// Vertex inputs the renderer feeds (by name): a_position (vec3), a_normal (vec3), a_uv (vec2),
// a_color (vec4). Uniforms it sets on every draw (declared in include/common.glsl):
//   iw_model, iw_view, iw_proj, iw_viewProj (mat4), iw_normalMatrix (mat3), iw_cameraPos (vec3),
//   iw_time (vec4: t, t/20, sin t, cos t), iw_screenSize (vec4: w, h, 1/w, 1/h),
//   iw_ambient (vec3), iw_sunDir (vec3, towards the light), iw_sunColor (vec3, colour*intensity),
//   iw_pointCount (int), iw_pointPos[8] (vec4: xyz, range), iw_pointColor[8] (vec4),
//   iw_fogColor (vec3), iw_fogParams (vec4: mode 0 off/1 linear/2 exp2, start, end, density),
//   iw_skyTop / iw_skyHorizon / iw_skyBottom (vec3), iw_sunParams (vec4: disc size, glow, 0, 0).
// Global shader properties (ShaderGlobals) and material properties are set by their own name.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

namespace iw {

class Texture;

class Shader {
 public:
  // Cached by name; sources are read at once (a missing file is a logged error and a shader
  // that draws nothing), compiled at first use on the GPU.
  static std::shared_ptr<Shader> find(const std::string& name);
  // From source text (tests, generated shaders). `name` is used in messages.
  static std::shared_ptr<Shader> fromSource(const std::string& name, const std::string& vert, const std::string& frag);
  static void clearCache();
  ~Shader();

  const std::string& name() const { return name_; }
  bool sourceLoaded() const { return loadError_.empty(); }
  // Compiles and links now (needs a GPU). False with the message ("lit.frag:12: error: ...")
  // in `error`, also kept in lastError().
  bool compile(std::string* error = nullptr);
  const std::string& lastError() const { return lastError_; }

  // ---- used by the renderer ----
  // Binds the program; false if it cannot be used (no GPU, failed compile).
  bool use();
  int uniformLocation(const std::string& name);  // -1 when absent
  // Sets a uniform of the bound program by name, converting to its declared type (a vec4
  // value feeds a vec2/vec3/vec4 or float uniform, a mat4 a mat3, a float an int or bool).
  // Absent names are ignored.
  void setFloat(const std::string& name, float v);
  void setVector(const std::string& name, vec4 v);
  void setMatrix(const std::string& name, const mat4& m);
  bool hasUniform(const std::string& name);
  bool isSampler(const std::string& name);
  // Bumped at every successful link, so per-program caches know when to refresh.
  uint64_t programStamp() const { return stamp_; }
  uint32_t program() const { return program_; }
  // Turns a driver log ("0:12(3): error: ...") into "file:line: error: ..." lines.
  std::string mapLog(const std::string& log) const;
  // Expands #include lines; fills the (file, line) of every output line.
  static bool preprocess(const std::string& file, const std::string& text, const std::string& baseDir, std::string& out,
                         std::vector<std::pair<std::string, int>>& lineMap, std::string& error, int depth = 0);

 private:
  Shader() = default;
  struct Stage {
    std::string file;
    std::string text;
    std::vector<std::pair<std::string, int>> lines;
  };
  std::string name_;
  Stage vert_, frag_;
  std::string loadError_;
  std::string lastError_;
  uint32_t program_ = 0;
  uint64_t gen_ = 0;
  bool failed_ = false;
  struct Uniform {
    int loc = -1;
    uint32_t type = 0;
    int size = 0;
  };
  const Uniform* uniform(const std::string& name);
  // The steps of compile.
  bool compileStage(uint32_t type, const Stage& st, uint32_t& out);
  uint32_t link(uint32_t vs, uint32_t fs);
  void readUniforms(uint32_t program);
  std::unordered_map<std::string, Uniform> uniforms_;
  uint64_t stamp_ = 0;
};

// Properties by name visible to every shader (a uniform of that name, where declared).
class ShaderGlobals {
 public:
  static void setFloat(const std::string& name, float v);
  static void setVector(const std::string& name, vec4 v);
  static void setColor(const std::string& name, Color c) { setVector(name, c.toVec4()); }
  static void setMatrix(const std::string& name, const mat4& m);
  static void setTexture(const std::string& name, std::shared_ptr<Texture> t);
  static float getFloat(const std::string& name, float fallback = 0);
  static vec4 getVector(const std::string& name, vec4 fallback = vec4(0));
  static mat4 getMatrix(const std::string& name, const mat4& fallback = mat4(1));
  static std::shared_ptr<Texture> getTexture(const std::string& name);
  static bool has(const std::string& name);
  static void clear();

  // For the renderer: sets every global on the bound shader; returns the next texture unit.
  static int applyTo(Shader& s, int firstTextureUnit);
};

}  // namespace iw
