/*
 * Plays clips through OpenAL, either on the default device or, in loopback, mixed into memory as
 * the caller advances time. open() has to succeed before the other methods are used. After that
 * createVoice hands out source ids, start binds a clip's cached buffer to one, and setParams
 * adjusts it. voices_ holds the live ids and heldByPause_ those frozen by the global pause; start,
 * stop, destroyVoice and setPaused keep the second in step with what should resume.
 */
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Log.h"

namespace iw {

namespace {

class OpenAlBackend final : public AudioBackend {
 public:
  // Sources go before buffers because OpenAL refuses to delete a buffer still attached to a
  // source; the context follows, and the device it was made on comes last. The null checks let
  // this also clean up after an open() that failed halfway.
  ~OpenAlBackend() override {
    if (ctx_) alcMakeContextCurrent(ctx_);
    for (uint32_t v : voices_) {
      ALuint s = v;
      alSourceStop(s);
      alDeleteSources(1, &s);
    }
    for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.id);
    if (ctx_) {
      if (alcGetCurrentContext() == ctx_) alcMakeContextCurrent(nullptr);
      alcDestroyContext(ctx_);
    }
    if (dev_) alcCloseDevice(dev_);
  }

  bool open(bool loopback, int rate, std::string* error) {
    loopback_ = loopback;
    rate_ = rate;
    std::vector<ALCint> attrs;
    if (loopback) {
      // The loopback entry points belong to an extension, so they are looked up by name at run
      // time, with a null device because none is open yet.
      if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return fail(error, "ALC_SOFT_loopback is not available");
      openLoopback_ = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
      render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
      auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
      if (!openLoopback_ || !render_ || !supported) return fail(error, "the loopback functions are missing");
      dev_ = openLoopback_(nullptr);
      if (!dev_) return fail(error, "cannot open a loopback device");
      if (!supported(dev_, rate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) return fail(error, "stereo 16-bit loopback at this rate is not supported");
      // Key and value pairs ended by 0. The context must mix in the same format that advance()
      // reads back: two 16-bit samples per frame.
      attrs = {ALC_FREQUENCY, rate, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, 0};
    } else {
      dev_ = alcOpenDevice(nullptr);
      if (!dev_) return fail(error, "no audio device");
    }
    ctx_ = alcCreateContext(dev_, attrs.empty() ? nullptr : attrs.data());
    if (!ctx_ || !alcMakeContextCurrent(ctx_)) return fail(error, "cannot create an OpenAL context");
    // Attenuation is computed by the AudioSystem so every backend agrees on it.
    alDistanceModel(AL_NONE);
    const ALCchar* n = alcGetString(dev_, ALC_DEVICE_SPECIFIER);
    name_ = std::string(loopback ? "OpenAL loopback" : "OpenAL") + (n ? std::string(" (") + n + ")" : "");
    return true;
  }

  std::string name() const override { return name_; }
  bool audible() const override { return true; }

  uint32_t createVoice() override {
    current();
    // OpenAL keeps an error until it is read, so an old one is cleared here; otherwise the check
    // below could blame this call for it.
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) {
      if (!warnedVoices_) log::warn("audio: out of OpenAL sources; further sounds are dropped");
      warnedVoices_ = true;
      // 0 is never put in voices_, so start, stop, state and destroyVoice ignore a voice that
      // could not be made.
      return 0;
    }
    voices_.insert(s);
    return s;
  }
  void destroyVoice(uint32_t v) override {
    if (!voices_.erase(v)) return;
    current();
    ALuint s = v;
    alSourceStop(s);
    alDeleteSources(1, &s);
    heldByPause_.erase(v);
  }
  void start(uint32_t v, const AudioClipPtr& clip, const VoiceParams& p) override {
    if (!voices_.count(v)) return;
    current();
    const ALuint s = v;
    // A source must be stopped before its buffer can be changed. Clearing the buffer first also
    // means that an empty or refused clip leaves the voice silent instead of holding its previous
    // sound.
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    heldByPause_.erase(v);
    if (!clip || clip->frames() == 0) return;
    const ALuint b = buffer(clip);
    if (!b) return;
    alSourcei(s, AL_BUFFER, ALint(b));
    // Set before playing, so that the first samples mixed already have the right gain, pitch and
    // place.
    setParams(v, p);
    alSourceRewind(s);
    alSourcePlay(s);
    // A sound started during the global pause is played and frozen at once, which puts it among
    // those that setPaused(false) sets going.
    if (paused_) {
      alSourcePause(s);
      heldByPause_.insert(v);
    }
  }
  void stop(uint32_t v) override {
    if (!voices_.count(v)) return;
    current();
    alSourceStop(ALuint(v));
    // Forgotten here as well, or the end of the pause would play a voice that was stopped during
    // it.
    heldByPause_.erase(v);
  }
  void setParams(uint32_t v, const VoiceParams& p) override {
    const ALuint s = v;
    alSourcef(s, AL_GAIN, std::max(p.gain, 0.0f));
    // Keeps pitch within 0.01 to 8: a pitch of 0 plays at 0.01 and one of 20 at 8.
    alSourcef(s, AL_PITCH, std::clamp(p.pitch, 0.01f, 8.0f));
    alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    // A non-positional voice is placed relative to the listener at offset zero, so it stays at the
    // ears wherever the listener goes.
    alSourcei(s, AL_SOURCE_RELATIVE, p.positional ? AL_FALSE : AL_TRUE);
    const vec3 pos = p.positional ? toAl(p.position) : vec3(0);
    alSource3f(s, AL_POSITION, pos.x, pos.y, pos.z);
  }
  bool state(uint32_t v, float& seconds) override {
    if (!voices_.count(v)) return false;
    ALint st = AL_STOPPED;
    alGetSourcei(ALuint(v), AL_SOURCE_STATE, &st);
    ALfloat sec = 0;
    alGetSourcef(ALuint(v), AL_SEC_OFFSET, &sec);
    seconds = sec;
    // A voice frozen by the global pause still counts as playing, so a caller does not take the
    // pause for the end of the clip.
    return st == AL_PLAYING || (st == AL_PAUSED && heldByPause_.count(v));
  }
  void setListener(vec3 pos, vec3 fwd, vec3 up, float gain) override {
    current();
    pos = toAl(pos);
    fwd = toAl(fwd);
    up = toAl(up);
    alListener3f(AL_POSITION, pos.x, pos.y, pos.z);
    const ALfloat ori[6] = {fwd.x, fwd.y, fwd.z, up.x, up.y, up.z};
    alListenerfv(AL_ORIENTATION, ori);
    alListenerf(AL_GAIN, std::max(gain, 0.0f));
  }
  void setPaused(bool p) override {
    if (p == paused_) return;
    paused_ = p;
    current();
    if (p) {
      // Only voices playing now are noted, so those already finished or stopped stay silent when
      // the pause ends.
      for (uint32_t v : voices_) {
        ALint st = AL_STOPPED;
        alGetSourcei(ALuint(v), AL_SOURCE_STATE, &st);
        if (st == AL_PLAYING) {
          alSourcePause(ALuint(v));
          heldByPause_.insert(v);
        }
      }
    } else {
      for (uint32_t v : heldByPause_) alSourcePlay(ALuint(v));
      heldByPause_.clear();
    }
  }
  void advance(float seconds, std::vector<int16_t>* out) override {
    // A real device runs on its own clock; only loopback has to be pulled along by frame time.
    if (!loopback_) return;
    current();
    // The fraction of a frame left over is carried to the next call, so rounding does not build up
    // into drift. At 44100 Hz, steps of 0.016 s are 705.6 frames each: the first renders 705 and
    // keeps 0.6, the second reaches 706.2, renders 706 and keeps 0.2.
    carry_ += double(seconds) * rate_;
    const auto frames = ALCsizei(std::floor(carry_));
    carry_ -= frames;
    if (frames <= 0) return;
    mix_.resize(size_t(frames) * 2);
    // Rendered even when out is null, since rendering is what moves the voices forward.
    render_(dev_, mix_.data(), frames);
    if (out) out->insert(out->end(), mix_.begin(), mix_.end());
  }

 private:
  struct Buffer {
    AudioClipPtr clip;  // held so the address stays this clip's
    ALuint id = 0;
  };
  // OpenAL is right-handed (looking down -z); our world looks down +z with x right.
  static vec3 toAl(vec3 v) { return vec3(v.x, v.y, -v.z); }
  bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
  }
  // OpenAL calls act on whichever context is current, so ours is put back if another was selected
  // in between.
  void current() {
    if (alcGetCurrentContext() != ctx_) alcMakeContextCurrent(ctx_);
  }
  // Uploads a clip on its first use and returns the same buffer from then on; buffers live until
  // the backend is destroyed. A refused clip gives 0 and is not cached, so its next start tries
  // again.
  ALuint buffer(const AudioClipPtr& clip) {
    if (auto it = buffers_.find(clip.get()); it != buffers_.end()) return it->second.id;
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples.data(),
                 ALsizei(clip->samples.size() * sizeof(int16_t)), clip->sampleRate);
    if (ALenum e = alGetError(); e != AL_NO_ERROR) {
      log::warn("audio: clip '{}' not accepted by OpenAL (error {:#x})", clip->name, unsigned(e));
      alDeleteBuffers(1, &b);
      return 0;
    }
    buffers_[clip.get()] = Buffer{clip, b};
    return b;
  }

  ALCdevice* dev_ = nullptr;
  ALCcontext* ctx_ = nullptr;
  LPALCLOOPBACKOPENDEVICESOFT openLoopback_ = nullptr;
  LPALCRENDERSAMPLESSOFT render_ = nullptr;
  bool loopback_ = false;
  int rate_ = 44100;
  double carry_ = 0;
  bool paused_ = false;
  bool warnedVoices_ = false;
  std::string name_;
  // A handful of ids in a reserved vector: no allocation per voice, unlike a hashed set.
  struct IdSet {
    std::vector<uint32_t> ids;
    IdSet() { ids.reserve(256); }
    void insert(uint32_t v) {
      if (!count(v)) ids.push_back(v);
    }
    size_t erase(uint32_t v) {
      for (auto& x : ids)
        if (x == v) {
          x = ids.back();
          ids.pop_back();
          return 1;
        }
      return 0;
    }
    size_t count(uint32_t v) const { return std::find(ids.begin(), ids.end(), v) != ids.end() ? 1 : 0; }
    void clear() { ids.clear(); }
    std::vector<uint32_t>::const_iterator begin() const { return ids.begin(); }
    std::vector<uint32_t>::const_iterator end() const { return ids.end(); }
  };
  IdSet voices_;
  IdSet heldByPause_;
  std::unordered_map<const AudioClip*, Buffer> buffers_;
  std::vector<int16_t> mix_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeOpenAlBackend(bool loopback, int loopbackRate, std::string* error) {
  auto b = std::make_unique<OpenAlBackend>();
  // On failure the unique_ptr destroys the backend, which releases anything open() had already
  // acquired.
  if (!b->open(loopback, loopbackRate, error)) return nullptr;
  return b;
}

}  // namespace iw
