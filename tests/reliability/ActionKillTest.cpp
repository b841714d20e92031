// A player action that changes several keys must survive a kill whole or not at all: a bought
// boat is paid for and owned, a won level is paid (kill and completion) and unlocked. The real
// menu and level manager run in a child process that is killed at random moments.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>

#include "game/GameTypes.h"
#include "game/frontend/MainMenuHandler.h"
#include "game/level/GameManager.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"
#include "tests/reliability/Harness.h"

using namespace iw;
using namespace iw::reliability;

namespace {

constexpr int kBoat = 1;  // the first boat that costs something
// The boat's price as the catalogue has it, so a change of prices does not break the test.
int32_t boatPrice() {
  static const int32_t price =
      readJsonFile(std::string(IW_TEST_DIR) + "/../assets/data/PlayerCars.json")["cars"][kBoat]["price"].get<int32_t>();
  return price;
}

// The saved state that the actions change.
struct Progress {
  int32_t currency = 0;
  int32_t unlocked = 0;
  int32_t owned = 0;
  bool operator==(const Progress&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Progress& p) {
  return o << "{Currency " << p.currency << ", UnlockedLevels " << p.unlocked << ", owned " << p.owned << "}";
}

// Action w: eight to a cycle, four in the menu (buy, give the boat back, buy, give back) and four
// won levels. Giving back is a one-key write, so each buy is seen again from "not owned".
enum class Action { Buy, GiveBack, WinLevel };
Action actionOf(int w) {
  const int k = w % 8;
  return k >= 4 ? Action::WinLevel : k % 2 == 0 ? Action::Buy : Action::GiveBack;
}

Progress apply(Progress p, int w) {
  switch (actionOf(w)) {
    case Action::Buy: p.currency -= boatPrice(), p.owned = 1; break;
    case Action::GiveBack: p.owned = 0; break;
    case Action::WinLevel: p.currency += 300, p.unlocked += 1; break;
  }
  return p;
}

Progress read(const Store& s, const std::string& ownedKey) {
  return {s.getInt("Currency", -1), s.getInt("UnlockedLevels", -1), s.getInt(ownedKey, -1)};
}

// Runs actions from `from` on, acknowledging each one once it has returned.
[[noreturn]] void runPlayer(const std::string& path, int from, int ackFd) {
  Store store(path);
  if (!store.persistent()) _exit(3);
  World world(std::string(IW_TEST_DIR) + "/../assets");
  world.setStore(&store);
  world.setBuildList({"MainMenu", "GamePlay", "FreeModeScene", "RampEditor"});
  std::string loaded;
  for (int w = from;; ++w) {
    const bool menu = actionOf(w) != Action::WinLevel;
    if (loaded != (menu ? "MainMenu" : "GamePlay")) {
      loaded = menu ? "MainMenu" : "GamePlay";
      world.loadSceneNow(loaded);
      world.step(1.0f / 60.0f);
      const int ready = -1;
      if (write(ackFd, &ready, sizeof ready) != sizeof ready) _exit(5);
    }
    if (actionOf(w) == Action::Buy) {
      MainMenuHandler* m = MainMenuHandler::Instance();
      if (!m) _exit(6);
      m->carIndex = kBoat;
      m->BuyCar();
    } else if (actionOf(w) == Action::GiveBack) {
      MainMenuHandler* m = MainMenuHandler::Instance();
      if (!m) _exit(6);
      store.setInt(m->ownershipKey(kBoat), 0);
    } else {
      if (!GameManager::instance) _exit(7);
      GameManager::instance->Enemy_Count();  // level 0 has one enemy: every report wins it
    }
    if (!store.persistent()) _exit(4);
    if (write(ackFd, &w, sizeof w) != sizeof w) _exit(5);
  }
}

// The menu names the ownership key after its showroom copy of the boat.
std::string ownershipKey() {
  Store store;
  World world(std::string(IW_TEST_DIR) + "/../assets");
  world.setStore(&store);
  world.loadSceneNow("MainMenu");
  return MainMenuHandler::Instance() ? MainMenuHandler::Instance()->ownershipKey(kBoat) : std::string();
}

void writeStart(const std::string& path, const std::string& ownedKey, const Progress& p) {
  Store s(path);
  s.setMany({{"Currency", {StoreValue::Type::Int, p.currency, 0, {}}},
             {"UnlockedLevels", {StoreValue::Type::Int, p.unlocked, 0, {}}},
             {"SelectedLevelIndex", {StoreValue::Type::Int, 0, 0, {}}},
             {ownedKey, {StoreValue::Type::Int, p.owned, 0, {}}}});
}

}  // namespace

TEST(ActionKill, PurchasesAndWonLevelsAreSavedWholeOrNotAtAll) {
  registerAllTypes();
  const int rounds = envInt("IW_ACTION_KILL_ROUNDS", 100);
  const unsigned seed = unsigned(envInt("IW_KILL_SEED", int(std::random_device{}())));
  SCOPED_TRACE("IW_KILL_SEED=" + std::to_string(seed));
  std::mt19937 rng(seed);
  ScratchDir dir("actionkill");
  const std::string path = (dir / "progress.db").string();

  const std::string ownedKey = ownershipKey();
  ASSERT_FALSE(ownedKey.empty());
  Progress model{2'000'000'000, 0, 0};
  writeStart(path, ownedKey, model);

  int next = 0;  // the first action the next player runs
  int inFlightLanded = 0, inFlightLost = 0, buysCut = 0, winsCut = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + ", first action " + std::to_string(next));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      runPlayer(path, next, fds[1]);
    }
    close(fds[1]);
    // Every fourth kill may land while the scene loads; the others wait until it has, so that
    // a slow machine still gets to kill the player mid-action.
    int w = 0;
    if (round % 4 != 0) {
      ASSERT_EQ(read(fds[0], &w, sizeof w), ssize_t(sizeof w)) << "the player died loading its scene";
      ASSERT_EQ(w, -1);
    }
    usleep(std::uniform_int_distribution<useconds_t>(0, round % 4 != 0 ? 20000 : 60000)(rng));
    kill(pid, SIGKILL);
    ASSERT_EQ(waitChild(pid), 128 + SIGKILL) << "the player stopped on its own (3 no store, 4 save failed, 6/7 no scene)";
    int lastAck = next - 1;
    while (read(fds[0], &w, sizeof w) == sizeof w) {
      if (w == -1) continue;  // a scene has loaded
      EXPECT_EQ(w, lastAck + 1);
      lastAck = w;
      model = apply(model, w);
    }
    close(fds[0]);

    const int inFlight = lastAck + 1;
    Store s(path);
    ASSERT_TRUE(s.persistent());
    ASSERT_EQ(s.lastMovedAsidePath(), "");
    const Progress got = read(s, ownedKey);
    const Progress after = apply(model, inFlight);
    if (got == after) {
      model = after;
      next = inFlight + 1;
      ++inFlightLanded;
    } else {
      ASSERT_EQ(got, model) << "neither the state after action " << lastAck << " nor after " << inFlight
                            << " (a half-done action); the one in flight would give " << after;
      next = inFlight;
      ++inFlightLost;
      (actionOf(inFlight) == Action::Buy ? buysCut : winsCut) += actionOf(inFlight) != Action::GiveBack;
    }
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::cout << "action kills survived: " << rounds << ", actions saved: " << next << ", in-flight actions kept: "
            << inFlightLanded << ", dropped whole: " << inFlightLost << " (buys " << buysCut << ", won levels "
            << winsCut << "), " << secs << " s\n";
  EXPECT_GE(next, rounds) << "the player hardly got to act; the kills tested little";
}

// Power cut mid-write: the player is frozen at random moments and its files copied as they are
// then, which is what the disk holds if every write so far got there. Each copy is also cut at
// a random point of its log, as if the newest writes never reached the disk. Every copy must
// open with the state after some whole action: never half of one, never a damaged file.
TEST(ActionKill, CopiesTakenMidWriteOpenWithAWholeState) {
  registerAllTypes();
  const int copies = envInt("IW_POWER_CUT_COPIES", 60);
  const unsigned seed = unsigned(envInt("IW_KILL_SEED", int(std::random_device{}())));
  SCOPED_TRACE("IW_KILL_SEED=" + std::to_string(seed));
  std::mt19937 rng(seed);
  ScratchDir dir("powercut");
  const std::string path = (dir / "progress.db").string();
  const std::string ownedKey = ownershipKey();
  ASSERT_FALSE(ownedKey.empty());
  std::vector<Progress> states{{2'000'000'000, 0, 0}};  // states[k + 1]: after action k
  writeStart(path, ownedKey, states.front());

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    runPlayer(path, 0, fds[1]);
  }
  close(fds[1]);
  int w = 0;
  ASSERT_EQ(read(fds[0], &w, sizeof w), ssize_t(sizeof w)) << "the player died loading its scene";
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  size_t acked = 0;  // actions the player has reported done
  auto drainAcks = [&] {
    while (read(fds[0], &w, sizeof w) == sizeof w)
      if (w >= 0) acked = size_t(w) + 1;
  };
  // The actions are fixed, so the state after any of them is known whether or not it was reported.
  auto stateAfter = [&](size_t actions) {
    while (states.size() <= actions) states.push_back(apply(states.back(), int(states.size()) - 1));
    return states[actions];
  };

  // Copies are checked (and removed) one by one while the player runs on, so the disk holds
  // one at a time. A slow build (sanitizers) loads its scenes slowly: it gets more copies.
  int taken = 0, cutLogs = 0;
  for (int i = 0; i < copies || (acked <= size_t(copies) / 2 && i < copies * 20); ++i) {
    usleep(std::uniform_int_distribution<useconds_t>(0, 8000)(rng));
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the player ended (status " << status << ")";
    drainAcks();
    const size_t actionsAcked = acked;
    const fs::path folder = dir / "copy";
    const fs::path cutFolder = dir / "copy-cut";
    fs::create_directories(folder);
    for (const char* suffix : {"", "-wal"})
      if (fs::exists(path + suffix)) fs::copy_file(path + suffix, folder.string() + "/progress.db" + suffix);
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    ++taken;

    SCOPED_TRACE("copy " + std::to_string(i) + " after " + std::to_string(actionsAcked) + " actions");
    const std::string db = (folder / "progress.db").string();
    const std::string wal = db + "-wal";
    // The cut copy first, from a second set of the same files.
    if (fs::exists(wal) && fs::file_size(wal) > 32) {
      fs::create_directories(cutFolder);
      fs::copy_file(db, cutFolder / "progress.db");
      fs::copy_file(wal, cutFolder / "progress.db-wal");
      const auto size = fs::file_size(wal);
      fs::resize_file(cutFolder / "progress.db-wal", std::uniform_int_distribution<uintmax_t>(32, size - 1)(rng));
      Store s((cutFolder / "progress.db").string());
      EXPECT_TRUE(s.persistent());
      EXPECT_EQ(s.lastMovedAsidePath(), "") << "a cut log damaged the file";
      const Progress got = read(s, ownedKey);
      // Older than acknowledged is what a disk that lost synced writes gives; half an action never.
      stateAfter(actionsAcked + 1);
      EXPECT_NE(std::find(states.begin(), states.begin() + long(actionsAcked + 2), got), states.begin() + long(actionsAcked + 2))
          << "no whole action gives " << got;
      ++cutLogs;
    }
    {
      Store s(db);
      EXPECT_TRUE(s.persistent());
      EXPECT_EQ(s.lastMovedAsidePath(), "");
      const Progress got = read(s, ownedKey);
      EXPECT_TRUE(got == stateAfter(actionsAcked) || got == stateAfter(actionsAcked + 1))
          << got << ", expected " << stateAfter(actionsAcked) << " or the action after it";
    }
    fs::remove_all(folder);
    fs::remove_all(cutFolder);
    if (::testing::Test::HasFailure()) break;
  }
  kill(pid, SIGKILL);
  waitChild(pid);
  close(fds[0]);
  std::cout << "copies taken mid-write: " << taken << " (" << cutLogs << " also with a cut log), actions " << acked
            << "\n";
  EXPECT_GT(acked, size_t(copies) / 2) << "the player hardly got to act; the copies tested little";
}
