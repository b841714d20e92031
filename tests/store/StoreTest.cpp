/*
 * Exercises Store as a typed key-value map, first in memory alone and then backed by an SQLite
 * file. The file tests share a fixture that gives each one its own temporary folder and routes
 * spdlog's default logger into a sink, so the warnings a Store raises can be counted and read.
 * Their usual path is to write through one Store, let its scope end, then open the same path again
 * and compare. Damaged, foreign, locked and size-limited files are built on purpose, with raw SQL,
 * file edits, permissions or a forked child. A child reports only through its exit status or the
 * file it leaves, because its memory is a separate copy.
 */
#include "platform/store/Store.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <random>
#include <sstream>

namespace fs = std::filesystem;
using iw::Store;
using iw::StoreValue;
using ::testing::HasSubstr;

namespace {

class WarningSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::string> warnings;

 protected:
  void sink_it_(const spdlog::details::log_msg& m) override {
    // The payload is a view with its own length, not a terminated string, so the text is copied by
    // pointer and size.
    if (m.level >= spdlog::level::warn) warnings.emplace_back(m.payload.data(), m.payload.size());
  }
  void flush_() override {}
};

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened yields an empty
// string rather than an error.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const fs::path& p, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the bytes have left its buffer
  // when the function returns.
  std::ofstream(p, std::ios::binary) << bytes;
}

// Writes straight to the file, the way another tool (or an older build) might.
void execSql(const fs::path& p, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  // EXPECT lets the function go on after a failed statement, so the message is freed and the
  // connection closed either way.
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

class StoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "iw-store-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so it needs the string's own writable buffer,
    // and tmpl then holds the real folder name.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = (dir_ / "progress.db").string();
    sink_ = std::make_shared<WarningSink>();
    previous_ = spdlog::default_logger();
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("store-test", sink_));
  }
  void TearDown() override {
    spdlog::set_default_logger(previous_);
    std::error_code ec;
    // A test may leave a subfolder without write permission, and its entries could not be deleted
    // then. Owner rights are put back first, and errors go to ec instead of throwing.
    for (auto& e : fs::recursive_directory_iterator(dir_, ec))
      if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  const std::vector<std::string>& warnings() const { return sink_->warnings; }

  fs::path dir_;
  std::string path_;
  std::shared_ptr<WarningSink> sink_;
  std::shared_ptr<spdlog::logger> previous_;
};

// Keys and values that a faulty round trip would mangle: extremes, empty and
// embedded-NUL texts, and a key that would break a query built by pasting text.
const std::string kNulText("a\0b", 3);
const std::string kQuoteKey = "it's \"x\"); DROP TABLE progress;--";

// The keys and values here must match the rows in expectSample, which also compares the number of
// entries.
void writeSample(Store& s) {
  s.setInt("min", std::numeric_limits<int32_t>::min());
  s.setInt("max", std::numeric_limits<int32_t>::max());
  // One third has no exact binary or short decimal form, so a detour through rounded text would
  // change its bits.
  s.setFloat("third", 1.0f / 3.0f);
  s.setFloat("huge", std::numeric_limits<float>::max());
  s.setFloat("tiny", std::numeric_limits<float>::denorm_min());
  s.setString("empty", "");
  s.setString("nul", kNulText);
  s.setString("utf8", "Wellen \xE2\x89\x88 \xF0\x9F\x9A\xA4");
  s.setInt(kQuoteKey, 17);
}

// Each row sets one of the three optionals; the other two stand for reads of the wrong type. For
// "max", getInt must give 2147483647, while getFloat gives the fallback 9.5 and getString gives
// "dflt".
void expectSample(const Store& s) {
  struct Row {
    std::string key;
    std::optional<int32_t> i;
    std::optional<float> f;
    std::optional<std::string> t;
  };
  const Row rows[] = {
      {"min", std::numeric_limits<int32_t>::min(), {}, {}},
      {"max", std::numeric_limits<int32_t>::max(), {}, {}},
      {"third", {}, 1.0f / 3.0f, {}},
      {"huge", {}, std::numeric_limits<float>::max(), {}},
      {"tiny", {}, std::numeric_limits<float>::denorm_min(), {}},
      {"empty", {}, {}, ""},
      {"nul", {}, {}, kNulText},
      {"utf8", {}, {}, "Wellen \xE2\x89\x88 \xF0\x9F\x9A\xA4"},
      {kQuoteKey, 17, {}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    EXPECT_TRUE(s.hasKey(r.key));
    // A read of another type gives the caller's default.
    EXPECT_EQ(s.getInt(r.key, -5), r.i.value_or(-5));
    // Comparing bit patterns demands the identical float, with no tolerance to hide a rounding
    // step.
    EXPECT_EQ(std::bit_cast<uint32_t>(s.getFloat(r.key, 9.5f)), std::bit_cast<uint32_t>(r.f.value_or(9.5f)));
    EXPECT_EQ(s.getString(r.key, "dflt"), r.t.value_or("dflt"));
  }
  EXPECT_EQ(s.entries().size(), std::size(rows));
}

}  // namespace

TEST(StoreValues, AbsentKeysGiveDefaults) {
  Store s;
  EXPECT_FALSE(s.persistent());
  EXPECT_EQ(s.getInt("coins"), 0);
  EXPECT_EQ(s.getInt("coins", 7), 7);
  EXPECT_EQ(s.getFloat("volume"), 0.0f);
  EXPECT_EQ(s.getFloat("volume", 0.75f), 0.75f);
  EXPECT_EQ(s.getString("name"), "");
  EXPECT_EQ(s.getString("name", "Captain"), "Captain");
  EXPECT_FALSE(s.hasKey("coins"));
  EXPECT_FALSE(s.get("coins").has_value());
  EXPECT_TRUE(s.entries().empty());
}

TEST(StoreValues, WritesReadBackPerType) {
  Store s;
  writeSample(s);
  expectSample(s);
}

TEST_F(StoreFileTest, ReopenKeepsValues) {
  {
    Store s(path_);
    ASSERT_TRUE(s.persistent());
    writeSample(s);
  }
  Store s(path_);
  EXPECT_TRUE(s.persistent());
  expectSample(s);
  EXPECT_TRUE(warnings().empty());
}

// After a flush the main file alone holds every write: a copy of it without its log reads
// them all back (the system may end a backgrounded app and leave only the file).
TEST_F(StoreFileTest, FlushLeavesEveryWriteInTheFileItself) {
  Store s(path_);
  ASSERT_TRUE(s.persistent());
  writeSample(s);
  ASSERT_TRUE(s.flush());
  // The log must still exist while the Store is open, since file_size throws for a missing file,
  // but it must hold nothing.
  EXPECT_EQ(fs::file_size(path_ + "-wal"), 0u);
  const fs::path copy = dir_ / "copy.db";
  fs::copy_file(path_, copy);
  // The copy has a new name and no log beside it, so whatever it reads came from the main file.
  Store c(copy.string());
  expectSample(c);
  // Writes after a flush still land.
  s.setInt("after", 3);
  // This opens the path a second time while s is still open, so the new write must be visible to
  // another connection.
  EXPECT_EQ(Store(path_).getInt("after"), 3);
  EXPECT_FALSE(Store().flush());  // memory only: nothing to flush to
  EXPECT_TRUE(warnings().empty());
}

TEST_F(StoreFileTest, LaterWriteReplacesValueAndType) {
  {
    Store s(path_);
    s.setInt("slot", 3);
    s.setString("slot", "three");
    // The string replaced the integer under the same key, so an integer read falls back to -1
    // instead of finding the old 3.
    EXPECT_EQ(s.getInt("slot", -1), -1);
    EXPECT_EQ(s.getString("slot"), "three");
    s.setFloat("slot", 3.5f);
    EXPECT_EQ(s.getString("slot", "none"), "none");
  }
  Store s(path_);
  auto v = s.get("slot");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->type, StoreValue::Type::Float);
  EXPECT_EQ(v->f, 3.5f);
  EXPECT_EQ(s.entries().size(), 1u);
}

TEST_F(StoreFileTest, KeysAreCaseSensitiveAndListedInOrder) {
  {
    Store s(path_);
    s.setInt("coins", 2);
    s.setInt("Coins", 1);
    s.setString("b", "x");
  }
  Store s(path_);
  EXPECT_EQ(s.getInt("Coins"), 1);
  EXPECT_EQ(s.getInt("coins"), 2);
  EXPECT_FALSE(s.hasKey("COINS"));
  std::vector<std::string> keys;
  for (auto& [k, v] : s.entries()) keys.push_back(k);
  // The order is by byte value: 'C' is 0x43, 'b' is 0x62 and 'c' is 0x63, so upper case comes
  // first.
  EXPECT_EQ(keys, (std::vector<std::string>{"Coins", "b", "coins"}));
}

TEST_F(StoreFileTest, DeleteAllClearsMemoryAndFile) {
  {
    Store s(path_);
    writeSample(s);
    s.deleteAll();
    EXPECT_TRUE(s.entries().empty());
    EXPECT_FALSE(s.hasKey("max"));
    s.setInt("after", 1);
  }
  Store s(path_);
  // Only the write made after the clearing may survive; a leftover sample row would raise the
  // count above one.
  ASSERT_EQ(s.entries().size(), 1u);
  EXPECT_EQ(s.getInt("after"), 1);
}

// A writer killed at random moments must leave a file that opens cleanly and in
// which every value is one whole write. The writer stores n, n/2 and a text built
// from n in that order, and resumes from the text's n, so the three never drift
// more than one step apart.
TEST_F(StoreFileTest, KilledWriterLeavesWholeWrites) {
  // The number in front lets atoi recover n, and the rest can be rebuilt from it to check the
  // whole text. For n = 30 the tail is 1110 times 'e'.
  auto textFor = [](int n) { return std::to_string(n) + ":" + std::string((n * 37) % 6000, char('a' + n % 26)); };
  unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  int last = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child opens its own Store after the fork, because an SQLite connection must not be
    // carried across one. Its loop has no end, so apart from the exit with 3 it stops only when
    // killed.
    if (pid == 0) {
      close(ready[0]);
      Store s(path_);
      if (!s.persistent()) _exit(3);
      (void)!write(ready[1], "r", 1);
      for (int n = std::atoi(s.getString("text").c_str()) + 1;; ++n) {
        s.setInt("n", n);
        s.setFloat("half", n * 0.5f);
        s.setString("text", textFor(n));
      }
    }
    // With the parent's write end closed, the read below returns 0 if the child dies early,
    // instead of blocking forever.
    close(ready[1]);
    // Most rounds kill mid-writing; every fourth may also hit the open itself.
    if (round % 4 != 0) {
      char c;
      ASSERT_EQ(read(ready[0], &c, 1), 1);
    }
    close(ready[0]);
    usleep(std::uniform_int_distribution<useconds_t>(0, 10000)(rng));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited on its own with " << WEXITSTATUS(status);

    Store s(path_);
    ASSERT_TRUE(s.persistent());
    ASSERT_EQ(s.lastMovedAsidePath(), "");
    int n = s.getInt("n");
    // The writer resumes one past the last text, so it may repeat a step but never goes back. If n
    // is 8 and the text is still at 7, it starts at 8 again.
    EXPECT_GE(n, last);
    last = n;
    int half = 0;
    if (s.hasKey("half")) {
      half = static_cast<int>(s.getFloat("half") * 2);
      EXPECT_EQ(s.getFloat("half"), half * 0.5f);
    }
    int t = 0;
    if (s.hasKey("text")) {
      t = std::atoi(s.getString("text").c_str());
      EXPECT_EQ(s.getString("text"), textFor(t));
    }
    // Absent keys count as 0. During step 8 the allowed states of n, half and text are 8 7 7, then
    // 8 8 7, then 8 8 8.
    EXPECT_TRUE(t <= half && half <= n && n <= t + 1) << "n " << n << " half " << half << " text " << t;
  }
  EXPECT_GT(last, 0) << "the writer never got to write";
  EXPECT_TRUE(warnings().empty());
}

struct BadFile {
  const char* name;
  std::function<void(const std::string& path)> make;
};

class StoreBadFileTest : public StoreFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(StoreBadFileTest, IsMovedAsideAndStoreStartsEmpty) {
  GetParam().make(path_);
  const std::string oldBytes = readFile(path_);
  const bool hadWal = fs::exists(path_ + "-wal");
  const std::string oldWal = hadWal ? readFile(path_ + "-wal") : "";
  // Building the bad file may itself open a Store, so earlier warnings are dropped before
  // counting.
  sink_->warnings.clear();

  {
    Store s(path_);
    EXPECT_TRUE(s.entries().empty());
    EXPECT_EQ(s.getInt("coins", 4), 4);
    EXPECT_TRUE(s.persistent());
    const std::string moved = s.lastMovedAsidePath();
    ASSERT_THAT(moved, ::testing::StartsWith(path_ + ".corrupt-"));
    EXPECT_EQ(readFile(moved), oldBytes);
    if (hadWal) {
      // SQLite finds a log by adding "-wal" to the database name, so the log has to move under the
      // matching new name.
      EXPECT_EQ(readFile(moved + "-wal"), oldWal);
    }
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_THAT(warnings()[0], HasSubstr(path_));
    EXPECT_THAT(warnings()[0], HasSubstr(moved));
    s.setInt("coins", 9);
  }
  // The fresh file works, and the moved one is left as it was.
  Store s(path_);
  EXPECT_EQ(s.getInt("coins"), 9);
  EXPECT_EQ(s.lastMovedAsidePath(), "");
  EXPECT_EQ(warnings().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StoreBadFileTest,
    ::testing::Values(
        BadFile{"Garbage",
                [](const std::string& p) {
                  std::string junk = "these are not the saves you are looking for\n";
                  for (int i = 0; i < 5000; ++i) junk += char(i * 131 % 251);
                  writeFile(p, junk);
                  writeFile(p + "-wal", "stale log");
                }},
        BadFile{"TruncatedDatabase",
                [](const std::string& p) {
                  {
                    Store s(p);
                    // About 60,000 bytes of text spread over many pages, so halving the file cuts
                    // away real content and not just slack.
                    for (int i = 0; i < 300; ++i) s.setString("level" + std::to_string(i), std::string(200, 'w'));
                  }
                  // A log left behind could supply the pages that the cut removes, so the Store
                  // must have closed without one.
                  ASSERT_FALSE(fs::exists(p + "-wal"));
                  fs::resize_file(p, fs::file_size(p) / 2);
                }},
        BadFile{"WrongColumns",
                [](const std::string& p) { execSql(p, "CREATE TABLE progress(key TEXT PRIMARY KEY, value TEXT)"); }},
        BadFile{"SomeOtherDatabase",
                [](const std::string& p) { execSql(p, "CREATE TABLE scores(name TEXT, points INTEGER)"); }},
        BadFile{"UnknownFormatVersion",
                [](const std::string& p) {
                  { Store s(p); s.setInt("coins", 1); }
                  // The tables and rows stay valid; the version number alone has to make the Store
                  // refuse the file.
                  execSql(p, "PRAGMA user_version=99");
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreFileTest, RowWithUnknownTypeIsSkipped) {
  {
    Store s(path_);
    s.setInt("coins", 3);
  }
  execSql(path_, "INSERT INTO progress(key, type, ival) VALUES('future', 7, 1)");
  Store s(path_);
  EXPECT_TRUE(s.persistent());
  EXPECT_EQ(s.lastMovedAsidePath(), "");
  EXPECT_EQ(s.getInt("coins"), 3);
  EXPECT_FALSE(s.hasKey("future"));
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_THAT(warnings()[0], HasSubstr("future"));
}

TEST_F(StoreFileTest, ReadOnlyFolderRunsInMemoryWithOneWarning) {
  fs::path locked = dir_ / "locked";
  fs::create_directory(locked);
  const std::string saved = (locked / "saved.db").string();
  {
    Store s(saved);
    s.setInt("coins", 42);
  }
  const std::string savedBytes = readFile(saved);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // Permission bits do not stop root, so a trial write shows whether the folder is really locked
  // for this user.
  int probe = ::open((locked / "probe").c_str(), O_CREAT | O_WRONLY, 0644);
  if (probe >= 0) {
    ::close(probe);
    GTEST_SKIP() << "this user can write to a 0555 folder (root?), so the case cannot be set up";
  }

  struct Case {
    const char* file;
    int32_t coins;  // what the player had saved there
  };
  // The first file does not exist and cannot be created, so coins starts at 0. The second can
  // still be read, so its 42 must show although nothing can be saved.
  for (const Case& c : {Case{"new.db", 0}, Case{"saved.db", 42}}) {
    SCOPED_TRACE(c.file);
    sink_->warnings.clear();
    std::string p = (locked / c.file).string();
    Store s(p);
    EXPECT_FALSE(s.persistent());
    EXPECT_EQ(s.getInt("coins"), c.coins);
    for (int i = 0; i < 10; ++i) s.setInt("coins", i);
    s.setString("name", "Skipper");
    EXPECT_EQ(s.getInt("coins"), 9);
    EXPECT_EQ(s.getString("name"), "Skipper");
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_THAT(warnings()[0], HasSubstr(p));
  }
  EXPECT_FALSE(fs::exists(locked / "new.db"));
  EXPECT_EQ(readFile(saved), savedBytes);
}

// A full disk, made real with a file size limit in a child process: the game keeps
// its values in memory, warns once, and the file keeps every write that made it.
TEST_F(StoreFileTest, FullDiskKeepsValuesInMemoryAndFileIntact) {
  {
    Store s(path_);
    s.setInt("coins", 5);
  }
  const std::string big(8000, 'x');
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The default action of SIGXFSZ kills the process. Ignored, it turns a write past the limit
    // into an ordinary error that the Store has to handle.
    signal(SIGXFSZ, SIG_IGN);
    Store s(path_);
    // The limit is set after opening, so the open and the small write below succeed. It applies to
    // each file the child writes, the log included.
    rlimit lim{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &lim);
    s.setInt("coins", 6);
    if (!s.persistent()) _exit(10);
    // A hundred values of 8000 bytes are 800,000 in all, far past the 65,536 allowed, so a write
    // must fail before the loop ends.
    for (int i = 0; i < 100 && s.persistent(); ++i) s.setString("big" + std::to_string(i), big);
    if (s.persistent()) _exit(11);
    s.setInt("coins", 7);
    s.setString("big0", "changed");
    if (s.getInt("coins") != 7 || s.getString("big0") != "changed") _exit(12);
    _exit(sink_->warnings.size() == 1 ? 0 : 13);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "10 not open, 11 never failed, 12 lost memory values, 13 warning count";

  Store s(path_);
  EXPECT_TRUE(s.persistent());
  EXPECT_EQ(s.lastMovedAsidePath(), "");
  // The 7 was set after the Store had stopped persisting, so 6 is the last value that reached the
  // file.
  EXPECT_EQ(s.getInt("coins"), 6);
  int saved = 0;
  for (auto& [k, v] : s.entries()) {
    if (k.rfind("big", 0) != 0) continue;
    EXPECT_EQ(v.s, big) << k;
    ++saved;
  }
  EXPECT_GT(saved, 0);
  // The child logged into its own copy of the sink, so this sees only what the parent's two opens
  // produced.
  EXPECT_TRUE(warnings().empty());
}
