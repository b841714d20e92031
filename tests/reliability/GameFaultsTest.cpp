// The real game (the ironwake executable) with its saved progress under attack: killed at
// random moments while it plays and saves, a read-only data folder, a full disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <random>

#include "platform/core/Reflection.h"
#include "platform/store/Store.h"
#include "tests/reliability/Harness.h"

using namespace iw;
using namespace iw::reliability;

namespace {

// The store's one warning when it has to keep progress in memory.
const std::string kMemoryOnly = "kept in memory only";

// The text starts with its own number, so a reader can take n back with atoi and rebuild the whole
// expected text. For n = 100 it is "100:" followed by 5300 % 5000 = 300 letters 'W'. The changing
// length and letter make a mix of two writes show up.
std::string noteFor(int n) { return std::to_string(n) + ":" + std::string((n * 53) % 5000, char('A' + n % 26)); }

// Plays level 0 over and over: the game pays for the kill and the completion and unlocks the
// next level, the menu saves its keys, and the script saves a counter and a long text between.
fs::path writePlayScript(const fs::path& file, int loops) {
  Json steps = Json::array();
  for (int i = 0; i < loops; ++i) {
    // Note goes before Seq, and the kill test counts on this order: a kill between the two leaves
    // Note one ahead of Seq.
    steps.push_back({{"store", {{"Note", noteFor(i)}, {"Seq", i}}}});  // keys are written in order
    steps.push_back({{"frames", 2}});
    // A level is played in one loop out of five, so 400 loops make 80 plays; the other loops only
    // save.
    if (i % 5 == 0) {
      steps.push_back({{"store", {{"SelectedLevelIndex", 0}}}});
      steps.push_back({{"load", "GamePlay"}});
      steps.push_back({{"frames", 2}});
      steps.push_back({{"call", "GameManager.Enemy_Count"}});
      steps.push_back({{"frames", 1}});
      steps.push_back({{"load", "MainMenu"}});
    }
  }
  writeFile(file, Json{{"steps", steps}}.dump());
  return file;
}

// Runs the child as nobody when we are root, so that a 0555 folder is really read-only.
void dropRoot() {
  // The group must change first: once the user is no longer root, setgid would be refused.
  if (geteuid() != 0) return;
  if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
}

// Also false when the game, run as nobody, cannot reach the folder or its own executable at
// all (a build tree under a private 0700 folder): nothing read-only could be tested then.
bool folderIsReadOnlyForGame(const fs::path& dir) {
  pid_t pid = fork();
  if (pid == 0) {
    dropRoot();
    if (access(dir.c_str(), R_OK | X_OK) != 0 || access(gameExecutable().c_str(), X_OK) != 0) _exit(2);
    const std::string probe = (dir / "probe").string();
    FILE* f = std::fopen(probe.c_str(), "w");
    _exit(f ? 1 : 0);
  }
  return waitChild(pid) == 0;
}

}  // namespace

TEST(GameKill, KilledWhilePlayingAlwaysRestartsWithWholeProgress) {
  const int rounds = envInt("IW_GAME_KILL_ROUNDS", 12);
  const unsigned seed = unsigned(envInt("IW_KILL_SEED", int(std::random_device{}())));
  SCOPED_TRACE("IW_KILL_SEED=" + std::to_string(seed));
  std::mt19937 rng(seed);
  ScratchDir dir("gamekill");
  const fs::path script = writePlayScript(dir / "play.json", 400);
  const fs::path data = dir / "data";
  const std::string store = (data / "progress.db").string();

  // One clean run first: how long the whole script takes, and that it passes.
  const auto t0 = std::chrono::steady_clock::now();
  Child full = spawnGame({"--headless", "--data-dir", data.string(), "--fresh", "--script", script.string()}, dir / "full.log");
  ASSERT_EQ(waitChild(full.pid), 0) << readFile(dir / "full.log");
  const auto fullUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
  int32_t currency = Store(store).getInt("Currency");
  ASSERT_GT(currency, 0) << "the game paid nothing; the run did not play";
  int prevSeq = Store(store).getInt("Seq");

  int midWrite = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Child c = spawnGame({"--headless", "--data-dir", data.string(), "--script", script.string()}, dir / "round.log");
    usleep(useconds_t(std::uniform_int_distribution<long>(0, fullUs)(rng)));
    kill(c.pid, SIGKILL);
    const int rc = waitChild(c.pid);
    ASSERT_TRUE(rc == 128 + SIGKILL || rc == 0) << readFile(c.output);

    Store s(store);
    ASSERT_TRUE(s.persistent());
    ASSERT_EQ(s.lastMovedAsidePath(), "");
    EXPECT_EQ(s.getInt("Currency") % 150, 0);
    EXPECT_GE(s.getInt("Currency"), currency) << "paid currency was lost";
    currency = s.getInt("Currency");
    const std::string note = s.getString("Note");
    const int n = std::atoi(note.c_str());
    EXPECT_EQ(note, noteFor(n)) << "a torn text";
    const int seq = s.getInt("Seq");
    // Each round starts the script again at step 0, which saves Note 0 and then Seq 0: killed
    // between the two, Seq still holds what the round before left.
    const bool betweenNoteAndSeq = n == 0 && seq == prevSeq;
    EXPECT_TRUE(seq == n || seq == n - 1 || betweenNoteAndSeq) << "Seq " << seq << " Note " << n << " previous Seq " << prevSeq;
    midWrite += seq == n - 1 || (betweenNoteAndSeq && seq != 0);
    prevSeq = seq;
  }
  std::cout << "game kills survived: " << rounds << " (" << midWrite << " between two saves of one step), currency "
            << currency << ", one full run " << fullUs / 1000 << " ms\n";
}

TEST(GameFaults, ReadOnlyDataFolderKeepsPlayingWarnsOnceAndLeavesTheFileAlone) {
  ScratchDir dir("readonly");
  struct Case {
    const char* name;
    int32_t saved;  // -1: nothing saved yet
  };
  for (const Case& c : {Case{"saved", 42}, Case{"empty", -1}}) {
    SCOPED_TRACE(c.name);
    const fs::path data = dir / c.name;
    fs::create_directories(data);
    if (c.saved >= 0) Store((data / "progress.db").string()).setInt("Currency", c.saved);
    const std::string before = c.saved >= 0 ? readFile(data / "progress.db") : "";
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    if (!folderIsReadOnlyForGame(data))
      GTEST_SKIP() << "cannot make a folder read-only for the game here (or an unprivileged user cannot reach the build tree)";

    const fs::path script = dir / (std::string(c.name) + ".json");
    writeFile(script, Json{{"steps",
                            {{{"expect", {{"store.Currency", c.saved >= 0 ? Json(c.saved) : Json(nullptr)}}}},
                             {{"store", {{"Currency", 990}}}},
                             {{"load", "GamePlay"}},
                             {{"seconds", 1}},
                             {{"call", "GameManager.Enemy_Count"}},
                             {{"frames", 1}},
                             {{"store", {{"MusicVolume", 0.25}}}},
                             {{"load", "MainMenu"}},
                             {{"frames", 2}},
                             {{"expect", {{"store.Currency", 1290}, {"store.MusicVolume", 0.25}}}}}}}
                          .dump());
    Child g = spawnGame({"--headless", "--data-dir", data.string(), "--script", script.string()},
                        dir / (std::string(c.name) + ".log"), dropRoot);
    const int rc = waitChild(g.pid);
    const std::string log = readFile(g.output);
    EXPECT_EQ(rc, 0) << log;
    EXPECT_EQ(countOf(log, kMemoryOnly), 1) << log;
    if (c.saved >= 0) {
      EXPECT_EQ(readFile(data / "progress.db"), before);
    } else {
      EXPECT_FALSE(fs::exists(data / "progress.db"));
    }
    EXPECT_FALSE(fs::exists(data / "progress.db-wal"));
  }
}

// Saves 300, then lets the game save 450 and far more text than the file size limit allows. The
// script checks what the game sees in memory, the store opened afterwards what reached the file.
TEST(GameFaults, FullDiskKeepsPlayingWarnsOnceAndKeepsWhatWasSaved) {
  ScratchDir dir("fulldisk");
  const fs::path data = dir / "data";
  fs::create_directories(data);
  const std::string store = (data / "progress.db").string();
  Store(store).setInt("Currency", 300);

  Json steps = Json::array();
  steps.push_back({{"store", {{"Currency", 450}}}});
  // Far more than the disk takes: the game must carry on in memory.
  for (int i = 0; i < 60; ++i) steps.push_back({{"store", {{"Big" + std::to_string(i), std::string(8000, char('a' + i % 26))}}}});
  // The level is played after the big texts, so its 300 on top of 450 must show as 750 in the game
  // although the file no longer takes it.
  steps.push_back({{"load", "GamePlay"}});
  steps.push_back({{"seconds", 1}});
  steps.push_back({{"call", "GameManager.Enemy_Count"}});
  steps.push_back({{"frames", 1}});
  steps.push_back({{"expect", {{"store.Currency", 750}, {"store.Big59", std::string(8000, char('a' + 59 % 26))}}}});
  const fs::path script = dir / "full.json";
  writeFile(script, Json{{"steps", steps}}.dump());

  Child g = spawnGame({"--headless", "--data-dir", data.string(), "--script", script.string()}, dir / "full.log", [] {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails like a full disk
    // The limit holds for each file the process writes, and like the ignored signal it survives
    // exec. 96 KiB is 98304 bytes, against 60 texts of 8000 bytes, 480000 in all.
    rlimit lim{96 * 1024, 96 * 1024};
    setrlimit(RLIMIT_FSIZE, &lim);
  });
  const int rc = waitChild(g.pid);
  const std::string log = readFile(g.output);
  EXPECT_EQ(rc, 0) << log;
  EXPECT_EQ(countOf(log, kMemoryOnly), 1) << log;

  // The test process itself has no limit, so the store must open for writing again here.
  Store s(store);
  EXPECT_TRUE(s.persistent());
  EXPECT_EQ(s.lastMovedAsidePath(), "");
  EXPECT_EQ(s.getInt("Currency"), 450) << "the last write before the disk filled";
  int whole = 0;
  for (auto& [k, v] : s.entries()) {
    if (k.rfind("Big", 0) != 0) continue;
    // The number after "Big" gives the letter: Big27 must be 8000 times 'b', as 27 % 26 = 1. A
    // text may be absent, but never cut short.
    EXPECT_EQ(v.s, std::string(8000, char('a' + std::atoi(k.c_str() + 3) % 26))) << k;
    ++whole;
  }
  EXPECT_GT(whole, 0);
  EXPECT_LT(whole, 60) << "the disk never filled; the limit tested nothing";
}
