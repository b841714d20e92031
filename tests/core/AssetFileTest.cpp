/*
 * Checks that assets::readFile returns exact bytes and reports failures, then scans the engine and
 * game sources for other ways of opening a file. The first two tests work on files in a scratch
 * folder under the current directory; the scan walks the real source tree beside the test folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/core/AssetFile.h"

using namespace iw;
namespace fs = std::filesystem;

namespace {
// An empty name gives the folder itself, which the error test uses as a path that is no file.
fs::path scratch(const char* name) {
  fs::path d = fs::current_path() / "asset-file-test";
  fs::create_directories(d);
  return d / name;
}
}  // namespace

TEST(AssetFile, ReadsTheWholeFileByteForByte) {
  const fs::path p = scratch("bytes.bin");
  std::string bytes;
  // 31 shares no factor with 256, so every run of 256 bytes holds each value once.
  for (int i = 0; i < 70000; ++i) bytes.push_back(char(i * 31 % 256));  // NULs and high bytes, past one chunk
  std::ofstream(p, std::ios::binary) << bytes;
  std::string out, err;
  ASSERT_TRUE(assets::readFile(p.string(), out, &err)) << err;
  EXPECT_EQ(out, bytes);

  // The temporary stream closes at the end of the statement, leaving an empty file: a success, not
  // an error.
  std::ofstream(p, std::ios::binary | std::ios::trunc).flush();
  ASSERT_TRUE(assets::readFile(p.string(), out, &err)) << err;
  EXPECT_TRUE(out.empty());
}

TEST(AssetFile, AMissingFileOrAFolderIsAnErrorNamingThePath) {
  for (const fs::path& p : {scratch("missing.json"), scratch("")}) {
    // Starts filled, to show that a failed read clears it.
    std::string out = "stale", err;
    EXPECT_FALSE(assets::readFile(p.string(), out, &err)) << p;
    EXPECT_TRUE(out.empty());
    EXPECT_NE(err.find(p.string()), std::string::npos) << err;
  }
}

// Phones read assets out of the app package, where only SDL's RWops reach: no engine or game code
// may open a file for reading any other way.
TEST(AssetFile, NoOtherCodeOpensFilesForReading) {
  // The match is on raw text, so a comment that names one of these calls counts as well.
  const std::regex reads(R"(std::ifstream|\bfopen\s*\(|SDL_LoadWAV\s*\(|\bstbi_load\s*\(|AddFontFromFileTTF|SDL_RWFromFile)");
  const fs::path root = fs::path(IW_TEST_DIR).parent_path();
  std::vector<std::string> offenders;
  for (const char* dir : {"platform", "game"})
    for (auto& f : fs::recursive_directory_iterator(root / dir)) {
      const auto ext = f.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      if (f.path().filename() == "AssetFile.cpp") continue;
      std::ifstream in(f.path());
      std::stringstream ss;
      ss << in.rdbuf();
      if (std::regex_search(ss.str(), reads)) offenders.push_back(fs::relative(f.path(), root).string());
    }
  EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
}
