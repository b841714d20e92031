/*
 * Keeps one process-wide table of graphics levels, the index of the level in force and a version
 * number that other systems compare to notice a change. Loading replaces the table as a whole, and
 * both set() and setAutomatic() go through apply(), which keeps the index inside the table. The
 * difference between them is the chosen flag: the governor reads it on each frame until it has
 * decided, and stands down once it is set. Otherwise the governor times a run of frames in play
 * and may lower the level once.
 */
#include "platform/render/Quality.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace iw {

namespace {
// Six levels, lowest first; the settings menu picks 0, 2 and 5. The lower ones draw the scene
// at a fraction of the screen's size and upscale it (the GUI stays sharp at full size).
std::vector<QualityLevel> builtInTable() {
  //       name      scale msaa fx lights grid aniso vsync depthNormals detail trilinear
  return {
      {"Lowest", 0.5f, 0, 0, 0, 0.5f, 1, false, 0.5f, 0, false},
      {"Low", 0.6f, 0, 0, 2, 0.7f, 1, false, 0.5f, 0, false},
      {"Medium", 0.67f, 0, 1, 4, 0.5f, 2, true, 0.5f, 1, false},
      {"High", 1.0f, 0, 1, 6, 1.0f, 4, true, 1.0f, 1},
      {"Higher", 1.0f, 2, 2, 8, 1.0f, 8, true, 1.0f, 1},
      {"Ultra", 1.0f, 4, 2, 8, 1.0f, 16, true, 1.0f, 1},
  };
}

// The table is never empty and current is always a valid row, which is why level() can index
// without a check.
struct State {
  std::vector<QualityLevel> table = builtInTable();
  int current = 2;
  int version = 0;
  bool chosen = false;
};
// Built on first use, so a call made during static initialisation still finds the built-in table.
State& state() {
  static State s;
  return s;
}
}  // namespace

void Quality::load(const std::string& file) {
  const Json j = readJsonFile(file);
  if (!j.is_object() || !j.contains("levels") || !j["levels"].is_array() || j["levels"].empty())
    throw LoadError(file + ": needs a non-empty \"levels\" list");
  // Rows gather in a local table, so an entry that throws leaves the level data in force
  // untouched.
  std::vector<QualityLevel> table;
  for (size_t i = 0; i < j["levels"].size(); ++i) {
    const Json& e = j["levels"][i];
    const std::string where = file + ": levels[" + std::to_string(i) + "]";
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) throw LoadError(where + ": needs a \"name\"");
    // A field the entry omits keeps the QualityLevel default, not the value of the built-in row at
    // that index.
    QualityLevel q;
    q.name = e["name"].get<std::string>();
    auto num = [&](const char* f, auto& out, double lo, double hi) {
      if (!e.contains(f)) return;
      if (!e[f].is_number()) throw LoadError(where + " (" + q.name + "): \"" + f + "\" must be a number");
      const double v = e[f].get<double>();
      if (v < lo || v > hi)
        throw LoadError(where + " (" + q.name + "): \"" + f + "\" = " + jsonExcerpt(e[f]) + " is outside " + std::to_string(lo) +
                        ".." + std::to_string(hi));
      // The cast drops the reference from the field's type and converts to float or int; a
      // fraction given for an int field is cut, so 2.7 becomes 2.
      out = static_cast<std::decay_t<decltype(out)>>(v);
    };
    num("resolutionScale", q.resolutionScale, 0.1, 2.0);
    num("msaa", q.msaa, 0, 16);
    num("effectsDetail", q.effectsDetail, 0, 10);
    num("maxPointLights", q.maxPointLights, 0, 8);
    num("oceanGridScale", q.oceanGridScale, 0.05, 4.0);
    num("anisotropy", q.anisotropy, 1, 16);
    num("depthNormalsScale", q.depthNormalsScale, 0.0, 1.0);
    num("shaderDetail", q.shaderDetail, 0, 1);
    if (e.contains("trilinear")) {
      if (!e["trilinear"].is_boolean()) throw LoadError(where + " (" + q.name + "): \"trilinear\" must be true or false");
      q.trilinear = e["trilinear"].get<bool>();
    }
    if (e.contains("vsync")) {
      if (!e["vsync"].is_boolean()) throw LoadError(where + " (" + q.name + "): \"vsync\" must be true or false");
      q.vsync = e["vsync"].get<bool>();
    }
    table.push_back(std::move(q));
  }
  State& s = state();
  // This destroys the old rows, so a reference obtained from level() must not be kept across a
  // load.
  s.table = std::move(table);
  if (j.contains("default") && j["default"].is_number_integer())
    s.current = std::clamp(j["default"].get<int>(), 0, int(s.table.size()) - 1);
  // Needed when no integer default is given and the new table is shorter: index 2 with two rows
  // becomes 1.
  s.current = std::clamp(s.current, 0, int(s.table.size()) - 1);
  // Bumped even if the index stays the same, since the row behind it may hold new values.
  ++s.version;
}

void Quality::loadFromAssets(const World& world) {
  const std::string file = world.assetDir() + "/data/QualityLevels.json";
  if (std::filesystem::exists(file)) load(file);
}

int Quality::count() { return int(state().table.size()); }

std::vector<std::string> Quality::names() {
  std::vector<std::string> out;
  for (auto& q : state().table) out.push_back(q.name);
  return out;
}

void Quality::set(int index) {
  // Set before apply(), which returns early for the level already in force; picking that level
  // still counts as a choice.
  state().chosen = true;
  apply(index);
}

void Quality::setAutomatic(int index) { apply(index); }

void Quality::apply(int index) {
  State& s = state();
  if (index < 0 || index >= int(s.table.size())) {
    log::warn("quality level {} does not exist (0..{}); using the nearest", index, int(s.table.size()) - 1);
    index = std::clamp(index, 0, int(s.table.size()) - 1);
  }
  if (index == s.current) return;
  s.current = index;
  ++s.version;
  log::info("graphics quality: {} ({})", s.table[size_t(index)].name, index);
}

int Quality::current() { return state().current; }
const QualityLevel& Quality::level() { return state().table[size_t(state().current)]; }
const QualityLevel& Quality::level(int index) {
  const State& s = state();
  return s.table[size_t(std::clamp(index, 0, int(s.table.size()) - 1))];
}
int Quality::version() { return state().version; }

// Ignores case. The three menu words are matched before the row names, so with the built-in table
// "high" gives 5, not the row 3 of that name.
int Quality::parse(const std::string& text) {
  std::string t;
  for (char c : text) t += char(std::tolower(static_cast<unsigned char>(c)));
  // The settings menu's buttons: its low, medium and high are these rows of the table.
  if (t == "low") return 0;
  if (t == "medium") return std::min(2, count() - 1);
  if (t == "high") return count() - 1;
  const State& s = state();
  for (size_t i = 0; i < s.table.size(); ++i) {
    std::string n;
    for (char c : s.table[i].name) n += char(std::tolower(static_cast<unsigned char>(c)));
    if (n == t) return int(i);
  }
  // At most three digits, so stoi cannot overflow; the empty test matters because all_of accepts
  // an empty string and stoi would throw on it.
  if (!t.empty() && t.size() < 4 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const int i = std::stoi(t);
    if (i < count()) return i;
  }
  return -1;
}

bool Quality::chosen() { return state().chosen; }
void Quality::forgetChoice() { state().chosen = false; }

void QualityGovernor::frame(float seconds, bool inPlay) {
  if (decided_) return;
  if (Quality::chosen()) {
    decided_ = true;
    return;
  }
  if (!inPlay) {
    seen_ = 0;
    return;
  }
  if (++seen_ <= kWarmup) return;
  // With 60 warm-up frames, frame 61 fills slot 0 and frame 150 fills slot 89, the last.
  times_[seen_ - kWarmup - 1] = seconds;
  if (seen_ < kWarmup + kWindow) return;
  decided_ = true;
  // Partial ordering is enough to put the upper median, slot 45 of 90, in place; a few long
  // hitches barely move it, unlike an average.
  std::nth_element(times_, times_ + kWindow / 2, times_ + kWindow);
  const float median = times_[kWindow / 2];
  const int low = Quality::parse("low");
  if (median > kSlowest && Quality::current() > low) {
    log::info("graphics quality: {:.1f} ms a frame at {} is below 30 fps, so {} from now on", median * 1000.0f,
              Quality::level().name, Quality::level(low).name);
    Quality::setAutomatic(low);
  }
}

}  // namespace iw
