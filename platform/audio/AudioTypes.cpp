/*
 * Runs the describe step of both audio component types together.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioSource.h"

namespace iw {

void registerAudioTypes() {
  AudioSource::describe();
  AudioListener::describe();
}

}  // namespace iw
