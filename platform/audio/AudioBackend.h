#pragma once
// What the AudioSystem needs from an output: voices that play clips.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"

namespace iw {

struct VoiceParams {
  float gain = 1;
  float pitch = 1;
  bool loop = false;
  bool positional = false;  // false: centred on the listener
  vec3 position{0};
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string name() const = 0;
  virtual bool audible() const = 0;
  // 0 when no voice can be had.
  virtual uint32_t createVoice() = 0;
  virtual void destroyVoice(uint32_t v) = 0;
  // From the start, cutting off what the voice played.
  virtual void start(uint32_t v, const AudioClipPtr& clip, const VoiceParams& p) = 0;
  virtual void stop(uint32_t v) = 0;
  virtual void setParams(uint32_t v, const VoiceParams& p) = 0;
  // Playing (or held by the global pause), and the position in seconds.
  virtual bool state(uint32_t v, float& seconds) = 0;
  virtual void setListener(vec3 position, vec3 forward, vec3 up, float gain) = 0;
  virtual void setPaused(bool paused) = 0;
  // The frame's time has passed; loopback mixes it into `out`.
  virtual void advance(float seconds, std::vector<int16_t>* out) = 0;
};

std::unique_ptr<AudioBackend> makeSilentBackend();
// Null (reason in `error`) when OpenAL cannot open the device.
std::unique_ptr<AudioBackend> makeOpenAlBackend(bool loopback, int loopbackRate, std::string* error);

}  // namespace iw
