#pragma once
// Gives a boat its engine sound through AudioSourceFactory: a looping 3D source on a child
// entity, handed to the boat's controller, which sets its pitch and volume from the throttle.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace iw {


class VehicleEngineSound : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  AudioClipPtr clip;
  float minDistance = 8;
  float volume = 0.5f;
  Ref<AudioSource> source;  // the made source (not a scene setting)

  void start() override;
};

}  // namespace iw
