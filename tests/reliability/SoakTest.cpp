// The short form of the soak (tools/soak.py): a few levels in one game run with pauses,
// restarts, next-level, retry and home presses; no error, no sanitizer report, no leak.
// `make soak` runs the long form.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/reliability/Harness.h"

using namespace iw::reliability;

TEST(Soak, ShortRunOfLevelsEndsCleanly) {
  const char* levels = std::getenv("IW_SOAK_LEVELS");
  ScratchDir dir("soak");
  const fs::path log = dir / "soak.log";
  const std::string cmd = "python3 '" + (fs::path(IW_TEST_DIR).parent_path() / "tools" / "soak.py").string() +
                          "' --game '" + gameExecutable().string() + "' --levels " + (levels ? levels : "12") +
                          " --seed 7 > '" + log.string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  const std::string out = readFile(log);
  std::cout << out;
  EXPECT_EQ(rc, 0) << out;
}
