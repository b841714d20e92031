/*
 * Stands in for a device by keeping, for each voice, its clip, parameters, position and playing
 * flag in a map. start fills a voice, advance moves it by frame time and ends or wraps it, and
 * state reads it back. Map nodes circulate between voices_ and spare_, so creating a voice
 * normally reuses a node.
 */
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace iw {

namespace {

// Plays nothing but keeps every voice's clip, position and end exactly as a device would.
class SilentBackend final : public AudioBackend {
 public:
  std::string name() const override { return "silent"; }
  bool audible() const override { return false; }
  SilentBackend() {
    // Spare nodes, so that voices coming and going in play allocate nothing.
    voices_.reserve(kSpare);
    // The keys are placeholders that only have to differ; createVoice overwrites them when it
    // reuses a node.
    for (uint32_t i = 1; i <= kSpare; ++i) voices_.emplace(UINT32_MAX - i, Voice{});
    while (!voices_.empty()) spare_.push_back(voices_.extract(voices_.begin()));
  }
  uint32_t createVoice() override {
    ++next_;
    if (!spare_.empty()) {
      auto node = std::move(spare_.back());
      spare_.pop_back();
      // An extracted node's key may be changed, which gives the voice a new id without allocating.
      // Ids count up from 1 and are not taken from destroyed voices, so a stale id does not reach
      // a newer voice.
      node.key() = next_;
      node.mapped() = Voice{};
      voices_.insert(std::move(node));
    } else {
      voices_[next_] = Voice{};
    }
    return next_;
  }
  void destroyVoice(uint32_t v) override {
    auto it = voices_.find(v);
    if (it == voices_.end()) return;
    auto node = voices_.extract(it);
    node.mapped() = Voice{};  // lets go of the clip
    if (spare_.size() < kSpare) spare_.push_back(std::move(node));
  }
  void start(uint32_t v, const AudioClipPtr& clip, const VoiceParams& p) override {
    auto it = voices_.find(v);
    if (it == voices_.end()) return;
    // Replaces the whole voice, so a restart begins at 0. With a null or empty clip it is not
    // playing, which is why advance can use the clip of a playing voice unchecked.
    it->second = Voice{clip, p, 0.0, clip != nullptr && clip->frames() > 0};
  }
  void stop(uint32_t v) override {
    if (auto it = voices_.find(v); it != voices_.end()) {
      it->second.playing = false;
      it->second.pos = 0;
    }
  }
  void setParams(uint32_t v, const VoiceParams& p) override {
    if (auto it = voices_.find(v); it != voices_.end()) it->second.params = p;
  }
  bool state(uint32_t v, float& seconds) override {
    auto it = voices_.find(v);
    if (it == voices_.end()) return false;
    seconds = float(it->second.pos);
    return it->second.playing;
  }
  void setListener(vec3, vec3, vec3, float) override {}
  void setPaused(bool p) override { paused_ = p; }
  void advance(float seconds, std::vector<int16_t>*) override {
    if (paused_) return;
    for (auto& [id, v] : voices_) {
      if (!v.playing) continue;
      const double len = v.clip->length();
      v.pos += double(seconds) * double(std::max(v.params.pitch, 0.0f));
      if (v.pos >= len) {
        if (v.params.loop && len > 0) {
          // Keeps the overshoot, so loops stay in time: a 2 s clip at 1.9 s, advanced by 0.25 s at
          // pitch 1, goes on from 0.15 s.
          v.pos = std::fmod(v.pos, len);
        } else {
          v.playing = false;
          v.pos = 0;
        }
      }
    }
  }

 private:
  struct Voice {
    AudioClipPtr clip;
    VoiceParams params;
    double pos = 0;
    bool playing = false;
  };
  static constexpr uint32_t kSpare = 256;
  std::unordered_map<uint32_t, Voice> voices_;
  std::vector<std::unordered_map<uint32_t, Voice>::node_type> spare_;
  uint32_t next_ = 0;
  bool paused_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> makeSilentBackend() { return std::make_unique<SilentBackend>(); }

}  // namespace iw
