/*
 * Decodes WAV bytes into 16-bit clips, keeps the results in one map shared by the whole process,
 * and writes samples back out as WAV. A request by name runs through fileFor, the cache, readFile
 * and fromWavBytes, and wavCutShort then only decides whether to warn. Both AudioClips::get and
 * the Codec go through AudioClips::load; get turns a LoadError into a warning and null, while the
 * Codec lets it reach its caller.
 */
#include "platform/audio/AudioClip.h"

#include <SDL.h>

#include <cstring>
#include <fstream>
#include <map>

#include "platform/core/AssetFile.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace iw {

namespace {
// Keyed by file path: the same file is the same clip, whichever world asks.
std::map<std::string, AudioClipPtr, std::less<>>& cache() {
  static std::map<std::string, AudioClipPtr, std::less<>> c;
  return c;
}
}  // namespace

namespace {
// Empty when the data chunk holds every byte its header promises, else how much is missing.
std::string wavCutShort(const std::string& bytes) {
  // Each char goes through uint8_t first, because a signed char of 0x80 or more would sign-extend
  // and set the high bits. The 64-bit result lets at + 8 + len be summed without wrapping.
  auto u32 = [&](size_t at) {
    return uint64_t(uint8_t(bytes[at])) | uint64_t(uint8_t(bytes[at + 1])) << 8 | uint64_t(uint8_t(bytes[at + 2])) << 16 |
           uint64_t(uint8_t(bytes[at + 3])) << 24;
  };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return {};
  const uint64_t size = bytes.size();
  for (uint64_t at = 12; at + 8 <= size;) {
    const uint64_t len = u32(size_t(at) + 4);
    // The text counts the bytes present against those promised: with the data chunk at 36 in a
    // 1044-byte file and a stated length of 2000, it reads "1000 of 2000 sample bytes".
    if (bytes.compare(size_t(at), 4, "data") == 0)
      return at + 8 + len <= size ? std::string() : std::to_string(size - at - 8) + " of " + std::to_string(len) + " sample bytes";
    // RIFF pads odd chunks to an even length, so a 5-byte chunk moves on by 8 + 5 + 1 = 14.
    at += 8 + len + (len & 1);
  }
  return {};
}
}  // namespace

AudioClipPtr AudioClip::fromSamples(std::string name, int sampleRate, int channels, std::vector<int16_t> samples) {
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->sampleRate = sampleRate;
  c->channels = channels;
  c->samples = std::move(samples);
  return c;
}

AudioClipPtr AudioClip::fromWav(const std::string& file, std::string name, std::string* error) {
  std::string bytes, readError;
  if (!assets::readFile(file, bytes, &readError)) {
    if (error) *error = readError;
    return nullptr;
  }
  return fromWavBytes(bytes, file, std::move(name), error);
}

AudioClipPtr AudioClip::fromWavBytes(const std::string& bytes, const std::string& file, std::string name, std::string* error) {
  auto fail = [&](const std::string& why) -> AudioClipPtr {
    if (error) *error = file + ": " + why;
    return nullptr;
  };
  SDL_AudioSpec spec;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  // The 1 tells SDL to close the memory stream itself, on failure too.
  if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, &spec, &buf, &len))
    return fail(SDL_GetError());
  const int outChannels = spec.channels >= 2 ? 2 : 1;
  SDL_AudioCVT cvt;
  // Source and target rates are the same, so only the sample format and channel count change; more
  // than two channels become stereo.
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, Uint8(outChannels), spec.freq) < 0) {
    SDL_FreeWAV(buf);
    return fail(std::string("unsupported sample format: ") + SDL_GetError());
  }
  // SDL converts in place, so the buffer needs room for the largest intermediate size, len *
  // len_mult, rather than just the input.
  std::vector<Uint8> work(size_t(len) * size_t(cvt.len_mult > 0 ? cvt.len_mult : 1));
  if (len) std::memcpy(work.data(), buf, len);
  SDL_FreeWAV(buf);
  cvt.buf = work.data();
  cvt.len = int(len);
  size_t outBytes = len;
  if (cvt.needed) {
    if (SDL_ConvertAudio(&cvt) < 0) return fail(std::string("cannot convert samples: ") + SDL_GetError());
    outBytes = size_t(cvt.len_cvt);
  }
  const size_t frameBytes = size_t(outChannels) * 2;
  // Drops a trailing partial frame: 1003 bytes of stereo keep 1000, as a frame is 4 bytes.
  outBytes -= outBytes % frameBytes;
  if (outBytes == 0) return fail("no samples");
  std::vector<int16_t> s(outBytes / 2);
  std::memcpy(s.data(), work.data(), outBytes);
  return fromSamples(std::move(name), spec.freq, outChannels, std::move(s));
}

std::string AudioClips::fileFor(const World& world, const std::string& name) {
  const bool hasExt = name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0;
  return world.assetPath("audio/" + name + (hasExt ? "" : ".wav"));
}

AudioClipPtr AudioClips::load(const World& world, const std::string& name) {
  const std::string file = fileFor(world, name);
  // A hit may be null: a file that would not decode is cached as well, so its warning comes once
  // and it is not tried again until clear().
  if (auto it = cache().find(file); it != cache().end()) return it->second;
  // A name without a file is a content fault like any missing reference; a file that is there
  // but will not play only silences that one clip.
  std::string bytes, err;
  // A name containing ".." is refused before any read. The throw comes before the cache is
  // written, so a missing file is looked for again on the next request.
  if (name.find("..") != std::string::npos || !assets::readFile(file, bytes, &err))
    throw LoadError("audio clip '" + name + "': no such file " + file + (err.empty() ? "" : " (" + err + ")"));
  const bool hasExt = name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0;
  // The clip's name loses its extension, so "click" and "click.wav", which share one file and one
  // cache entry, also report the same name.
  auto clip = AudioClip::fromWavBytes(bytes, file, hasExt ? name.substr(0, name.size() - 4) : name, &err);
  if (!clip) {
    log::warn("audio clip '{}' is not a WAV we can play ({}); it stays silent", name, err);
  } else if (const std::string cut = wavCutShort(bytes); !cut.empty()) {
    log::warn("audio clip '{}' is cut short ({}); it plays what is there", name, cut);
  }
  cache()[file] = clip;
  return clip;
}

AudioClipPtr AudioClips::get(const std::string& name) {
  World* w = World::currentOrNull();
  if (!w) {
    log::warn("audio clip '{}' asked for without a world", name);
    return nullptr;
  }
  try {
    return load(*w, name);
  } catch (const LoadError& e) {
    log::warn("{}", e.what());
    return nullptr;
  }
}

size_t AudioClips::cachedCount() { return cache().size(); }
void AudioClips::clear() { cache().clear(); }

void Codec<AudioClipPtr>::load(AudioClipPtr& v, const Json& j, LoadContext&) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) detail::wrongType("audio clip name", j);
  World* w = World::currentOrNull();
  if (!w) throw LoadError("audio clip " + jsonExcerpt(j) + " read without a world");
  v = AudioClips::load(*w, j.get<std::string>());
}

bool saveWav(const std::string& path, const std::vector<int16_t>& samples, int channels, int sampleRate, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    if (error) *error = path + ": cannot open for writing";
    return false;
  }
  auto u32 = [&](uint32_t v) {
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
    out.write(b, 4);
  };
  auto u16 = [&](uint16_t v) {
    const char b[2] = {char(v & 0xff), char((v >> 8) & 0xff)};
    out.write(b, 2);
  };
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for
  // the data header make 36, plus the samples.
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(uint16_t(channels));
  u32(uint32_t(sampleRate));
  // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
  u32(uint32_t(sampleRate * channels * 2));
  u16(uint16_t(channels * 2));
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  for (int16_t s : samples) u16(uint16_t(s));
  // Pushes out buffered bytes so that a late write error shows in the stream state tested next.
  out.flush();
  if (!out) {
    if (error) *error = path + ": write failed";
    return false;
  }
  return true;
}

}  // namespace iw
