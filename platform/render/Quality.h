#pragma once
// The graphics quality table (assets/data/QualityLevels.json) and frame pacing. Switching the
// level takes effect from the next frame.
#include <string>
#include <vector>

namespace iw {

class World;

struct QualityLevel {
  std::string name;
  float resolutionScale = 1.0f;  // cameras render at this fraction of the screen, then upscale
  int msaa = 0;                  // samples of the offscreen scene target (0, 2, 4)
  int effectsDetail = 2;         // image effects with minQuality above this are skipped
  int maxPointLights = 8;        // point lights per draw (0..8)
  float oceanGridScale = 1.0f;   // the ocean's projected grid resolution factor
  int anisotropy = 1;            // texture anisotropic filtering
  bool vsync = true;
  float depthNormalsScale = 1.0f;  // depth-and-normals texture size against the scene's (0: none)
  int shaderDetail = 1;            // 0: the water and effects skip their finest terms
  bool trilinear = true;           // the water's maps blend two mip levels (a software renderer pays by the texel)
};

class Quality {
 public:
  // Reads the table (throws LoadError naming the file and entry on bad content). Until loaded
  // a built-in table of the same shape is used.
  static void load(const std::string& file);
  static void loadFromAssets(const World& world);
  static int count();
  static std::vector<std::string> names();
  // Out-of-range indices are a logged warning and clamp into the table.
  static void set(int index);
  static int current();
 private:
  static void apply(int index);
 public:
  static const QualityLevel& level();  // the current one
  static const QualityLevel& level(int index);
  // Bumped by set(), so systems can see a change cheaply.
  static int version();
  // "low", "medium", "high" (the settings menu's three), a table name or an index; -1 if none.
  static int parse(const std::string& text);
  // set() is a choice (the settings menu, the command line): the frame-rate check leaves a
  // chosen level alone. setAutomatic() is that check's own change.
  static bool chosen();
  static void setAutomatic(int index);
  static void forgetChoice();  // back to "nothing chosen" (a fresh profile, tests)
};

// Keeps MEDIUM only where it holds 30 fps: it watches the frame times of play at the level in
// force and, unless a level was chosen, drops to the settings' low level once when the median
// of a window of frames is slower than that. It decides once per run.
class QualityGovernor {
 public:
  static constexpr int kWarmup = 60;     // frames after play starts that are not judged
  static constexpr int kWindow = 90;     // frames judged
  static constexpr float kSlowest = 1.0f / 30.0f;
  // One frame's wall time; inPlay false (menus, pauses, loads) restarts the count.
  void frame(float seconds, bool inPlay);
  bool decided() const { return decided_; }

 private:
  float times_[kWindow] = {};
  int seen_ = 0;
  bool decided_ = false;
};

class FramePacing {
 public:
  // Frames per second the window aims for when vsync is off; <= 0 means unlimited.
  static int targetFrameRate() { return target_; }
  static void setTargetFrameRate(int fps) { target_ = fps; }

 private:
  static inline int target_ = 60;
};

}  // namespace iw
