#include "Store.h"

#include <sqlite3.h>
#include <spdlog/spdlog.h>

#include <bit>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>

namespace iw {

namespace {

constexpr int kFormatVersion = 1;

// Type codes as stored in progress.type; never renumber, saved files depend on them.
constexpr int kCodeInt = 0;
constexpr int kCodeFloat = 1;
constexpr int kCodeText = 2;

int codeOf(StoreValue::Type t) {
  switch (t) {
    case StoreValue::Type::Int: return kCodeInt;
    case StoreValue::Type::Float: return kCodeFloat;
    case StoreValue::Type::Text: return kCodeText;
  }
  return kCodeInt;
}

StoreValue valueOf(StoreValue::Type t) { return StoreValue{t, 0, 0.0f, {}}; }

bool sameValue(const StoreValue& a, const StoreValue& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case StoreValue::Type::Int: return a.i == b.i;
    // Bitwise, so -0 replaces 0 and a NaN write is not skipped forever.
    case StoreValue::Type::Float: return std::bit_cast<uint32_t>(a.f) == std::bit_cast<uint32_t>(b.f);
    case StoreValue::Type::Text: return a.s == b.s;
  }
  return false;
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
  ~Statement() { sqlite3_finalize(st_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  int prepareResult() const { return rc_; }
  sqlite3_stmt* get() const { return st_; }

 private:
  sqlite3_stmt* st_ = nullptr;
  int rc_ = SQLITE_OK;
};

std::string columnText(sqlite3_stmt* st, int col) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

// First column of the first row as text (empty when there is no row).
int queryText(sqlite3* db, const char* sql, std::string& out) {
  Statement st(db, sql);
  if (st.prepareResult() != SQLITE_OK) return st.prepareResult();
  int rc = sqlite3_step(st.get());
  out.clear();
  if (rc == SQLITE_ROW) out = columnText(st.get(), 0);
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int queryInt(sqlite3* db, const char* sql, int64_t& out) {
  std::string text;
  int rc = queryText(db, sql, text);
  out = rc == SQLITE_OK ? std::strtoll(text.c_str(), nullptr, 10) : 0;
  return rc;
}

struct Verdict {
  enum Kind { Ok, Damaged, Unusable } kind = Ok;
  std::string why;
  int rc = SQLITE_OK;
};

Verdict fromError(int rc, const char* step) {
  int primary = rc & 0xff;
  bool damaged = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
  return {damaged ? Verdict::Damaged : Verdict::Unusable, std::string(step) + ": " + sqlite3_errstr(rc), rc};
}

// Decides whether the open file is one of ours, an empty file we may set up, or
// something to move aside. Reads only: nothing here writes to the file.
Verdict examine(sqlite3* db) {
  int64_t version = 0;
  if (int rc = queryInt(db, "PRAGMA user_version", version); rc != SQLITE_OK) return fromError(rc, "reading header");

  int64_t objects = 0;
  if (int rc = queryInt(db, "SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'", objects);
      rc != SQLITE_OK)
    return fromError(rc, "reading schema");

  struct Column {
    const char* name;
    const char* type;
    int pk;
  };
  static constexpr Column kColumns[] = {
      {"key", "TEXT", 1}, {"type", "INTEGER", 0}, {"ival", "INTEGER", 0}, {"fval", "REAL", 0}, {"sval", "TEXT", 0}};

  Statement cols(db, "SELECT name, upper(type), pk FROM pragma_table_info('progress') ORDER BY cid");
  if (cols.prepareResult() != SQLITE_OK) return fromError(cols.prepareResult(), "reading table");
  size_t n = 0;
  int rc;
  bool shapeOk = true;
  while ((rc = sqlite3_step(cols.get())) == SQLITE_ROW) {
    if (n >= std::size(kColumns) || columnText(cols.get(), 0) != kColumns[n].name ||
        columnText(cols.get(), 1) != kColumns[n].type || sqlite3_column_int(cols.get(), 2) != kColumns[n].pk)
      shapeOk = false;
    ++n;
  }
  if (rc != SQLITE_DONE) return fromError(rc, "reading table");

  if (n == 0) {
    // No progress table: a brand-new (empty) file is fine, anything else is not ours.
    if (objects > 0 || version != 0) return {Verdict::Damaged, "no progress table", SQLITE_OK};
  } else if (!shapeOk || n != std::size(kColumns)) {
    return {Verdict::Damaged, "progress table has the wrong columns", SQLITE_OK};
  } else if (version != 0 && version != kFormatVersion) {
    // 0 with the right table is a set-up that was cut short; it is still readable.
    return {Verdict::Damaged, "unknown format version " + std::to_string(version), SQLITE_OK};
  }

  // The full check: a quick one misses an index that disagrees with its table, and then a
  // write lands on the wrong row and is lost on the next start.
  std::string check;
  if (int qrc = queryText(db, "PRAGMA integrity_check", check); qrc != SQLITE_OK) return fromError(qrc, "checking");
  if (check != "ok") return {Verdict::Damaged, "integrity check: " + check, SQLITE_OK};
  return {};
}

using ValueMap = std::map<std::string, StoreValue, std::less<>>;

// Reads every row into out; rows we cannot make sense of are skipped with a warning.
int loadRows(sqlite3* db, const std::string& path, ValueMap& out) {
  Statement rows(db, "SELECT key, type, ival, fval, sval FROM progress");
  if (rows.prepareResult() != SQLITE_OK) return rows.prepareResult();
  sqlite3_stmt* st = rows.get();
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::string key = columnText(st, 0);
    int64_t code = sqlite3_column_type(st, 1) == SQLITE_INTEGER ? sqlite3_column_int64(st, 1) : -1;
    StoreValue value = valueOf(StoreValue::Type::Int);
    const char* problem = nullptr;
    if (code == kCodeInt) {
      int64_t i = sqlite3_column_int64(st, 2);
      if (sqlite3_column_type(st, 2) != SQLITE_INTEGER || i < std::numeric_limits<int32_t>::min() ||
          i > std::numeric_limits<int32_t>::max())
        problem = "integer value missing or out of range";
      value.i = static_cast<int32_t>(i);
    } else if (code == kCodeFloat) {
      value.type = StoreValue::Type::Float;
      // SQLite stores a NaN as NULL; give it back as NaN.
      value.f = sqlite3_column_type(st, 3) == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                           : static_cast<float>(sqlite3_column_double(st, 3));
    } else if (code == kCodeText) {
      value.type = StoreValue::Type::Text;
      value.s = columnText(st, 4);
    } else {
      problem = "unknown type code";
    }
    if (problem) {
      spdlog::warn("store: skipping entry '{}' in {}: {}", key, path, problem);
      continue;
    }
    out.insert_or_assign(std::move(key), std::move(value));
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// For a folder we cannot write: a WAL file can only be read there as immutable,
// which needs a URI, so every byte outside the plain set is percent-encoded.
void loadReadOnly(const std::string& path, ValueMap& out) {
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  uri += "?immutable=1";
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
      examine(db).kind == Verdict::Ok)
    loadRows(db, path, out);
  sqlite3_close_v2(db);
}

int openDb(const std::string& path, sqlite3** db) {
  // No SQLITE_OPEN_URI: the path is only ever a file name.
  int rc = sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (*db) {
    sqlite3_extended_result_codes(*db, 1);
    sqlite3_busy_timeout(*db, 1000);
    // Until the file is known to be sound, closing must not checkpoint the WAL into it.
    sqlite3_db_config(*db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  return rc;
}

bool exists(const std::string& p) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// WAL, durable writes and the table, on a file already known to be sound.
int setUp(sqlite3* db) {
  std::string mode;
  int rc = queryText(db, "PRAGMA journal_mode=WAL", mode);
  if (rc == SQLITE_OK && mode != "wal") rc = SQLITE_CANTOPEN;
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    // One transaction, so a kill here never leaves a half set-up file behind.
    rc = sqlite3_exec(db,
                      "BEGIN IMMEDIATE;"
                      "CREATE TABLE IF NOT EXISTS progress(key TEXT PRIMARY KEY, type INTEGER NOT NULL, "
                      "ival INTEGER, fval REAL, sval TEXT);"
                      "PRAGMA user_version=1;"
                      "COMMIT;",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return rc;
}

}  // namespace

Store::Store(std::string path, Access access) : path_(std::move(path)), access_(access) {
  constexpr int kSpare = 32;
  spareNodes_.reserve(kSpare);
  for (int i = 0; i < kSpare; ++i) {
    std::map<std::string, StoreValue, std::less<>> one;
    one.emplace(std::string(), StoreValue{});
    spareNodes_.push_back(one.extract(one.begin()));
  }
  open();
}

Store::~Store() { closeDb(); }

void Store::closeDb() {
  inTransaction_ = false;  // closing rolls back whatever a batch had begun
  sqlite3_finalize(upsert_);
  upsert_ = nullptr;
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Store::dropToMemory(const char* what, int rc) {
  spdlog::warn("store: {} {} failed ({}); progress is kept in memory only until the game closes", what, path_,
               sqlite3_errstr(rc));
  closeDb();
}

// Another process owns the file: a read-only connection, which never writes or checkpoints.
void Store::openCopy() {
  if (!exists(path_)) return;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 1000);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (examine(db).kind == Verdict::Ok) loadRows(db, path_, values_);
  }
  sqlite3_close_v2(db);
  spdlog::info("store: read {} entries from {} without saving", values_.size(), path_);
}

// Keep the player's bytes: the old file and its WAL go aside under one new name. False (and
// the file left alone) when they cannot be moved.
bool Store::moveAside(const std::string& why) {
  std::string base = path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string target = base;
  for (int n = 1; exists(target) || exists(target + "-wal") || exists(target + "-shm"); ++n)
    target = base + "-" + std::to_string(n);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::string from = path_ + suffix;
    if (*suffix && !exists(from)) continue;
    std::error_code ec;
    std::filesystem::rename(from, target + suffix, ec);
    if (ec) {
      spdlog::warn("store: {} is unreadable ({}) and could not be moved to {} ({}); progress is kept in memory "
                   "only and the file is left alone",
                   path_, why, target + suffix, ec.message());
      return false;
    }
  }
  movedAside_ = target;
  spdlog::warn("store: {} is unreadable ({}); moved it to {} and starting with empty progress", path_, why, target);
  return true;
}

void Store::open() {
  if (path_.empty()) return;
  if (access_ == Access::CopyInMemory) return openCopy();

  int rc = openDb(path_, &db_);
  if (rc != SQLITE_OK) return dropToMemory("opening", rc);

  Verdict v = examine(db_);
  if (v.kind == Verdict::Damaged) {
    closeDb();
    if (!moveAside(v.why)) return;
    rc = openDb(path_, &db_);
    if (rc != SQLITE_OK) return dropToMemory("opening", rc);
    v = examine(db_);
  }
  if (v.kind != Verdict::Ok) {
    dropToMemory("reading", v.rc);
    if (movedAside_.empty() && exists(path_)) {
      loadReadOnly(path_, values_);
      spdlog::info("store: read {} entries from {} without saving", values_.size(), path_);
    }
    return;
  }

  rc = setUp(db_);
  const char* failedStep = "setting up";

  // Load even when set-up failed: a file we cannot write may still be readable.
  if (int lrc = loadRows(db_, path_, values_); lrc != SQLITE_OK && rc == SQLITE_OK) {
    rc = lrc;
    failedStep = "reading";
  }

  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v3(db_,
                            "INSERT INTO progress(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
                            "ON CONFLICT(key) DO UPDATE SET type = excluded.type, ival = excluded.ival, "
                            "fval = excluded.fval, sval = excluded.sval",
                            -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
  if (rc != SQLITE_OK) return dropToMemory(failedStep, rc);

  // The file is sound and ours now: let close fold the WAL back in.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  spdlog::info("store: {} opened with {} entries", path_, values_.size());
}

bool Store::flush() {
  if (!db_ || !upsert_) return false;
  int logFrames = 0, copied = 0;
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copied);
  if (rc != SQLITE_OK) {
    spdlog::warn("store: flushing {} failed: {}", path_, sqlite3_errstr(rc));
    return false;
  }
  return true;
}

void Store::writeThrough(std::string_view key, const StoreValue& v) {
  if (!upsert_) return;
  if (batchDepth_ > 0 && !inTransaction_) {
    if (int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); rc != SQLITE_OK)
      return dropToMemory("saving to", rc);
    inTransaction_ = true;
  }
  sqlite3_stmt* st = upsert_;
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(st, 2, codeOf(v.type));
  switch (v.type) {
    case StoreValue::Type::Int: sqlite3_bind_int(st, 3, v.i); break;
    case StoreValue::Type::Float: sqlite3_bind_double(st, 4, v.f); break;
    case StoreValue::Type::Text:
      sqlite3_bind_text(st, 5, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
      break;
  }
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  // After a failed write (full disk, folder gone) keep going in memory; the file
  // stays at its last committed state rather than a mix of old and new writes.
  if (rc != SQLITE_DONE) dropToMemory("saving to", rc);
}

void Store::put(std::string_view key, StoreValue v) {
  // Refused rather than cut: a cut value would be a wrong value, and a huge one bloats the file
  // and every start after.
  if (key.size() > kMaxKeyBytes || (v.type == StoreValue::Type::Text && v.s.size() > kMaxTextBytes)) {
    spdlog::error("store: not saving '{}': keys take up to {} bytes and texts up to {} bytes (this one {})",
                  key.substr(0, 64), kMaxKeyBytes, kMaxTextBytes, v.type == StoreValue::Type::Text ? v.s.size() : 0);
    return;
  }
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (sameValue(it->second, v)) return;  // per-frame writes of an unchanged value cost nothing
    it->second = std::move(v);
  } else if (!spareNodes_.empty() && key.size() <= std::string().capacity()) {
    // A short key fits the node's own string: no allocation at all.
    auto node = std::move(spareNodes_.back());
    spareNodes_.pop_back();
    node.key().assign(key);
    node.mapped() = std::move(v);
    it = values_.insert(std::move(node)).position;
  } else {
    it = values_.emplace(std::string(key), std::move(v)).first;
  }
  writeThrough(key, it->second);
}

int32_t Store::getInt(std::string_view key, int32_t def) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.type == StoreValue::Type::Int ? it->second.i : def;
}

float Store::getFloat(std::string_view key, float def) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.type == StoreValue::Type::Float ? it->second.f : def;
}

std::string Store::getString(std::string_view key, std::string_view def) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.type == StoreValue::Type::Text ? it->second.s : std::string(def);
}

void Store::setInt(std::string_view key, int32_t v) {
  StoreValue value = valueOf(StoreValue::Type::Int);
  value.i = v;
  put(key, std::move(value));
}

void Store::setFloat(std::string_view key, float v) {
  StoreValue value = valueOf(StoreValue::Type::Float);
  value.f = v;
  put(key, std::move(value));
}

void Store::setString(std::string_view key, std::string_view v) {
  StoreValue value = valueOf(StoreValue::Type::Text);
  value.s = v;
  put(key, std::move(value));
}

Store::Batch::Batch(Store& s) : s_(s) { ++s_.batchDepth_; }

Store::Batch::~Batch() { s_.endBatch(); }

void Store::endBatch() {
  if (--batchDepth_ > 0 || !inTransaction_) return;
  inTransaction_ = false;
  if (int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
    // The file keeps its state from before the action; this run goes on with it in memory.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    dropToMemory("saving to", rc);
  }
}

void Store::setMany(const std::vector<std::pair<std::string, StoreValue>>& values) {
  Batch b(*this);
  for (const auto& [k, v] : values) put(k, v);
}

bool Store::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::optional<StoreValue> Store::get(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void Store::deleteAll() {
  values_.clear();
  if (!db_) return;
  if (int rc = sqlite3_exec(db_, "DELETE FROM progress", nullptr, nullptr, nullptr); rc != SQLITE_OK)
    dropToMemory("clearing", rc);
}

std::vector<std::pair<std::string, StoreValue>> Store::entries() const { return {values_.begin(), values_.end()}; }

const std::string& Store::path() const { return path_; }

bool Store::persistent() const { return upsert_ != nullptr; }

std::string Store::lastMovedAsidePath() const { return movedAside_; }

}  // namespace iw
