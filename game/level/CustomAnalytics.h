#pragma once
#include <string>

namespace iw {

// Turns the game's events into event names for the analytics service. Every call catches its
// own failures (the service's included), logs them and returns: analytics never stops a step.
class CustomAnalytics {
 public:
  static void logLevelStarted(const std::string& level, const std::string& levelNo);
  static void logLevelFailed(const std::string& level, const std::string& levelNo);
  static void logLevelCompleted(const std::string& level, const std::string& levelNo);
  static void logNotificationOpened(const std::string& level);
};

}  // namespace iw
