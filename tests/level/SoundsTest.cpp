/*
 * Checks the sound service, from how it is found or cloned to what it plays, and the analytics
 * helper that turns game events into names and log lines. The sound tests share one temporary
 * asset folder and step a world with silent audio output, so playback times can be compared with
 * the frames run; one test mixes into memory and measures loudness. Both SoundsManager::Instance()
 * and CustomAnalytics are static and work on the world created last, so a test that needs other
 * conditions builds its own World. The analytics tests put a recording or failing sink in that
 * world and compare exact events and log lines.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>

#include "game/GameTypes.h"
#include "game/level/CustomAnalytics.h"
#include "game/level/SoundsManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "tests/support/LogCapture.h"
#include "platform/services/AnalyticsService.h"
#include "platform/store/Store.h"

namespace fs = std::filesystem;
using namespace iw;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

namespace {

using test::LogCapture;

// ------------------------------------------------------------------ sound service

// Starts the sound service while its scene is still being built, as the main menu does.
class MenuStarter : public Component {
 public:
  void awake() override { SoundsManager::Instance()->Init(); }
};

// A small asset folder: the game's real SoundsManager template and sounds, and test scenes.
class SoundsTest : public ::testing::Test {
 protected:
  static fs::path assets() {
    // The folder is built on the first call and the path is reused afterwards, so it has to last
    // for the whole suite. That is why it is removed in TearDownTestSuite and not after each test.
    static const fs::path dir = [] {
      const fs::path d = fs::temp_directory_path() / ("iw_sounds_" + std::to_string(getpid()));
      fs::remove_all(d);
      fs::create_directories(d / "scenes");
      fs::create_directories(d / "templates");
      // A link saves copying the sounds, and removing the folder later deletes the link without
      // following it.
      fs::create_directory_symlink(fs::path(IW_ASSET_DIR) / "audio", d / "audio");
      fs::copy_file(fs::path(IW_ASSET_DIR) / "templates/SoundsManager.json", d / "templates/SoundsManager.json");
      // The menu starts the music before the scene's own service has woken up.
      std::ofstream(d / "scenes/StartsMusic.json") << R"({"entities": [{"name": "Menu", "components": [{"type": "TestMenuStarter"}]},
        {"name": "Sounds", "components": [{"type": "SoundsManager", "SourceAudio_sounds": "fx", "SourceAudio_music": "bgm",
          "MainMenuBGs": ["music_menu_1"]}],
         "children": [{"id": "bgm", "name": "Music", "components": [{"type": "AudioSource", "loop": true}]},
                      {"id": "fx", "name": "Effects", "components": [{"type": "AudioSource"}]}]}]})";
      // These scenes hold no sound service, so a lookup there has to clone the template or return
      // one that was kept from an earlier scene.
      for (const char* n : {"MainMenu", "GamePlay", "Empty"})
        std::ofstream(d / "scenes" / (std::string(n) + ".json")) << R"({"entities": [{"name": "Stage"}]})";
      // A scene that carries its own service, as an edited main menu would.
      std::ofstream(d / "scenes/WithService.json") << R"({"entities": [{
        "name": "Sounds", "components": [{"type": "SoundsManager", "SourceAudio_sounds": "fx", "SourceAudio_music": "bgm",
          "ButtonClip": "click", "MainMenuBGs": ["music_menu_1"]}],
        "children": [
          {"id": "bgm", "name": "Music", "components": [{"type": "AudioSource", "loop": true}]},
          {"id": "fx", "name": "Effects", "components": [{"type": "AudioSource"}]}]}]})";
      return d;
    }();
    return dir;
  }
  static void TearDownTestSuite() { fs::remove_all(assets()); }
  void SetUp() override {
    registerAllTypes();
    world.addSystem(audio, SystemPhase::Audio);
    // SetUp runs for each test, but the test component should be registered once per process.
    static bool once = [] {
      TypeBuilder<MenuStarter>::component("TestMenuStarter");
      return true;
    }();
    (void)once;
    // A fixed seed makes the random choice of tracks the same in each run.
    Random::seed(7);
    world.setStore(&store);
  }
  // At the default step, 20 frames make one second of playback.
  void frames(int n, float dt = 0.05f) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  static bool in(const AudioClipPtr& c, const std::vector<AudioClipPtr>& list) {
    return c && std::find(list.begin(), list.end(), c) != list.end();
  }
  // The world uses the store and the audio system uses the world, so they are declared in that
  // order and destroyed in reverse.
  Store store;
  World world{assets().string()};
  AudioSystem audio{world, AudioSystem::Options{AudioOutput::Silent}};
};

}  // namespace

TEST_F(SoundsTest, AccessorClonesTheTemplateOnceAndCachesIt) {
  world.loadSceneNow("MainMenu");
  SoundsManager* s = SoundsManager::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->entity().name, "SoundsManager(Clone)");
  EXPECT_EQ(s->entity().scene(), &world.persistentScene()) << "kept across loads from the start";
  ASSERT_TRUE(s->SourceAudio_music && s->SourceAudio_sounds);
  // Two separate sources, so an effect cannot cut off the music.
  EXPECT_NE(s->SourceAudio_music.get(), s->SourceAudio_sounds.get());
  ASSERT_NE(s->ButtonClip, nullptr);
  EXPECT_EQ(s->ButtonClip->name, "click");
  EXPECT_EQ(s->NITRO->name, "nitro");
  EXPECT_EQ(s->MainMenuBGs.size(), 2u);
  EXPECT_EQ(s->InGameBGs.size(), 2u);
  EXPECT_EQ(SoundsManager::Instance(), s);
  frames(2);
  EXPECT_EQ(SoundsManager::Instance(), s);
  EXPECT_EQ(world.findComponents<SoundsManager>().size(), 1u);
}

TEST_F(SoundsTest, AccessorFindsTheServiceOfTheLoadedScene) {
  world.loadSceneNow("WithService");
  SoundsManager* s = SoundsManager::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->entity().name, "Sounds") << "the scene's own service, not a clone";
  EXPECT_EQ(world.findComponents<SoundsManager>().size(), 1u);
  // Unlike a clone, a service that belongs to a scene moves to the persistent scene on its first
  // step, so one frame has to run before the check.
  frames(1);
  EXPECT_EQ(s->entity().scene(), &world.persistentScene()) << "marked to survive loads when it starts";
}

TEST_F(SoundsTest, OneServiceKeepsTheMusicPlayingAcrossTwoSceneLoads) {
  world.loadSceneNow("MainMenu");
  SoundsManager* s = SoundsManager::Instance();
  s->Init();
  AudioSource* music = s->SourceAudio_music.get();
  ASSERT_TRUE(music->isPlaying());
  EXPECT_TRUE(in(music->playingClip(), s->MainMenuBGs));
  const AudioClipPtr track = music->playingClip();
  const int plays = music->playCount();
  frames(10);
  // loadScene queues the load for the coming frames, unlike loadSceneNow above, so the service is
  // tested under a change of scene in mid-play.
  world.loadScene("GamePlay");
  frames(10);
  EXPECT_EQ(world.activeScene().name, "GamePlay");
  world.loadScene("Empty");
  frames(10);
  EXPECT_EQ(world.activeScene().name, "Empty");
  EXPECT_EQ(SoundsManager::Instance(), s);
  EXPECT_EQ(world.findComponents<SoundsManager>().size(), 1u);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(music->playingClip(), track) << "a level plays on whatever track was last started";
  EXPECT_EQ(music->playCount(), plays) << "never restarted by the loads";
  // Three runs of 10 frames at 0.05 s make 1.5 s without a gap, so neither load paused or rewound
  // the track.
  EXPECT_NEAR(music->time(), 30 * 0.05f, 1e-3f);

  // Back to a main menu that carries its own copy: the running service stays the only one.
  world.loadScene("WithService");
  // The scene's own copy has to notice the running service and remove itself within these frames.
  frames(2);
  EXPECT_EQ(SoundsManager::Instance(), s);
  EXPECT_EQ(world.findComponents<SoundsManager>(true).size(), 1u);
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(SoundsTest, MusicStartedWhileTheMenuIsBuiltPlays) {
  world.loadSceneNow("StartsMusic");
  SoundsManager* s = SoundsManager::Instance();
  // The menu entity comes first in the scene file, so the lookup runs before the service has
  // woken; it must still find that one and not clone another.
  EXPECT_EQ(s->entity().name, "Sounds");
  AudioSource* music = s->SourceAudio_music.get();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(in(music->playingClip(), s->MainMenuBGs));
  frames(4);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->time(), 0.2f, 1e-3f) << "the track runs, not just marked as playing";
}

TEST_F(SoundsTest, InitAppliesTheStoredVolumesAndStartsAMenuTrack) {
  world.loadSceneNow("MainMenu");
  SoundsManager* s = SoundsManager::Instance();
  s->Init();
  EXPECT_FLOAT_EQ(s->SourceAudio_sounds->volume, 1.0f) << "fresh store: full volume";
  EXPECT_FLOAT_EQ(s->SourceAudio_music->volume, 1.0f);
  store.setFloat("SoundsVolume", 0.3f);
  store.setFloat("MusicVolume", 0.6f);
  // Init reads the store again on each call, so changed settings apply without a new service.
  s->Init();
  EXPECT_FLOAT_EQ(s->SourceAudio_sounds->volume, 0.3f);
  EXPECT_FLOAT_EQ(s->SourceAudio_music->volume, 0.6f);
  frames(1);
  EXPECT_FLOAT_EQ(s->SourceAudio_music->effectiveGain(), 0.6f);
  // The settings menu in between.
  s->SoundsVolume(0.8f);
  // The setters reach the sources at once, with no frame in between.
  s->MusicVolume(0.1f);
  EXPECT_FLOAT_EQ(s->SourceAudio_sounds->volume, 0.8f);
  EXPECT_FLOAT_EQ(s->SourceAudio_music->volume, 0.1f);
}

TEST_F(SoundsTest, EmptyPlaylistsLeaveTheMusicAlone) {
  world.loadSceneNow("MainMenu");
  SoundsManager* s = SoundsManager::Instance();
  s->ToGamePlay();
  AudioSource* music = s->SourceAudio_music.get();
  const AudioClipPtr track = music->playingClip();
  ASSERT_TRUE(in(track, s->InGameBGs));
  frames(4);
  // Taken once the level track is running; any later start, even of the same track, would raise
  // it.
  const int plays = music->playCount();
  s->MainMenuBGs.clear();
  s->InGameBGs.clear();
  store.setFloat("MusicVolume", 0.5f);
  s->Init();
  EXPECT_FLOAT_EQ(music->volume, 0.5f) << "the volumes are still set";
  s->ToMainMenu();
  s->ToGamePlay();
  EXPECT_EQ(music->playCount(), plays);
  EXPECT_EQ(music->playingClip(), track);
  EXPECT_TRUE(music->isPlaying());
  // No frame has run since the 4 above (4 x 0.05 = 0.2 s), so a restart would show up here as 0.
  EXPECT_NEAR(music->time(), 0.2f, 1e-3f);
}

TEST_F(SoundsTest, TrackChangesPickFromTheirOwnList) {
  world.loadSceneNow("MainMenu");
  SoundsManager* s = SoundsManager::Instance();
  std::set<AudioClip*> menu, level;
  // With two tracks and even picks, 16 rounds miss one of them in about 1 case in 32768 per list,
  // and the fixed seed rules out a result that varies between runs.
  for (int i = 0; i < 16; ++i) {
    s->ToMainMenu();
    ASSERT_TRUE(in(s->SourceAudio_music->playingClip(), s->MainMenuBGs));
    EXPECT_EQ(s->SourceAudio_music->time(), 0.0f) << "from the start";
    menu.insert(s->SourceAudio_music->playingClip().get());
    s->ToGamePlay();
    ASSERT_TRUE(in(s->SourceAudio_music->playingClip(), s->InGameBGs));
    level.insert(s->SourceAudio_music->playingClip().get());
  }
  EXPECT_EQ(menu.size(), 2u) << "every track gets its turn";
  EXPECT_EQ(level.size(), 2u);
}

TEST_F(SoundsTest, EffectsShareOneSourceAndAQuickSecondClickRestartsIt) {
  world.loadSceneNow("MainMenu");
  SoundsManager* s = SoundsManager::Instance();
  AudioSource* fx = s->SourceAudio_sounds.get();
  s->PlayButtonSound();
  // A short frame, so that the click is still sounding when the second one arrives.
  frames(1, 0.02f);
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_NEAR(fx->time(), 0.02f, 1e-4f);
  const int plays = fx->playCount();
  s->PlayButtonSound();
  EXPECT_EQ(fx->playCount(), plays + 1);
  EXPECT_EQ(fx->time(), 0.0f) << "the second click starts the effect again";
  EXPECT_EQ(fx->playingClip(), s->ButtonClip);

  // Nitro cuts off the click; stopping it stops only the nitro.
  s->PlayNitroSound();
  EXPECT_EQ(fx->playingClip(), s->NITRO);
  s->StopNitroSound();
  EXPECT_FALSE(fx->isPlaying());
  s->PlayButtonSound();
  // The stop looks at which clip is playing: with the click on the shared source it must do
  // nothing.
  s->StopNitroSound();
  EXPECT_TRUE(fx->isPlaying()) << "another effect is left playing";

  // The menu's click with a clip, bound by name in a scene.
  const OpInfo* op = s->typeInfo().findOp("PlaySound", 1);
  ASSERT_NE(op, nullptr);
  op->call(s, {Json("pickup_boost")}, nullptr);
  ASSERT_NE(fx->playingClip(), nullptr);
  EXPECT_EQ(fx->playingClip()->name, "pickup_boost");
  // Init isn't called in this test, so the music has been silent from the start.
  EXPECT_FALSE(s->SourceAudio_music->isPlaying()) << "effects never touch the music";
}

TEST_F(SoundsTest, AMissingTemplateGivesAQuietServiceNotACrash) {
  // Created after the fixture's world, so the static accessor uses this one. Its folder holds no
  // template, and the service it returns has to accept the calls below with nothing to play.
  World bare{(fs::temp_directory_path() / "iw_sounds_no_assets").string()};
  LogCapture log;
  SoundsManager* s = SoundsManager::Instance();
  ASSERT_NE(s, nullptr);
  s->Init();
  s->PlayButtonSound();
  s->ToGamePlay();
  bool said = false;
  // Matches on the service's name alone, so the wording of the message is free to change.
  for (auto& l : log.lines()) said |= l.find("SoundsManager") != std::string::npos;
  EXPECT_TRUE(said);
}

// Through OpenAL's mixer into memory: the menu music and a click really come out.
TEST_F(SoundsTest, MenuMusicAndClicksAreHeard) {
  World w{assets().string()};
  w.setStore(&store);
  AudioSystem::Options o;
  o.output = AudioOutput::Loopback;
  AudioSystem mix(w, o);
  w.addSystem(mix, SystemPhase::Audio);
  // A machine whose OpenAL cannot render to memory skips the test instead of failing it.
  if (!mix.audible()) GTEST_SKIP() << "no OpenAL loopback here";
  w.loadSceneNow("MainMenu");
  SoundsManager* s = SoundsManager::Instance();
  ASSERT_EQ(&s->world(), &w);
  s->Init();
  for (int i = 0; i < 60; ++i) w.step(1.0f / 60);
  // Root mean square of the samples in [from, to), so {300, -300} gives 300. The sum is a double
  // because squares of 16-bit samples would soon overflow an int. An empty range gives 0 rather
  // than a division by zero.
  auto rms = [](const std::vector<int16_t>& pcm, size_t from, size_t to) {
    double sum = 0;
    for (size_t k = from; k < to; ++k) sum += double(pcm[k]) * pcm[k];
    return std::sqrt(sum / double(std::max<size_t>(to - from, 1)));
  };
  // The sample count at this point divides the music alone from the music with the click.
  const size_t musicOnly = mix.captured().size();
  // Measures the second half of the first second, leaving out the opening of the track.
  const double music = rms(mix.captured(), musicOnly / 2, musicOnly);
  EXPECT_GT(music, 200.0) << "the menu music is heard";
  s->PlayButtonSound();
  for (int i = 0; i < 6; ++i) w.step(1.0f / 60);
  // Covers just the 6 frames, about 0.1 s, rendered since the click began.
  const double withClick = rms(mix.captured(), musicOnly, mix.captured().size());
  EXPECT_GT(withClick, music) << "the click adds to the music";
  EXPECT_TRUE(saveWav((fs::temp_directory_path() / "ironwake_menu_render.wav").string(), mix.captured(), 2, mix.captureRate()));
}

// ------------------------------------------------------------------ analytics

namespace {

// Keeps the names it is sent, or fails on request: 1 throws a standard exception with a message, 2
// throws a plain int that a handler for std::exception doesn't catch. The throw comes first, so a
// failed event is not recorded.
class RecordingSink : public AnalyticsSink {
 public:
  void logEvent(const std::string& name) override {
    if (failWith == 1) throw std::runtime_error("disk on fire");
    if (failWith == 2) throw 42;
    events.push_back(name);
  }
  std::vector<std::string> events;
  int failWith = 0;
};

}  // namespace

TEST(CustomAnalytics, EventNames) {
  World w;
  RecordingSink sink;
  w.addSystem(sink, SystemPhase::Services);
  struct Case {
    std::function<void()> call;
    std::string event;
  };
  // Where spaces are replaced, this applies to the first argument only, so the level "5 6" keeps
  // its space. Spaces are replaced one by one: two in a row give two underscores.
  const std::vector<Case> cases = {
      {[] { CustomAnalytics::logLevelCompleted("Success", "0"); }, "level_completed_Success_0"},
      {[] { CustomAnalytics::logLevelFailed("Fail", "4"); }, "level_failed_Fail_4"},
      {[] { CustomAnalytics::logLevelFailed("TimesUp", "9"); }, "level_failed_TimesUp_9"},
      {[] { CustomAnalytics::logLevelStarted("RestrtGame", "2"); }, "level_started_RestrtGame_2"},
      {[] { CustomAnalytics::logLevelStarted("OnExit", "Yes"); }, "level_started_OnExit_Yes"},
      {[] { CustomAnalytics::logNotificationOpened("Notification_Opened"); }, "Open_Notification_Opened"},
      // Spaces: kept by the started and notification events, turned into "_" by the others.
      {[] { CustomAnalytics::logLevelStarted("Main Menu", "1"); }, "level_started_Main Menu_1"},
      {[] { CustomAnalytics::logNotificationOpened("A B"); }, "Open_A B"},
      {[] { CustomAnalytics::logLevelFailed("Time  up now", "3"); }, "level_failed_Time__up_now_3"},
      {[] { CustomAnalytics::logLevelCompleted("All done", "5 6"); }, "level_completed_All_done_5 6"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so the match below also proves that a call sends exactly one event.
    sink.events.clear();
    c.call();
    EXPECT_THAT(sink.events, ElementsAre(c.event));
  }
}

TEST(CustomAnalytics, LogLines) {
  World w;
  RecordingSink sink;
  w.addSystem(sink, SystemPhase::Services);
  LogCapture log;
  CustomAnalytics::logLevelStarted("Main Menu", "3");
  // The first line is written before the event is sent and the other two after it. The echo has no
  // underscore after "level_started", although the event itself does.
  EXPECT_THAT(log.lines(), ElementsAre("level  Main Menu", "Analytics: level_startedMain Menu_3", "Analytics: logLevelStarted:Main Menu:3"));
  log.sink->lines.clear();
  CustomAnalytics::logLevelFailed("Times Up", "2");
  CustomAnalytics::logLevelCompleted("Success", "0");
  CustomAnalytics::logNotificationOpened("Click");
  // The failed and completed events log a single line each; the notification also logs its
  // argument before sending.
  EXPECT_THAT(log.lines(), ElementsAre("Analytics: level_failed_Times_Up_2", "Analytics: level_completed_Success_0", "level  Click",
                                       "Analytics: Open_Click"));
}

TEST(CustomAnalytics, EveryFailureIsLoggedAndSwallowed) {
  const fs::path dir = fs::temp_directory_path() / ("iw_analytics_full_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // On Linux /dev/full refuses writes as a full disk would, so putting it under the service's file
  // name makes the real write fail.
  fs::create_symlink("/dev/full", dir / AnalyticsService::kFileName);
  {
    World w;
    LogCapture log;
    CustomAnalytics::logLevelCompleted("Success", "0");  // no service at all
    EXPECT_THAT(log.lines(), ElementsAre("Analytics: Error in Analytics: no analytics service installed"));
  }
  {
    World w;
    RecordingSink sink;
    w.addSystem(sink, SystemPhase::Services);
    LogCapture log;
    sink.failWith = 1;
    EXPECT_NO_THROW(CustomAnalytics::logLevelStarted("PauseGame", "1"));
    EXPECT_THAT(log.lines(), ElementsAre("level  PauseGame", "Analytics: Error in Analytics: disk on fire"))
        << "the echo lines after a failed send are not written";
    log.sink->lines.clear();
    // A thrown int has no message to quote, so the log falls back to a fixed text.
    sink.failWith = 2;
    EXPECT_NO_THROW(CustomAnalytics::logNotificationOpened("Click"));
    EXPECT_THAT(log.lines(), ElementsAre("level  Click", "Analytics: Error in Analytics: unknown failure"));
  }
  {
    // The real sink on a full disk.
    World w;
    AnalyticsService svc(w, dir.string());
    w.addSystem(svc, SystemPhase::Services);
    // The capture starts after the service is installed, so the one line expected below comes from
    // the failed event.
    LogCapture log;
    EXPECT_NO_THROW(CustomAnalytics::logLevelFailed("Fail", "7"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0], ::testing::StartsWith("Analytics: Error in Analytics: cannot write "));
    // The service keeps the event in its own list even though writing it to the file failed.
    EXPECT_EQ(svc.events().back().name, "level_failed_Fail_7");
  }
  // Deletes the link and the folder, not the device the link points to.
  fs::remove_all(dir);
}
