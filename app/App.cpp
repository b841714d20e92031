/*
 * Turns the command line into a SessionOptions, builds a GameSession from it and hands back the
 * process exit code. The parser writes straight into the fields of the options object, so a field
 * whose option was not given keeps its default. Settings that follow from other options are worked
 * out after parsing and before the session is constructed, because the session gets the options at
 * that moment. Parsing, start() and run() follow in that order, and a failure in one of the first
 * two ends the run with its own code.
 */
#include "app/App.h"

#include <SDL.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "app/Automation.h"
#include "app/GameSession.h"
#include "platform/core/Log.h"
#include "platform/render/Screen.h"

namespace iw {

int runApp(int argc, char** argv) {
  CLI::App cli{"Ironwake: boat combat on the open sea"};
  SessionOptions o;
  cli.add_flag("--headless", o.headless, "Run without window, GL or audio device");
  // The option handle is kept because the string alone cannot tell a folder given by the user from
  // the default; its count() is asked after parsing.
  CLI::Option* dataDir = cli.add_option("--data-dir", o.dataDir, "Folder for saved progress and every other written file");
  cli.add_flag("--fresh", o.fresh, "Start from an empty saved progress store");
  cli.add_option("--script", o.script, "Automation script (JSON) to run");
  // The handle is kept here too: giving --dt changes how a window run is timed, even when the
  // number equals the default.
  auto* dtOpt = cli.add_option("--dt", o.dt, "Fixed frame time in seconds (headless runs always step a fixed time; "
                                             "a window does when this is given, for repeatable measurements)")
                   ->check(CLI::Range(0.0001, 0.1));
  cli.add_option("--scene", o.scene, "Start in this scene instead of the first one");
  cli.add_option("--track", o.track, "Start the free mode on the track of this share code (SHARE CODE in the ramp editor)");
  cli.add_option("--level", o.level, "Level index to play (stores SelectedLevelIndex)");
  cli.add_option("--vehicle", o.vehicle, "Vehicle index to play (stores SelectedPlayerCarIndex)");
  cli.add_option("--frames", o.frames, "Run this many frames, then quit");
  cli.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame");
  cli.add_option("--seed", o.seed, "Random seed");
  cli.add_option("--width", o.width, "Window width");
  cli.add_option("--height", o.height, "Window height");
  cli.add_flag("--fullscreen", o.fullscreen, "Fullscreen window");
  cli.add_flag("--autopilot", o.autopilot, "The computer drives the player's boat too");
  cli.add_flag("--demo", o.demo, "Play the levels on autopilot, printing what happens");
  cli.add_option("--driver", o.driver,
                 "Who drives the player's boat in --demo and --autopilot: expert (the computer driver), human (a "
                 "model of a person on the keyboard: keys only, 0.25 s reactions, sees only what is on screen or "
                 "on the minimap) or idle (nobody)")
      ->check(CLI::IsMember({"expert", "human", "idle"}));
  cli.add_option("--demo-levels", o.demoLevels, "How many levels the demo plays, from --level on")->check(CLI::Range(1, 10));
  cli.add_option("--demo-retries", o.demoRetries, "Restarts of a failed level before the demo moves on")->check(CLI::Range(0, 100));
  cli.add_flag("--demo-loop", o.demoLoop, "The demo plays its last level again and again (use with --frames)");
  cli.add_flag("--no-frame-limit", o.noFrameLimit, "Render as fast as possible (for measurements)");
  cli.add_option("--fps-limit", o.fpsLimit,
                 "At most this many frames per second; a headless run then keeps real time too")
      ->check(CLI::Range(1, 1000));
  cli.add_option("--quality", o.quality,
                 "Graphics quality: low, medium, high (the settings' choices) or a table index 0..5; "
                 "default: medium where it holds 30 fps, else low");
  cli.add_option("--stats", o.statsFile, "Write run statistics (JSON) to this file");
  cli.add_option("--assets", o.assetDir,
                 "Asset folder (default: $IRONWAKE_ASSETS, then ../share/ironwake beside the executable, then the source tree)");
  cli.add_flag("--debug-draw", o.debugDraw, "Show the ocean projector's corner rays (Ocean.DebugMode)");
  cli.add_option("--debug-lose-context-at", o.loseContextAt,
                 "Destroy the GL context before this frame and make a new one, as a phone may in the background")
      ->check(CLI::NonNegativeNumber);
  // Collected in a local list because the insets go to Screen and not into the options. After
  // parsing it is either empty or holds four values, as expected(4) refuses other lengths.
  std::vector<float> safeArea;
  cli.add_option("--safe-area", safeArea,
                 "Screen insets in pixels that a notch covers: LEFT,TOP,RIGHT,BOTTOM; menus and the HUD keep inside")
      ->delimiter(',')
      ->expected(4)
      ->check(CLI::Range(0.0f, 2000.0f));
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also reports --help by throwing. exit() prints the help or the error text and gives
    // the matching code, zero for help.
    return cli.exit(e);
  }
  o.dataDirGiven = dataDir->count() > 0;
  // Set before the session exists, so that whatever start() lays out can already use the insets.
  // Without the option, Screen is left untouched.
  if (safeArea.size() == 4) Screen::setSafeInsets(safeArea[0], safeArea[1], safeArea[2], safeArea[3]);
  o.fixedDt = dtOpt->count() > 0;
  // A demo needs a driver for the player's boat, so it switches the autopilot on. When a script is
  // given as well, autopilot stays as the command line set it.
  if (o.demo && o.script.empty()) {
    o.autopilot = true;
  }
  GameSession session(o);
  // 3: no window could be opened, so a launcher can fall back to the headless demo.
  if (!session.start()) return session.windowFailed() ? 3 : 2;
  // The session's own result becomes the exit code unchanged.
  return session.run();
}

}  // namespace iw
