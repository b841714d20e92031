// The run's reaction to the window losing focus or the app going to the background: sound
// stops and saved progress is folded into its file, in the menus as in a level.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameSession.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"

namespace iw {
namespace {

TEST(Lifecycle, FocusLossPausesSoundAndFlushesTheStore) {
  // Relative to the test's working folder, the build tree.
  const std::string dir = "lifecycle-test-data";
  SessionOptions o;
  o.headless = true;
  o.dataDir = dir;
  o.fresh = true;
  o.scene = "MainMenu";
  {
    GameSession session(o);
    ASSERT_TRUE(session.start());
    session.frame(1.0f / 60.0f);
    session.store().setInt("Currency", 4321);
    const std::string wal = session.store().path() + "-wal";
    ASSERT_GT(std::filesystem::file_size(wal), 0u);
    Input::injectFocus(false);
    session.frame(1.0f / 60.0f);
    EXPECT_EQ(std::filesystem::file_size(wal), 0u);
    EXPECT_TRUE(AudioSystem::of(session.world())->paused());
    Input::injectFocus(true);
    session.frame(1.0f / 60.0f);
    EXPECT_FALSE(AudioSystem::of(session.world())->paused());
  }
  Input::reset();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace iw
