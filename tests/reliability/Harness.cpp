#include "tests/reliability/Harness.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace iw::reliability {

ScratchDir::ScratchDir(const char* tag) {
  // Under the build tree (next to the test executable), never elsewhere on the machine.
  const fs::path base = fs::read_symlink("/proc/self/exe").parent_path() / "scratch";
  fs::create_directories(base);
  std::string tmpl = (base / (std::string("iw-rel-") + tag + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  // Other users (the read-only case runs the game as nobody) must be able to reach it.
  fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto& e : fs::recursive_directory_iterator(path_, ec))
    if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

fs::path gameExecutable() {
  // IW_GAME points the tests at another build of the game (a sanitizer one, say).
  if (const char* g = std::getenv("IW_GAME"); g && *g) return g;
  // tests/test_reliability -> app/ironwake in the same build folder.
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "ironwake";
}

int envInt(const char* name, int def) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : def;
}

Child spawnGame(const std::vector<std::string>& args, const fs::path& output, const std::function<void()>& beforeExec) {
  std::string exe = gameExecutable().string();
  std::vector<std::string> all{exe};
  // A cross-built game runs through its emulator (qemu-user for the aarch64 build).
  if (const char* emu = std::getenv("IW_GAME_EMULATOR"); emu && *emu) {
    all.insert(all.begin(), emu);
    exe = emu;
  }
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  Child c;
  c.output = output;
  c.pid = fork();
  if (c.pid == 0) {
    int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (beforeExec) beforeExec();
    alarm(300);  // survives exec: a game that hangs is ended (signal 14) instead of the test
    execvp(exe.c_str(), argv.data());
    _exit(127);
  }
  return c;
}

int waitChild(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

int countOf(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

}  // namespace iw::reliability
