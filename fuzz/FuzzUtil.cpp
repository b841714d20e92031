/*
 * Gives the fuzz targets a scratch folder to write their inputs into, a way to empty it between
 * runs, and a switch for the log.
 */
#include "fuzz/FuzzUtil.h"

#include <spdlog/spdlog.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace iw::fuzz {

namespace fs = std::filesystem;

std::string makeScratchDir(const char* tag) {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/iw-fuzz-" + tag + "-XXXXXX";
  // mkdtemp replaces the six X's in place, so tmpl then holds the real folder name.
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  return tmpl;
}

void writeBytes(const std::string& path, const uint8_t* data, size_t size) {
  // Truncating keeps the tail of a longer earlier input out of this one.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void clearDir(const std::string& dir) {
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
}

void quietLog() {
  // IW_FUZZ_LOG=1 keeps the log, for looking into one crashing input.
  if (!std::getenv("IW_FUZZ_LOG")) spdlog::set_level(spdlog::level::off);
}

}  // namespace iw::fuzz
