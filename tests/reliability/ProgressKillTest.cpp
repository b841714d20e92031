// Saved progress must survive the game being killed at any moment: after every kill the store
// opens, every value is one whole write, and nothing older than the write in flight is lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <vector>

#include "platform/store/Store.h"
#include "tests/reliability/Harness.h"

using namespace iw;
using namespace iw::reliability;

namespace {

// The writer cycles through keys of every kind the game saves: kills pay currency, levels
// unlock, settings change, boats are bought, texts are stored. Write number w goes to key
// w % 5 and every value encodes w, so any value read back names the write it came from.
struct KeySlot {
  const char* key;
  StoreValue::Type type;
};
constexpr std::array<KeySlot, 5> kSlots{{{"Currency", StoreValue::Type::Int},
                                         {"UnlockedLevels", StoreValue::Type::Int},
                                         {"MusicVolume", StoreValue::Type::Float},
                                         {"PlayerBoatShowcase_2(Clone)Owned", StoreValue::Type::Int},
                                         {"GameId", StoreValue::Type::Text}}};

// Texts of changing length (up to a few pages) so a torn page write would show.
std::string textFor(int w) { return std::to_string(w) + ":" + std::string((w * 37) % 9000, char('a' + w % 26)); }

void writeNumber(Store& s, int w) {
  const KeySlot& k = kSlots[size_t(w) % kSlots.size()];
  switch (k.type) {
    case StoreValue::Type::Int: s.setInt(k.key, w); break;
    case StoreValue::Type::Float: s.setFloat(k.key, float(w)); break;  // exact below 2^24
    case StoreValue::Type::Text: s.setString(k.key, textFor(w)); break;
  }
}

// Which write a stored value came from; nullopt when absent, -1 when it is no whole write.
std::optional<int> writeOf(const Store& s, const KeySlot& k) {
  auto v = s.get(k.key);
  if (!v) return std::nullopt;
  if (v->type != k.type) return -1;
  switch (k.type) {
    case StoreValue::Type::Int: return v->i;
    case StoreValue::Type::Float: return float(int(v->f)) == v->f ? int(v->f) : -1;
    case StoreValue::Type::Text: {
      const int w = std::atoi(v->s.c_str());
      return v->s == textFor(w) ? w : -1;
    }
  }
  return -1;
}

// The newest write number ≤ upTo that went to slot k, or nullopt.
std::optional<int> newestFor(size_t k, int upTo) {
  if (upTo < int(k)) return std::nullopt;
  return upTo - (upTo - int(k)) % int(kSlots.size());
}

[[noreturn]] void runWriter(const std::string& path, int ackFd) {
  Store s(path);
  if (!s.persistent()) _exit(3);
  const int opened = -1;
  if (write(ackFd, &opened, sizeof opened) != sizeof opened) _exit(5);
  int next = 0;
  for (const KeySlot& k : kSlots)
    if (auto w = writeOf(s, k); w && *w + 1 > next) next = *w + 1;
  for (int w = next;; ++w) {
    writeNumber(s, w);
    if (!s.persistent()) _exit(4);
    // The write has returned, so it is saved: tell the parent.
    if (write(ackFd, &w, sizeof w) != sizeof w) _exit(5);
  }
}

}  // namespace

TEST(ProgressKill, EveryKillLosesAtMostTheWriteInFlight) {
  const int rounds = envInt("IW_KILL_ROUNDS", 100);
  const unsigned seed = unsigned(envInt("IW_KILL_SEED", int(std::random_device{}())));
  SCOPED_TRACE("IW_KILL_SEED=" + std::to_string(seed));
  std::mt19937 rng(seed);
  ScratchDir dir("kill");
  const std::string path = (dir / "progress.db").string();

  int saved = -1;  // newest write the parent knows is in the file
  int inFlightLanded = 0, acked = 0, killedWhileOpening = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      runWriter(path, fds[1]);
    }
    close(fds[1]);
    // Every fourth kill may land while the file is being opened (and its log replayed); the
    // others wait for the open, so a loaded machine still gets to test kills mid-writing.
    // They also wait for the first write, so however slow the machine, they land among writes.
    int w = 0;
    std::vector<int> reported;
    if (round % 4 != 0) {
      ASSERT_EQ(read(fds[0], &w, sizeof w), ssize_t(sizeof w)) << "the writer died opening";
      ASSERT_EQ(read(fds[0], &w, sizeof w), ssize_t(sizeof w)) << "the writer died before its first write";
      reported.push_back(w);
    }
    usleep(std::uniform_int_distribution<useconds_t>(0, round % 4 != 0 ? 4000 : 15000)(rng));
    kill(pid, SIGKILL);
    ASSERT_EQ(waitChild(pid), 128 + SIGKILL) << "the writer stopped on its own (3 not opened, 4 write failed)";
    while (read(fds[0], &w, sizeof w) == sizeof w) reported.push_back(w);
    int lastAck = saved, n = 0;
    for (const int w : reported) {
      if (w == -1) continue;  // the "opened" mark
      EXPECT_EQ(w, lastAck + 1) << "the writer skipped or repeated a write";
      lastAck = w;
      ++n;
    }
    close(fds[0]);
    acked += n;
    if (n == 0) ++killedWhileOpening;

    Store s(path);
    ASSERT_TRUE(s.persistent()) << "the store did not open for writing after a kill";
    ASSERT_EQ(s.lastMovedAsidePath(), "") << "a killed writer left a file the store could not read";
    int newest = lastAck;
    for (size_t k = 0; k < kSlots.size(); ++k) {
      SCOPED_TRACE(kSlots[k].key);
      const std::optional<int> got = writeOf(s, kSlots[k]);
      std::optional<int> want = newestFor(k, lastAck);
      // The one write that may or may not have made it: the one after the last acknowledged.
      if (got && *got == lastAck + 1 && newestFor(k, lastAck + 1) == lastAck + 1) {
        newest = lastAck + 1;
        ++inFlightLanded;
        continue;
      }
      EXPECT_EQ(got, want) << "acknowledged writes up to " << lastAck;
    }
    EXPECT_EQ(s.entries().size(), size_t(std::min(newest + 1, int(kSlots.size())))) << "unexpected keys in the store";
    if (::testing::Test::HasFailure()) break;
    saved = newest;
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::cout << "kills survived: " << rounds << ", acknowledged writes: " << acked
            << ", in-flight writes that landed: " << inFlightLanded << ", kills before the first write: "
            << killedWhileOpening << ", " << secs << " s\n";
  ::testing::Test::RecordProperty("kills", rounds);
  EXPECT_GE(acked, rounds / 2) << "the writer hardly got to write; the kills tested little";
}

// Killed mid-play, the newest progress is still in the write-ahead log; if the folder is
// read-only on the next start (a card remounted read-only), the game must still show it.
TEST(ProgressKill, ReadOnlyFolderAfterAKillStillShowsTheNewestProgress) {
  ScratchDir dir("killro");
  const fs::path data = dir / "data";
  fs::create_directories(data);
  fs::permissions(data, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  const std::string path = (data / "progress.db").string();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    close(fds[0]);
    Store s(path);
    for (int w = 1; w <= 40; ++w) s.setInt("Currency", w * 150);
    const int done = 1;
    if (write(fds[1], &done, sizeof done) != sizeof done) _exit(5);
    pause();  // killed here, with the log not yet folded into the file
    _exit(0);
  }
  close(fds[1]);
  int done = 0;
  ASSERT_EQ(read(fds[0], &done, sizeof done), ssize_t(sizeof done));
  close(fds[0]);
  kill(writer, SIGKILL);
  ASSERT_EQ(waitChild(writer), 128 + SIGKILL);
  ASSERT_TRUE(fs::exists(path + "-wal")) << "nothing left in the log; the case is not set up";
  const std::string walBefore = readFile(path + "-wal");

  fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
    // The build tree may sit under a folder only its owner may enter (a private temp folder).
    if (access(path.c_str(), R_OK) != 0) _exit(124);
    if (FILE* f = std::fopen((data / "probe").c_str(), "w")) {
      std::fclose(f);
      _exit(125);
    }
    Store s(path);
    if (s.persistent()) _exit(10);
    _exit(s.getInt("Currency") == 40 * 150 ? 0 : 11);
  }
  const int rc = waitChild(reader);
  if (rc == 125 || rc == 126) GTEST_SKIP() << "cannot make the folder read-only here";
  if (rc == 124) GTEST_SKIP() << "an unprivileged reader cannot reach the build tree here";
  EXPECT_EQ(rc, 0) << "10: claimed to save into a read-only folder, 11: showed older progress than was saved";
  EXPECT_EQ(readFile(path + "-wal"), walBefore);
}
