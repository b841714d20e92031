// The free ride and the ramp editor with keys and a pad only: pad Start opens the ride's menu,
// and the d-pad reaches every button of the menu, the saved-track list and the editor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <deque>
#include <functional>
#include <map>
#include <set>

#include "app/GameSession.h"
#include "game/freemode/FirstTrack.h"
#include "game/freemode/FreeModeTrack.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace iw {
namespace {

struct FreeModeFocus : ::testing::Test {
  std::string dir = (std::filesystem::temp_directory_path() / ("iw-focus-" + std::to_string(getpid()))).string();
  std::unique_ptr<GameSession> session;
  void open(const std::string& scene) {
    SessionOptions o;
    o.headless = true;
    o.dataDir = dir;
    o.fresh = true;
    o.scene = scene;
    session = std::make_unique<GameSession>(o);
    ASSERT_TRUE(session->start());
    frames(3);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) session->frame(1.0f / 60.0f);
  }
  void tap(GamepadButton b) {
    Input::injectGamepadButton(b, true);
    frames(1);
    Input::injectGamepadButton(b, false);
    frames(1);
  }
  void TearDown() override {
    session.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  World& world() { return session->world(); }
  ui::Selectable* focused() { return ui::UiSystem::active() ? ui::UiSystem::active()->focusedWidget() : nullptr; }

  std::string focusName() {
    ui::Selectable* f = focused();
    return f ? f->entity().name : std::string();
  }
  // Every widget the d-pad reaches from where the focus starts, breadth first; each path is
  // played again from a fresh start of the screen (`restart`).
  std::set<std::string> reachable(const std::function<void()>& restart) {
    const GamepadButton dirs[] = {GamepadButton::DpadDown, GamepadButton::DpadRight, GamepadButton::DpadUp,
                                  GamepadButton::DpadLeft};
    auto from = [&](const std::vector<int>& path) {
      restart();
      if (!ui::UiSystem::active()->focusShown()) tap(GamepadButton::DpadDown);  // only shows the highlight
      for (int d : path) tap(dirs[d]);
      return focusName();
    };
    std::map<std::string, std::vector<int>> paths;
    std::deque<std::string> todo;
    const std::string first = from({});
    paths[first] = {};
    todo.push_back(first);
    while (!todo.empty()) {
      const std::vector<int> path = paths[todo.front()];
      todo.pop_front();
      for (int d = 0; d < 4; ++d) {
        std::vector<int> next = path;
        next.push_back(d);
        const std::string at = from(next);
        if (!at.empty() && !paths.count(at)) {
          paths[at] = next;
          todo.push_back(at);
        }
      }
    }
    std::set<std::string> out;
    for (auto& [name, path] : paths) out.insert(name);
    return out;
  }
  // The buttons under `root` a finger could press now, by name.
  std::set<std::string> pressable(const char* root) {
    std::vector<ui::Button*> bs;
    world().find(root)->getComponentsInChildren(bs, false);
    std::set<std::string> out;
    for (ui::Button* b : bs)
      if (b->isInteractable()) out.insert(b->entity().name);
    return out;
  }
  // A path from the start of the screen to the widget `name` (the d-pad walks the columns).
  void reach(const std::string& name) {
    for (int i = 0; i < 12 && focusName() != name; ++i) tap(GamepadButton::DpadDown);
    for (int i = 0; i < 12 && focusName() != name; ++i) tap(GamepadButton::DpadUp);
  }
};

TEST_F(FreeModeFocus, PadStartOpensTheRideMenuWhoseButtonsThePadReaches) {
  open("FreeModeScene");
  ASSERT_FALSE(world().find("Canvas/MenuPanel")->activeSelf());
  tap(GamepadButton::Start);
  ASSERT_TRUE(world().find("Canvas/MenuPanel")->activeSelf());
  EXPECT_EQ(world().time().timeScale, 0.0f) << "the ride waits";
  EXPECT_FALSE(world().find("Canvas/HudButtons")->activeSelf()) << "the ride's own keys stay behind the menu";
  const auto want = pressable("Canvas/MenuPanel");
  EXPECT_EQ(want.size(), 4u);
  // Pad B resumes.
  tap(GamepadButton::B);
  EXPECT_FALSE(world().find("Canvas/MenuPanel")->activeSelf());
  EXPECT_TRUE(world().find("Canvas/HudButtons")->activeSelf());
  EXPECT_EQ(world().time().timeScale, 1.0f);
  EXPECT_EQ(reachable([&] {
              open("FreeModeScene");
              tap(GamepadButton::Start);
            }),
            want);
}

TEST_F(FreeModeFocus, TheSavedTrackListIsWalkedAndClosedWithThePad) {
  auto openList = [&] {
    open("FreeModeScene");
    tap(GamepadButton::Start);
    tap(GamepadButton::DpadDown);
    reach("Tracks");  // MY TRACKS in the menu, pressed with A
    ASSERT_EQ(focusName(), "Tracks");
    tap(GamepadButton::A);
  };
  openList();
  ASSERT_TRUE(world().find("Canvas/TracksPanel")->activeSelf());
  EXPECT_FALSE(world().find("Canvas/MenuPanel")->activeSelf());
  EXPECT_EQ(world().time().timeScale, 0.0f);
  const auto want = pressable("Canvas/TracksPanel");
  EXPECT_EQ(want.size(), 2u) << "nothing saved: the ride's own track and CLOSE";
  tap(GamepadButton::B);
  EXPECT_FALSE(world().find("Canvas/TracksPanel")->activeSelf());
  EXPECT_TRUE(world().find("Canvas/HudButtons")->activeSelf());
  EXPECT_EQ(world().time().timeScale, 1.0f);
  EXPECT_EQ(reachable(openList), want);
}

TEST_F(FreeModeFocus, EveryRampEditorButtonIsReachedWithTheKeysAndThePad) {
  auto openEditor = [&] {
    open("RampEditor");
    // Tilted up once, so both tilt buttons are shown.
    Input::injectKey("PageUp", true);
    frames(1);
    Input::injectKey("PageUp", false);
    frames(1);
  };
  openEditor();
  const auto want = pressable("Canvas");
  EXPECT_EQ(want.size(), 11u);
  EXPECT_EQ(reachable(openEditor), want);
  // Return presses what the keys reached, not DONE.
  openEditor();
  for (const char* k : {"Up", "Down"}) {
    Input::injectKey(k, true);
    frames(1);
    Input::injectKey(k, false);
    frames(1);
  }
  ASSERT_EQ(focusName(), "Attach");
  Input::injectKey("Return", true);
  frames(1);
  Input::injectKey("Return", false);
  frames(1);
  EXPECT_EQ(world().activeScene().name, "RampEditor");
  EXPECT_EQ(world().find("Track")->getComponent<FirstTrack>()->TracksLenth, 2);
}

}  // namespace
}  // namespace iw
