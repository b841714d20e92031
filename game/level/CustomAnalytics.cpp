/*
 * Builds event names and sends them to the analytics sink of the current world. Each public call
 * runs its steps inside guarded(), so a throw from send() skips the steps after it and ends as a
 * warning in the log.
 */
#include "game/level/CustomAnalytics.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/AnalyticsService.h"

namespace iw {

namespace {

// Looks the sink up on each call and keeps no pointer to it, so a change of world needs no care
// here. A missing world and a missing sink both throw, which makes send() fit for use only inside
// guarded().
void send(const std::string& eventName) {
  World* w = World::currentOrNull();
  AnalyticsSink* sink = w ? w->system<AnalyticsSink>() : nullptr;
  if (!sink) throw std::runtime_error("no analytics service installed");
  sink->logEvent(eventName);
}

std::string underscored(std::string s) {
  std::replace(s.begin(), s.end(), ' ', '_');
  return s;
}

template <class F>
void guarded(F&& steps) {
  try {
    steps();
  } catch (const std::exception& e) {
    log::warn("Analytics: Error in Analytics: {}", e.what());
  } catch (...) {
    // Also catches thrown values that don't derive from std::exception.
    log::warn("Analytics: Error in Analytics: unknown failure");
  }
}

}  // namespace

void CustomAnalytics::logLevelStarted(const std::string& level, const std::string& levelNo) {
  guarded([&] {
    log::info("level  {}", level);
    send("level_started_" + level + "_" + levelNo);
    log::info("Analytics: level_started{}_{}", level, levelNo);
    log::info("Analytics: logLevelStarted:{}:{}", level, levelNo);
  });
}

void CustomAnalytics::logLevelFailed(const std::string& level, const std::string& levelNo) {
  guarded([&] {
    const std::string name = "level_failed_" + underscored(level) + "_" + levelNo;
    send(name);
    // Runs after send(), so this log line means that the sink's call returned without throwing.
    log::info("Analytics: {}", name);
  });
}

void CustomAnalytics::logLevelCompleted(const std::string& level, const std::string& levelNo) {
  guarded([&] {
    // "Success" and "3" give level_completed_Success_3; spaces in `level` become underscores.
    const std::string name = "level_completed_" + underscored(level) + "_" + levelNo;
    send(name);
    log::info("Analytics: {}", name);
  });
}

void CustomAnalytics::logNotificationOpened(const std::string& level) {
  guarded([&] {
    log::info("level  {}", level);
    const std::string name = "Open_" + level;
    send(name);
    log::info("Analytics: {}", name);
  });
}

}  // namespace iw
