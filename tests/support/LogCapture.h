/*
 * Attaches a sink to spdlog's default logger on construction and detaches it on destruction; in
 * between, tests read or search the stored messages.
 */
#pragma once
// Captures the engine log for the lifetime of the object, for tests that check what was said.
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace iw::test {

class LogSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::string> lines;

 protected:
  // The payload is the bare message text, without the level or time a pattern would add.
  void sink_it_(const spdlog::details::log_msg& m) override { lines.emplace_back(m.payload.data(), m.payload.size()); }
  void flush_() override {}
};

struct LogCapture {
  std::shared_ptr<LogSink> sink = std::make_shared<LogSink>();
  // The destructor looks the sink up through default_logger() again, so the default logger must
  // not be swapped meanwhile.
  LogCapture() { spdlog::default_logger()->sinks().push_back(sink); }
  ~LogCapture() {
    auto& s = spdlog::default_logger()->sinks();
    s.erase(std::remove(s.begin(), s.end(), sink), s.end());
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<std::string>& lines() const { return sink->lines; }
  bool has(const std::string& part) const {
    for (auto& l : sink->lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

}  // namespace iw::test
