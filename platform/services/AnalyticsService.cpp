/*
 * Stamps each event with the UTC time, keeps it in memory and, when a folder was given, appends it
 * to a file. The file is opened anew for each event, so no handle is held between calls.
 */
#include "platform/services/AnalyticsService.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>

namespace iw {

AnalyticsService::AnalyticsService(World&, std::string folder) {
  if (!folder.empty()) path_ = folder + "/" + kFileName;
}

static std::string utcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  // The remainder is the part below one second: 1700000000007 gives 7, printed as "007".
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03dZ", buf, int(ms));
  return out;
}

void AnalyticsService::logEvent(const std::string& name) {
  Event e{utcNow(), name};
  events_.push_back(e);
  if (path_.empty()) return;
  std::ofstream out(path_, std::ios::app | std::ios::binary);
  if (!out) throw std::runtime_error("cannot open " + path_ + ": " + std::strerror(errno));
  // One line per event; dump() escapes whatever the name holds.
  out << Json{{"time", e.time}, {"name", e.name}}.dump() << '\n';
  // Without this, a failed write could surface only in the stream's destructor, which reports
  // nothing.
  out.flush();
  if (!out) throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
}

}  // namespace iw
