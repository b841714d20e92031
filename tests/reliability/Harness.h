#pragma once
// Helpers of the reliability tests: scratch folders, and the real game run as a child process.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace iw::reliability {

namespace fs = std::filesystem;

// A scratch folder that is removed (permissions restored first) when the object goes.
class ScratchDir {
 public:
  explicit ScratchDir(const char* tag);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& s) const { return path_ / s; }

 private:
  fs::path path_;
};

// The ironwake executable of this build, or $IW_GAME.
fs::path gameExecutable();

struct Child {
  pid_t pid = -1;
  fs::path output;  // stdout and stderr together
};

// Starts the game with args; beforeExec runs in the child (limits, user switch).
// A whole number from the environment (round counts, seeds), or def when unset or empty.
int envInt(const char* name, int def);

Child spawnGame(const std::vector<std::string>& args, const fs::path& output,
                const std::function<void()>& beforeExec = {});
// Waits for the child; returns its exit code, or 128 + signal.
int waitChild(pid_t pid);

std::string readFile(const fs::path& p);
void writeFile(const fs::path& p, const std::string& bytes);
int countOf(const std::string& text, const std::string& needle);

}  // namespace iw::reliability
