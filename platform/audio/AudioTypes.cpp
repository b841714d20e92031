/*
 * Registers the two audio component types by name, tying the settings of AudioSource, its read-out
 * values and its Play and Stop operations to the members behind them.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioSource.h"

namespace iw {

void registerAudioTypes() {
  // The computed entries run a getter when they are evaluated instead of binding to a stored
  // member, and playingClip yields an empty string while there is no clip to name.
  TypeBuilder<AudioSource>::component("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("spatialBlend", &AudioSource::spatialBlend)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance)
      .computed("isPlaying", [](AudioSource& s) { return s.isPlaying(); })
      .computed("playingClip", [](AudioSource& s) { return s.playingClip() ? s.playingClip()->name : std::string(); })
      .computed("time", [](AudioSource& s) { return s.time(); })
      .computed("playCount", [](AudioSource& s) { return s.playCount(); })
      .op("Play", &AudioSource::play)
      .op("Stop", &AudioSource::stop);
  TypeBuilder<AudioListener>::component("AudioListener");
}

}  // namespace iw
