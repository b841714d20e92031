#pragma once

namespace iw {
// The whole program behind main(): command line, window or headless run, automation.
int runApp(int argc, char** argv);
}  // namespace iw
