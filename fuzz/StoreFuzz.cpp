// The store's file reading: the input is the saved progress file. Opening it must either read
// it or move it aside, never crash; the store must then take a write.
#include <filesystem>
#include <string>

#include "fuzz/FuzzUtil.h"
#include "platform/store/Store.h"

namespace fs = std::filesystem;

namespace {
std::string g_dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  iw::fuzz::quietLog();
  g_dir = iw::fuzz::makeScratchDir("store");
  // IW_FUZZ_MAKE_SEEDS=DIR: write real saved files made by the store itself as seeds, then quit.
  if (const char* seeds = std::getenv("IW_FUZZ_MAKE_SEEDS")) {
    fs::create_directories(seeds);
    struct Seed {
      const char* name;
      int keys;
    };
    for (Seed s : {Seed{"empty", 0}, Seed{"fresh_game", 4}, Seed{"long_play", 40}}) {
      const std::string p = g_dir + "/seed.db";
      {
        iw::Store st(p);
        for (int i = 0; i < s.keys; ++i) {
          st.setInt("Currency", i * 150);
          st.setInt("UnlockedLevels", i % 10);
          st.setFloat("MusicVolume", float(i % 11) / 10.0f);
          st.setString("GameId", "boat-" + std::to_string(i));
          st.setInt("PlayerBoatShowcase_" + std::to_string(i % 4) + "(Clone)Owned", 1);
        }
      }
      fs::copy_file(p, fs::path(seeds) / s.name, fs::copy_options::overwrite_existing);
      iw::fuzz::clearDir(g_dir);
    }
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  iw::fuzz::clearDir(g_dir);  // also what an earlier run moved aside
  const std::string path = g_dir + "/progress.db";
  iw::fuzz::writeBytes(path, data, size);
  bool savedFine = false;
  {
    iw::Store s(path);
    for (auto& [k, v] : s.entries()) (void)s.get(k);
    s.setInt("Currency", 150);
    s.setString("GameId", "fuzz");
    if (s.getInt("Currency") != 150) __builtin_trap();  // a write must be visible at once
    savedFine = s.persistent();
  }
  // A file the store kept writing to must open again as our own, with the writes in it.
  if (savedFine) {
    iw::Store again(path);
    if (!again.lastMovedAsidePath().empty() || again.getInt("Currency") != 150) __builtin_trap();
  }
  return 0;
}
