/*
 * Builds a sound entity in a fixed order, create, pose, parent, configure and then play, so that
 * play() starts with the clip and its settings already in place.
 */
#include "game/hud/AudioSourceFactory.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace iw {

AudioSource* AudioSourceFactory::NewAudioSource(Entity* go, const std::string& audioName, float minDistance, float volume,
                                                const AudioClipPtr& audioClip, bool loop, bool playNow,
                                                bool destroyAfterFinished) {
  // Without a parent there is no entity to take the world from, so the current one is used.
  World& world = go ? go->world() : World::current();
  if (!go) log::warn("NewAudioSource('{}'): no parent entity given, the source is made at the origin", audioName);
  Entity* e = world.createEntity(audioName);
  if (go) {
    e->setPositionAndRotation(go->position(), go->rotation());
    e->setParent(go, true);
  }
  auto* src = e->addComponent<AudioSource>();
  src->minDistance = minDistance;
  src->volume = volume;
  src->clip = audioClip;
  src->loop = loop;
  src->spatialBlend = 1.0f;
  if (playNow) src->play();
  if (destroyAfterFinished) {
    // The delay is one clip length counted from this call, whether or not the source loops or was
    // started.
    if (audioClip) world.destroy(e, audioClip->length());
    else world.destroy(e);
  }
  if (go && e->parent() != go) e->setParent(go, true);
  return src;
}

}  // namespace iw
