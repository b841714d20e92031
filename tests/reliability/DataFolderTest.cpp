// The data folder from the command line: a bad one is refused before anything is touched, and
// two games on one folder never write over each other's progress.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/core/Reflection.h"
#include "platform/store/Store.h"
#include "tests/reliability/Harness.h"

using namespace iw;
using namespace iw::reliability;

namespace {

// The player's own progress lives in the preference folder; here it is one in the scratch folder.
struct PlayerHome {
  explicit PlayerHome(const ScratchDir& dir) : xdg(dir / "xdg"), own(xdg / "Ironwake" / "Ironwake" / "progress.db") {
    fs::create_directories(own.parent_path());
    Store(own.string()).setInt("Currency", 123450);
    bytes = readFile(own);
  }
  std::function<void()> env() const {
    return [x = xdg.string()] { setenv("XDG_DATA_HOME", x.c_str(), 1); };
  }
  fs::path xdg, own;
  std::string bytes;
};

}  // namespace

TEST(DataFolder, AnUnusableDataFolderIsAnErrorAndTouchesNothing) {
  ScratchDir dir("datadir");
  PlayerHome home(dir);
  writeFile(dir / "afile", "not a folder");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"empty with --fresh", {"--data-dir", "", "--fresh"}, "--data-dir is empty"},
      {"empty", {"--data-dir", ""}, "--data-dir is empty"},
      {"--fresh without a folder", {"--fresh"}, "--fresh needs --data-dir"},
      {"a file", {"--data-dir", (dir / "afile").string(), "--fresh"}, "is not a folder"},
      {"under a file", {"--data-dir", (dir / "afile" / "sub").string(), "--fresh"}, "cannot be created"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"--headless", "--frames", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Child g = spawnGame(args, dir / "run.log", home.env());
    EXPECT_EQ(waitChild(g.pid), 2);
    const std::string log = readFile(g.output);
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
    EXPECT_EQ(readFile(home.own), home.bytes) << "the player's own progress changed";
    EXPECT_FALSE(fs::exists(home.own.string() + "-wal"));
    EXPECT_EQ(readFile(dir / "afile"), "not a folder");
  }
}

// A first game holds the folder while a second one starts on it: the second says so, still
// shows the saved progress, and what it earns is never written over the first one's.
TEST(DataFolder, ASecondGameOnTheSameFolderNeverOverwritesTheFirst) {
  ScratchDir dir("twogames");
  const fs::path data = dir / "data";
  writeFile(dir / "first.json", Json{{"steps", {{{"store", {{"Currency", 6000}}}}, {{"load", "MainMenu"}},
                                                {{"log", "first game ready"}}, {{"frames", 50000000}}}}}
                                     .dump());
  writeFile(dir / "second.json",
            Json{{"steps",
                  {{{"expect", {{"store.Currency", 6000}}}}, {{"store", {{"Currency", 12000}}}}, {{"frames", 2}}}}}
                .dump());
  Child first = spawnGame({"--headless", "--data-dir", data.string(), "--fresh", "--script", (dir / "first.json").string()},
                          dir / "first.log");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (readFile(first.output).find("first game ready") == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << readFile(first.output);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (const bool fresh : {false, true}) {
    SCOPED_TRACE(fresh ? "second with --fresh" : "second");
    std::vector<std::string> args{"--headless", "--data-dir", data.string(), "--script", (dir / "second.json").string()};
    if (fresh) args.push_back("--fresh");
    Child second = spawnGame(args, dir / "second.log");
    const int rc = waitChild(second.pid);
    const std::string log = readFile(second.output);
    EXPECT_NE(log.find("is in use by another game; this run keeps its progress in memory only"), std::string::npos)
        << log;
    // With --fresh it starts from nothing, so its check of the saved 6000 fails: exit 1, not 0.
    EXPECT_EQ(rc, fresh ? 1 : 0) << log;
    EXPECT_TRUE(fs::exists(data / "progress.db")) << "--fresh removed a file in use";
  }
  kill(first.pid, SIGKILL);
  EXPECT_EQ(waitChild(first.pid), 128 + SIGKILL) << readFile(first.output);
  Store s((data / "progress.db").string());
  EXPECT_EQ(s.getInt("Currency"), 6000) << "the second game wrote over the first one's progress";

  // Once the first has gone, the folder is free again.
  Child third = spawnGame({"--headless", "--data-dir", data.string(), "--script", (dir / "second.json").string()},
                          dir / "third.log");
  EXPECT_EQ(waitChild(third.pid), 0) << readFile(third.output);
  EXPECT_EQ(readFile(third.output).find("in use by another game"), std::string::npos);
}
