#pragma once
// Sound clips: 16-bit PCM read from WAV files, shared by name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Reflection.h"

namespace iw {

class World;

class AudioClip {
 public:
  std::string name;
  int sampleRate = 44100;
  int channels = 1;              // 1 or 2
  std::vector<int16_t> samples;  // interleaved

  size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
  // Length in seconds at pitch 1.
  float length() const { return sampleRate > 0 ? float(frames()) / float(sampleRate) : 0.0f; }

  // Any WAV SDL can read, converted to 16-bit with at most two channels. Null and a message on
  // failure.
  static std::shared_ptr<AudioClip> fromWav(const std::string& file, std::string name, std::string* error);
  // The same from a file's bytes already read; file names it in the error.
  static std::shared_ptr<AudioClip> fromWavBytes(const std::string& bytes, const std::string& file, std::string name,
                                                 std::string* error);
  static std::shared_ptr<AudioClip> fromSamples(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);
};

// The clip cache: "click" is assets/audio/click.wav of the world's asset folder, read once.
class AudioClips {
 public:
  // Throws LoadError naming the clip and the file.
  static std::shared_ptr<AudioClip> load(const World& world, const std::string& name);
  // The current world's clip, or null with a logged warning.
  static std::shared_ptr<AudioClip> get(const std::string& name);
  static std::string fileFor(const World& world, const std::string& name);
  static size_t cachedCount();
  static void clear();
};

// Writes interleaved 16-bit samples as a WAV file (renders and tests use it).
bool saveWav(const std::string& path, const std::vector<int16_t>& samples, int channels, int sampleRate, std::string* error = nullptr);

using AudioClipPtr = std::shared_ptr<AudioClip>;

// Clip fields in scene and template files name the clip: "clip": "click".
template <>
struct Codec<AudioClipPtr> {
  static constexpr const char* name = "audio clip";
  static void load(AudioClipPtr& v, const Json& j, LoadContext&);
  static void copy(AudioClipPtr& d, const AudioClipPtr& s, const CloneMap&) { d = s; }
  static Value view(const AudioClipPtr& v) { return v ? Value::of(v->name) : Value::none(); }
};

}  // namespace iw
