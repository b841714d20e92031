#pragma once
#include <string>
#include <vector>

#include "platform/core/World.h"

namespace iw {

// What the game needs of analytics: log an event by name. Implementations may throw; the
// game's wrapper catches everything.
class AnalyticsSink : public WorldSystem {
 public:
  SystemPhase phase() const override { return SystemPhase::Services; }
  virtual void logEvent(const std::string& name) = 0;
};

// The local sink: every event becomes one JSON line {"time", "name"} appended to
// analytics.jsonl in the data folder, so a developer can read what a session reported.
// Nothing leaves the machine.
class AnalyticsService : public AnalyticsSink {
 public:
  struct Event {
    std::string time;  // UTC, ISO 8601
    std::string name;
  };
  // An empty folder keeps events in memory only.
  AnalyticsService(World& world, std::string folder);

  // Throws std::runtime_error when the file cannot be opened or written (the event is still
  // kept in memory).
  void logEvent(const std::string& name) override;

  const std::vector<Event>& events() const { return events_; }
  const std::string& filePath() const { return path_; }

  static constexpr const char* kFileName = "analytics.jsonl";

 private:
  std::string path_;
  std::vector<Event> events_;
};

}  // namespace iw
