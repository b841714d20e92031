/*
 * Tests the analytics log and the opening of web pages by the advertising service. Analytics
 * events are written as JSON lines to a file in a scratch folder and read back, including when
 * writing fails. The advertising service runs in Record mode, which keeps the addresses it would
 * open in a list, so the tests can compare that list with the settings file. Services join a world
 * through addSystem and are then found through it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/World.h"
#include "platform/services/AdvertisingService.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/ServicesTypes.h"

namespace fs = std::filesystem;
using namespace iw;
using ::testing::HasSubstr;

namespace {

// The process id keeps parallel runs apart, as in iw_services_sink_42 for process 42. Leftovers
// are removed first because the log is appended to, and old lines would upset the counts.
fs::path scratch(const std::string& what) {
  const fs::path d = fs::temp_directory_path() / ("iw_services_" + what + "_" + std::to_string(getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Parses each line by itself, so an event that spilled over a line break would not read back as
// one entry.
std::vector<Json> readLines(const fs::path& file) {
  std::vector<Json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
  return out;
}

}  // namespace

TEST(AnalyticsService, AppendsOneJsonLinePerEventToTheDataFolder) {
  const fs::path dir = scratch("sink");
  World w;
  {
    // The block ends the first session before the second service opens the same file.
    AnalyticsService a(w, dir.string());
    w.addSystem(a, SystemPhase::Services);
    // The service is found by the interface it implements, so callers need not know the concrete
    // class.
    EXPECT_EQ(w.system<AnalyticsSink>(), &a);
    a.logEvent("level_started_MainMenu_0");
    // The quotes and the line break must be escaped in the file: the event has to stay on one line
    // and come back unchanged.
    a.logEvent("odd \"name\"\nwith a line break");
  }
  {
    AnalyticsService again(w, dir.string());
    w.addSystem(again, SystemPhase::Services);
    again.logEvent("level_completed_Success_0");  // a later session appends
  }
  const auto lines = readLines(dir / AnalyticsService::kFileName);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["name"], "level_started_MainMenu_0");
  EXPECT_EQ(lines[1]["name"], "odd \"name\"\nwith a line break");
  EXPECT_EQ(lines[2]["name"], "level_completed_Success_0");
  const std::string t = lines[0]["time"];
  // Only the shape can be checked, since the value is the current time: 24 characters with
  // milliseconds, ending in Z.
  EXPECT_EQ(t.size(), std::string("2024-06-11T10:00:00.000Z").size());
  EXPECT_EQ(t.back(), 'Z');
  fs::remove_all(dir);
}

TEST(AnalyticsService, AnUnwritableOrFullFileIsAFailureTheCallerSees) {
  World w;
  const fs::path dir = scratch("fail");
  // A full disk: /dev/full refuses every write.
  fs::create_symlink("/dev/full", dir / AnalyticsService::kFileName);
  // Two ways to fail: in the first folder the file cannot be opened because the path does not
  // exist; in the second it opens, but the write is refused. With buffered output such an error
  // may show only on flushing.
  const std::vector<std::string> folders = {(dir / "no" / "such" / "folder").string(), dir.string()};
  for (const auto& folder : folders) {
    SCOPED_TRACE(folder);
    AnalyticsService a(w, folder);
    w.addSystem(a, SystemPhase::Services);
    try {
      a.logEvent("Open_Click");
      FAIL() << "a failed write is not reported as success";
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), HasSubstr(AnalyticsService::kFileName));
    }
    // Each pass makes a new service, so exactly one event is expected although logEvent threw.
    ASSERT_EQ(a.events().size(), 1u) << "the event is still kept for this session";
    EXPECT_EQ(a.events()[0].name, "Open_Click");
  }
  fs::remove_all(dir);
}

TEST(AdvertisingService, OnlyPlainWebAddressesAreOpened) {
  struct Case {
    const char* url;
    bool ok;
  };
  // The scheme must be http or https in either case, followed by a host whose dot-separated labels
  // are not empty. A port, if its colon is there, needs digits only. The address with an @ is
  // refused because its real host is the part after the sign, elsewhere.example, not the one it
  // seems to show. Spaces, quotes and line breaks are refused anywhere.
  const Case cases[] = {
      {"https://ironwake.example/more-games", true},
      {"http://ironwake.example/rate", true},
      {"HTTPS://Ironwake.Example:8443/a/b?c=d#e", true},
      {"https://ironwake.example", true},
      {"", false},
      {"ironwake.example/more", false},
      {"ftp://ironwake.example/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:someone@ironwake.example", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"https://", false},
      {"https:///path", false},
      {"https://.example/", false},
      {"https://store.example@elsewhere.example/", false},
      {"https://ironwake.example/a b", false},
      {"https://ironwake.example/\"onclick", false},
      {"https://ironwake.example/\n", false},
      {"https://ironwake.example:/x", false},
      {"https://ironwake.example:80a/x", false},
      {"https://iron_wake.example/", false},
      {"https://ironwake..example/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(AdvertisingService::validPageUrl(c.url), c.ok) << c.url;
}

TEST(AdvertisingService, OpensTheConfiguredPagesAndRefusesBadSettings) {
  registerServicesTypes();
  const fs::path dir = scratch("ads");
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data/Services.json") << R"({"moreAppsUrl": "https://apps.ironwake.example/", "rateUsUrl": "file:///etc/passwd"})";
  World w(dir.string());
  // The static calls look the service up in the world, so before addSystem they can only return
  // false.
  EXPECT_FALSE(AdvertisingService::openMoreApps(w)) << "no service installed";
  AdvertisingService ads(w, AdvertisingService::Mode::Record);
  w.addSystem(ads, SystemPhase::Services);
  EXPECT_TRUE(AdvertisingService::openMoreApps(w));
  EXPECT_FALSE(AdvertisingService::openRateUs(w)) << "a configured address that is no web page is not opened";
  // The refused address must not reach the list either, so one entry remains after two calls.
  EXPECT_EQ(ads.recorded(), std::vector<std::string>{"https://apps.ironwake.example/"});

  // No settings file: nothing opened, nothing thrown.
  const fs::path empty = scratch("ads_empty");
  // This folder has no data/Services.json, so the service has no address to open.
  World bare(empty.string());
  AdvertisingService none(bare, AdvertisingService::Mode::Record);
  bare.addSystem(none, SystemPhase::Services);
  EXPECT_FALSE(none.moreApps());
  EXPECT_TRUE(none.recorded().empty());
  fs::remove_all(dir);
  fs::remove_all(empty);
}

TEST(AdvertisingService, TheShippedSettingsAreValid) {
  registerServicesTypes();
  World w;
  AdvertisingService ads(w, AdvertisingService::Mode::Record);
  w.addSystem(ads, SystemPhase::Services);
  EXPECT_TRUE(ads.moreApps());
  EXPECT_TRUE(ads.rateUs());
  // Both addresses have passed the same check as in the table above, or they would not have been
  // recorded.
  EXPECT_EQ(ads.recorded().size(), 2u);
}
