#pragma once
// Makes configured 3D sound sources as children of an entity (engine sounds, one-off effects).
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace iw {

class Entity;

class AudioSourceFactory {
 public:
  // A new child entity of `go` named `audioName`, at go's world pose, with a fully 3D source.
  // With destroyAfterFinished it goes once the clip has played (in game time), or at the end of
  // the frame when there is no clip. A null `go` gives a root entity at the origin.
  static AudioSource* NewAudioSource(Entity* go, const std::string& audioName, float minDistance, float volume,
                                     const AudioClipPtr& audioClip, bool loop, bool playNow, bool destroyAfterFinished);
};

}  // namespace iw
