#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace iw {

struct StoreValue {
  enum class Type { Int, Float, Text } type;
  int32_t i = 0;
  float f = 0;
  std::string s;
};

// Saved progress: a key-value map kept in memory for per-frame reads and written
// through to an SQLite file on every write.
class Store {
 public:
  // Larger writes are refused with an error; nothing the game saves comes near.
  static constexpr size_t kMaxKeyBytes = 1024;
  static constexpr size_t kMaxTextBytes = 1 << 20;

  enum class Access {
    ReadWrite,     // opens or creates the file and saves every write into it
    CopyInMemory,  // reads what the file holds now, then never touches it again
  };
  // Opens or creates the store file. path empty = memory only (tests). Never throws.
  explicit Store(std::string path = {}, Access access = Access::ReadWrite);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  int32_t getInt(std::string_view key, int32_t def = 0) const;
  float getFloat(std::string_view key, float def = 0.0f) const;
  std::string getString(std::string_view key, std::string_view def = {}) const;
  void setInt(std::string_view key, int32_t v);
  void setFloat(std::string_view key, float v);
  void setString(std::string_view key, std::string_view v);
  bool hasKey(std::string_view key) const;
  std::optional<StoreValue> get(std::string_view key) const;
  void deleteAll();  // only for test automation ("clear_store")
  // Folds the write-ahead log back into the file, so the file alone holds every write (when
  // the app goes to the background, where the system may end it without notice). True when
  // the file is up to date, false when running memory-only or the checkpoint failed.
  bool flush();
  std::vector<std::pair<std::string, StoreValue>> entries() const;  // sorted by key
  const std::string& path() const;
  bool persistent() const;  // false when running memory-only (e.g. the folder was not writable)
  std::string lastMovedAsidePath() const;  // where a corrupt file was moved, empty if none

  // One player action that changes several keys (a purchase, a won level): while a Batch
  // lives, writes show to readers at once but reach the file together, in one transaction,
  // when the outermost Batch ends. A kill in between keeps all of them or none.
  class Batch {
   public:
    explicit Batch(Store& s);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Store& s_;
  };
  Batch batch() { return Batch(*this); }
  // Writes every entry as one action (see Batch).
  void setMany(const std::vector<std::pair<std::string, StoreValue>>& values);

 private:
  void open();
  void openCopy();
  bool moveAside(const std::string& why);
  void put(std::string_view key, StoreValue v);
  void writeThrough(std::string_view key, const StoreValue& v);
  void dropToMemory(const char* what, int rc);
  void closeDb();
  void endBatch();

  std::string path_;
  Access access_;
  std::string movedAside_;
  std::map<std::string, StoreValue, std::less<>> values_;
  // Nodes for keys first written in play (a first kill's pay on a fresh save), made up front.
  std::vector<std::map<std::string, StoreValue, std::less<>>::node_type> spareNodes_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  int batchDepth_ = 0;
  bool inTransaction_ = false;  // a batch has begun its transaction with its first write
};

}  // namespace iw
