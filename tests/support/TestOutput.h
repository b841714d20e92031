#pragma once
// Where tests leave pictures and other files to look at: a folder in the build tree.
#include <filesystem>
#include <string>

namespace iw::test {

inline std::string outputPath(const std::string& name) {
  const std::filesystem::path dir = IW_TEST_OUTPUT_DIR;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return (dir / name).string();
}

}  // namespace iw::test
