/*
 * Steps a World by hand with an AudioSystem in its Audio phase, then reads back what the sources
 * and the system report. Most tests use the silent output, where positions advance by the step
 * length alone, so the expected times are plain arithmetic. Others load good and damaged wav files
 * through AudioClips, and one mixes into memory and measures the samples themselves. A step is
 * what moves playback on, so checks made straight after a call see its immediate effect, and
 * checks after a step see the mixer's.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/World.h"
#include "tests/support/LogCapture.h"

namespace fs = std::filesystem;
using namespace iw;
using ::testing::HasSubstr;

namespace {

using test::LogCapture;

// A mono clip of `seconds` at 1000 Hz: easy arithmetic with 0.1 s frames.
AudioClipPtr tone(const std::string& name, float seconds) {
  // The length in samples is the time in milliseconds, so 0.25 s gives 250 samples. The 0.6 rad
  // step per sample makes a tone of about 95 Hz, and a peak of 8000 stays well inside 16 bits.
  const int n = int(seconds * 1000);
  std::vector<int16_t> s(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) s[size_t(i)] = int16_t(8000 * std::sin(float(i) * 0.6f));
  return AudioClip::fromSamples(name, 1000, 1, std::move(s));
}

class SilentAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAudioTypes();
    world.addSystem(audio, SystemPhase::Audio);
  }
  // The world must be declared before the audio system, which is built from it; members are
  // destroyed in reverse, so the system goes while its world still exists.
  World world;
  AudioSystem audio{world, AudioSystem::Options{AudioOutput::Silent}};
  AudioClipPtr second = tone("second", 1.0f);
  // With the default step, n counts tenths of a second of playback at pitch 1.
  void frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  // Returns a source that has its clip but is not yet playing, with every other setting at its
  // default, so that a test sets only what it is about.
  AudioSource* source(const AudioClipPtr& clip, vec3 at = vec3(0)) {
    Entity* e = world.createEntity("Source");
    e->setPosition(at);
    auto* s = e->addComponent<AudioSource>();
    s->clip = clip;
    return s;
  }
};

}  // namespace

TEST_F(SilentAudio, PlaysToTheEndLoopsStopsAndRestarts) {
  EXPECT_FALSE(audio.audible());
  EXPECT_EQ(audio.backendName(), "silent");
  auto* s = source(second);
  s->play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->playingClip(), second);
  frames(5);
  EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
  // 1.1 s in total, past the 1.0 s clip: the source stops by itself and its position goes back to
  // 0, not to the clip's end.
  frames(6);
  EXPECT_FALSE(s->isPlaying()) << "a clip that does not loop ends after its length";
  EXPECT_EQ(s->time(), 0.0f);

  s->loop = true;
  s->play();
  // 1.5 s of a looping 1.0 s clip wraps once and stands at 0.5 s.
  frames(15);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.5f, 1e-3f);

  // Playing again restarts from the start, cutting off the running play.
  const int before = s->playCount();
  // The count and the position are checked before any step: the restart takes effect inside play()
  // itself.
  s->play();
  EXPECT_EQ(s->playCount(), before + 1);
  EXPECT_EQ(s->time(), 0.0f);
  frames(2);
  EXPECT_NEAR(s->time(), 0.2f, 1e-3f);

  // Changing the clip keeps what is playing until the next play.
  auto other = tone("other", 2.0f);
  s->clip = other;
  EXPECT_EQ(s->playingClip(), second);
  s->play();
  EXPECT_EQ(s->playingClip(), other);

  s->stop();
  EXPECT_FALSE(s->isPlaying());
  // One more step makes sure the system does not bring a stopped source back.
  frames(1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(SilentAudio, PitchAndOneShots) {
  auto* s = source(second);
  s->pitch = 2.0f;
  s->play();
  // Three steps of 0.1 s at pitch 2 cover 0.6 s of the clip: time() is a position in the clip, not
  // the time elapsed.
  frames(3);
  EXPECT_NEAR(s->time(), 0.6f, 1e-3f);
  s->playOneShot(tone("blip", 0.25f));
  s->playOneShot(tone("blip", 0.25f));
  EXPECT_EQ(s->oneShotsPlaying(), 2);
  // After 0.1 s each blip has used 0.2 s of its 0.25 s, so both still count; the next step takes
  // them past their end. Two equal one-shots overlap and do not replace each other.
  frames(1);
  EXPECT_EQ(s->oneShotsPlaying(), 2);
  frames(1);
  EXPECT_EQ(s->oneShotsPlaying(), 0) << "one-shots end by themselves (pitch 2: 0.125 s)";
  s->playOneShot(tone("blip", 0.25f));
  s->stop();
  EXPECT_EQ(s->oneShotsPlaying(), 0) << "stop ends the one-shots too";
}

TEST_F(SilentAudio, GlobalPauseHoldsEveryPositionAndGameTimeDoesNot) {
  auto* music = source(second);
  music->loop = true;
  music->play();
  frames(3);
  audio.setPaused(true);
  // The position stands at 0.3 s when the pause begins and must still be there after half a second
  // of steps.
  frames(5);
  EXPECT_TRUE(music->isPlaying()) << "paused sources keep their clip and are still playing";
  EXPECT_NEAR(music->time(), 0.3f, 1e-3f);
  // A sound started during the pause waits for it to end.
  auto* click = source(tone("click", 0.5f));
  click->play();
  frames(3);
  EXPECT_TRUE(click->isPlaying());
  EXPECT_EQ(click->time(), 0.0f);
  // The static call ends a pause that was set through the instance, so both reach the same state.
  AudioSystem::setGlobalPause(false);
  EXPECT_FALSE(audio.paused());
  // The music goes on from 0.3 to 0.5 s, while the click, which had waited at 0, reaches 0.2 s.
  frames(2);
  EXPECT_NEAR(music->time(), 0.5f, 1e-3f);
  EXPECT_NEAR(click->time(), 0.2f, 1e-3f);

  // A paused game (time scale 0) does not freeze the music: sound runs in real time.
  world.setTimeScale(0);
  frames(2);
  EXPECT_NEAR(music->time(), 0.7f, 1e-3f);
}

TEST_F(SilentAudio, VolumesAndGlobalVolume) {
  auto* s = source(second);
  s->volume = 0.4f;
  s->play();
  frames(1);
  EXPECT_FLOAT_EQ(s->effectiveGain(), 0.4f);
  AudioSystem::setGlobalVolume(0.25f);
  EXPECT_FLOAT_EQ(audio.volume(), 0.25f);
  // Volumes outside 0 to 1 are clamped: 3 becomes 1 and -1 becomes 0.
  audio.setVolume(3.0f);
  EXPECT_FLOAT_EQ(audio.volume(), 1.0f);
  audio.setVolume(-1.0f);
  EXPECT_FLOAT_EQ(audio.volume(), 0.0f);
}

TEST_F(SilentAudio, ThreeDSourcesFollowTheirEntityAndTheEarsFollowTheMainCamera) {
  Entity* cam = world.createEntity("Camera");
  cam->tag = "MainCamera";
  cam->setPosition(vec3(0, 0, -10));
  Entity* boat = world.createEntity("Boat");
  auto* s = source(second);
  s->entity().setParent(boat, false);
  s->spatialBlend = 1.0f;
  s->minDistance = 2.0f;
  s->volume = 0.5f;
  s->loop = true;
  s->play();
  frames(1);
  EXPECT_EQ(audio.listenerEntity(), cam);
  // Beyond the minimum distance the gain falls as volume x minDistance / distance. The camera is
  // 10 units away, so 0.5 x 2 / 10 = 0.1; at 5 units it doubles to 0.2.
  EXPECT_NEAR(s->effectiveGain(), 0.5f * 2.0f / 10.0f, 1e-5f);
  boat->setPosition(vec3(0, 0, -5));  // the parent moves, the source goes with it
  frames(1);
  EXPECT_NEAR(s->effectiveGain(), 0.5f * 2.0f / 5.0f, 1e-5f);
  boat->setPosition(vec3(0, 0, -9));  // inside the minimum distance: full volume
  frames(1);
  EXPECT_NEAR(s->effectiveGain(), 0.5f, 1e-5f);

  // A 2D source ignores distance.
  auto* flat = source(second, vec3(0, 0, 500));
  flat->play();
  frames(1);
  EXPECT_FLOAT_EQ(flat->effectiveGain(), 1.0f);

  // An explicit listener takes over from the camera.
  Entity* ears = world.createEntity("Ears");
  // The boat was left at z = -9, so these ears are 20 units from it and the gain is 0.05. The
  // camera is still there, which shows that the listener component takes precedence.
  ears->setPosition(vec3(0, 0, 11));
  ears->addComponent<AudioListener>();
  frames(1);
  EXPECT_EQ(audio.listenerEntity(), ears);
  EXPECT_NEAR(s->effectiveGain(), 0.5f * 2.0f / 20.0f, 1e-5f);
}

TEST_F(SilentAudio, DisabledSourcesDoNotPlayAndDisablingStops) {
  auto* s = source(second);
  s->setEnabled(false);
  // Playing a disabled source is ignored, not put off until it is enabled.
  s->play();
  EXPECT_FALSE(s->isPlaying());
  s->setEnabled(true);
  s->loop = true;
  s->play();
  s->entity().setActive(false);
  EXPECT_FALSE(s->isPlaying());
  s->entity().setActive(true);
  EXPECT_FALSE(s->isPlaying()) << "re-enabling does not resume by itself";
  s->playOnAwake = true;
  s->entity().setActive(false);
  s->entity().setActive(true);
  EXPECT_TRUE(s->isPlaying()) << "play on awake starts whenever the source comes up";
}

TEST_F(SilentAudio, ClipAtPointPlaysOnceAndGoes) {
  auto* s = AudioSource::playClipAtPoint(world, tone("boom", 0.3f), vec3(4, 0, 0), 0.8f, 3.0f);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->spatialBlend, 1.0f);
  // A Ref reads as false once its entity is destroyed; the raw pointer s must not be used after
  // the steps below.
  Ref<Entity> e(&s->entity());
  frames(6);
  EXPECT_FALSE(e) << "removed once the clip has played";
  // Without a clip there is nothing to play and the caller gets null.
  EXPECT_EQ(AudioSource::playClipAtPoint(world, nullptr, vec3(0)), nullptr);
}

TEST_F(SilentAudio, PreparedClipsAtPointAreParkedAndReused) {
  audio.prepareOneShots(2);
  EXPECT_EQ(audio.parkedOneShots(), 2);
  auto* a = AudioSource::playClipAtPoint(world, tone("boom", 0.3f), vec3(4, 0, 0), 0.8f, 3.0f);
  auto* b = AudioSource::playClipAtPoint(world, tone("bang", 0.3f), vec3(0, 0, 4), 0.5f, 2.0f);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->isPlaying() && b->isPlaying());
  EXPECT_EQ(a->entity().position(), vec3(4, 0, 0));
  EXPECT_EQ(audio.parkedOneShots(), 0);
  // The pool is empty: a third sound still plays, from an entity of its own that goes.
  auto* c = AudioSource::playClipAtPoint(world, tone("thud", 0.3f), vec3(0), 1.0f, 1.0f);
  ASSERT_NE(c, nullptr);
  Ref<Entity> own(&c->entity());
  // 0.6 s outlasts all three 0.3 s clips. The two pooled entities return to the pool and the extra
  // one is destroyed, so the pool stays at the size it was prepared with.
  frames(6);
  EXPECT_FALSE(own);
  EXPECT_EQ(audio.parkedOneShots(), 2);
  // Reading a after its sound has ended is valid only because a parked entity is switched off and
  // kept, not destroyed.
  EXPECT_FALSE(a->entity().activeInHierarchy()) << "parked once played out";
  EXPECT_FALSE(a->isPlaying());
  auto* again = AudioSource::playClipAtPoint(world, tone("boom", 0.3f), vec3(1, 0, 0), 1.0f, 1.0f);
  // Either parked source may be handed out: the order of reuse is not part of the contract.
  EXPECT_TRUE(again == a || again == b);
  EXPECT_TRUE(again->isPlaying());
  // A reused source must take the new call's settings and keep none from its previous play.
  EXPECT_EQ(again->volume, 1.0f);
}

TEST_F(SilentAudio, SceneFieldsNameClips) {
  const fs::path dir = fs::temp_directory_path() / ("iw_audio_scene_" + std::to_string(getpid()));
  fs::create_directories(dir / "scenes");
  fs::create_directories(dir / "audio");
  // Only this one sound is copied, so the clip named in the bad scene cannot be found.
  fs::copy_file(fs::path(IW_ASSET_DIR) / "audio/click.wav", dir / "audio/click.wav", fs::copy_options::overwrite_existing);
  std::ofstream(dir / "scenes/Good.json")
      << R"({"entities": [{"name": "Speaker", "components": [{"type": "AudioSource", "clip": "click", "playOnAwake": true}]}]})";
  std::ofstream(dir / "scenes/Bad.json")
      << R"({"entities": [{"name": "Speaker", "components": [{"type": "AudioSource", "clip": "nowhere"}]}]})";
  World w(dir.string());
  AudioSystem a(w, AudioSystem::Options{AudioOutput::Silent});
  w.addSystem(a, SystemPhase::Audio);
  w.loadSceneNow("Good");
  auto* s = w.findComponent<AudioSource>();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->clip, nullptr);
  EXPECT_EQ(s->clip->name, "click");
  // No step has run yet: play on awake starts the clip during the load itself.
  EXPECT_TRUE(s->isPlaying());
  try {
    w.loadSceneNow("Bad");
    FAIL() << "a missing clip fails the load";
  } catch (const LoadError& e) {
    // The error must name both the clip and the entity that asked for it, so that a scene's author
    // can find the entry.
    EXPECT_THAT(e.what(), HasSubstr("nowhere"));
    EXPECT_THAT(e.what(), HasSubstr("Speaker"));
  }
  // The pointer from the first scene is still the one found, so a failed load must not tear down
  // the old scene first.
  EXPECT_EQ(w.findComponent<AudioSource>(), s) << "the running scene is kept";
  fs::remove_all(dir);
}

// A missing file is a load error; a broken one silences only that clip, with a warning naming
// it; one cut short plays what it has, with a warning.
TEST(AudioClipLoading, BadFilesGiveAClearMessage) {
  const fs::path dir = fs::temp_directory_path() / ("iw_audio_clips_" + std::to_string(getpid()));
  fs::create_directories(dir / "audio");
  std::ofstream(dir / "audio/empty.wav", std::ios::binary);
  std::ofstream(dir / "audio/garbage.wav", std::ios::binary) << "this is not a sound at all, just words";
  {
    std::ifstream good(fs::path(IW_ASSET_DIR) / "audio/click.wav", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(good)), {});
    ASSERT_GT(bytes.size(), 1000u);
    // 30 bytes end inside the format chunk of a plain wav file, so there is no usable format; half
    // the file keeps the header and loses only samples.
    std::ofstream(dir / "audio/header_only.wav", std::ios::binary) << bytes.substr(0, 30);
    std::ofstream(dir / "audio/cut_short.wav", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  World w(dir.string());
  try {
    AudioClips::load(w, "missing");
    ADD_FAILURE() << "a missing clip loaded";
  } catch (const LoadError& e) {
    EXPECT_THAT(e.what(), HasSubstr("audio clip 'missing'"));
    EXPECT_THAT(e.what(), HasSubstr((dir / "audio/missing.wav").string()));
  }
  // One damaged file: its clip name, whether a clip still comes back, and a part of the warning
  // expected.
  struct Case {
    const char* name;
    bool plays;
    const char* warning;
  };
  for (const Case& c : {Case{"empty", false, "stays silent"}, Case{"garbage", false, "stays silent"},
                        Case{"header_only", false, "stays silent"}, Case{"cut_short", true, "is cut short"}}) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each file, so that one file's warning cannot satisfy the check for the
    // next.
    LogCapture log;
    AudioClipPtr clip;
    EXPECT_NO_THROW(clip = AudioClips::load(w, c.name));
    EXPECT_EQ(clip != nullptr, c.plays);
    EXPECT_TRUE(log.has(std::string("audio clip '") + c.name + "'")) << "the warning names the clip";
    EXPECT_TRUE(log.has(c.warning));
    if (clip) {
      EXPECT_GT(clip->frames(), 0u);
    }
  }
  fs::remove_all(dir);
}

TEST(AudioClipLoading, EveryGameSoundLoads) {
  World w;
  size_t count = 0;
  for (auto& f : fs::directory_iterator(fs::path(IW_ASSET_DIR) / "audio")) {
    if (f.path().extension() != ".wav") continue;
    SCOPED_TRACE(f.path().string());
    auto clip = AudioClips::load(w, f.path().stem().string());
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->length(), 0.02f);
    EXPECT_TRUE(clip->channels == 1 || clip->channels == 2);
    // rfind from position 0 is a prefix test: music tracks must be longer than the short effects
    // need to be.
    if (f.path().stem().string().rfind("music_", 0) == 0) {
      EXPECT_GT(clip->length(), 5.0f);
    }
    ++count;
  }
  // Without a lower bound, an empty folder would pass, as the loop would check nothing.
  EXPECT_GE(count, 16u);
  EXPECT_EQ(AudioClips::load(w, "click"), AudioClips::load(w, "click.wav")) << "one clip per file";
}

TEST(AudioFallback, NoDeviceRunsSilentAndSaysSo) {
  // OpenAL with no device (or a device): either way the system comes up and plays.
  World w;
  // The capture must exist before the system is built, because the message is checked without any
  // step in between.
  LogCapture log;
  AudioSystem a(w);
  w.addSystem(a, SystemPhase::Audio);
  if (!a.audible()) {
    EXPECT_TRUE(log.has("running silent"));
  }
  Entity* e = w.createEntity("S");
  auto* s = e->addComponent<AudioSource>();
  s->clip = tone("t", 1.0f);
  s->play();
  w.step(0.1f);
  EXPECT_TRUE(s->isPlaying());
}

// OpenAL mixing into memory: the sound really comes out, and 3D sources pan the right way.
TEST(AudioLoopback, RendersClipsAndPansThreeDSources) {
  registerAudioTypes();
  World w;
  AudioSystem::Options o;
  o.output = AudioOutput::Loopback;
  AudioSystem a(w, o);
  w.addSystem(a, SystemPhase::Audio);
  if (!a.audible()) GTEST_SKIP() << "no OpenAL loopback here";
  Entity* cam = w.createEntity("Camera");
  cam->tag = "MainCamera";
  auto click = AudioClips::load(w, "click");
  Entity* e = w.createEntity("Right");
  // The camera is at the origin looking along +z, so +x is to its right. The distance equals the
  // minimum distance set below, so distance does not weaken the sound.
  e->setPosition(vec3(5, 0, 0));
  auto* s = e->addComponent<AudioSource>();
  s->clip = AudioClips::load(w, "engine_player");
  s->loop = true;
  s->spatialBlend = 1.0f;
  s->minDistance = 5.0f;
  s->play();
  for (int i = 0; i < 30; ++i) w.step(1.0f / 60);
  const auto& pcm = a.captured();
  // The capture is interleaved stereo. Thirty steps of 1/60 s are half a second, so rate / 2
  // frames of 2 samples are expected, and nine tenths of that is enough.
  ASSERT_GE(pcm.size(), size_t(a.captureRate()) / 2 * 2 * 9 / 10);
  double left = 0, right = 0;
  // Even samples are left and odd ones right. The squares are summed as doubles, then turned into
  // a root mean square for each ear.
  for (size_t k = 0; k + 1 < pcm.size(); k += 2) {
    left += double(pcm[k]) * pcm[k];
    right += double(pcm[k + 1]) * pcm[k + 1];
  }
  const size_t frames = pcm.size() / 2;
  left = std::sqrt(left / double(frames));
  right = std::sqrt(right / double(frames));
  EXPECT_GT(right, 300.0) << "audible";
  EXPECT_GT(right, left * 1.5) << "a source on the right is louder on the right";

  // Global volume 0 silences everything.
  a.clearCapture();
  a.setVolume(0.0f);
  for (int i = 0; i < 10; ++i) w.step(1.0f / 60);
  double sum = 0;
  // Skip the first frames: the gain change is ramped by the mixer.
  for (size_t k = a.captured().size() / 2; k < a.captured().size(); ++k) sum += std::abs(int(a.captured()[k]));
  // The sum covers the second half of the capture, hence the division by half its size; the mean
  // must be close to zero.
  EXPECT_LT(sum / double(a.captured().size() / 2), 5.0);

  // A click rendered to a file, for listening and measuring by hand.
  a.setVolume(1.0f);
  // The engine loop would otherwise go on playing and be recorded over the click.
  s->stop();
  a.clearCapture();
  auto* ui = w.createEntity("Ui")->addComponent<AudioSource>();
  ui->clip = click;
  ui->play();
  for (int i = 0; i < 12; ++i) w.step(1.0f / 60);
  double peak = 0;
  // The peak is used and not the mean, since the silence around a short click would pull a mean
  // down.
  for (int16_t v : a.captured()) peak = std::max(peak, double(std::abs(int(v))));
  EXPECT_GT(peak, 1000.0);
  EXPECT_TRUE(saveWav((fs::temp_directory_path() / "ironwake_click_render.wav").string(), a.captured(), 2, a.captureRate()));
}
