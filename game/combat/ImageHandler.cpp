/*
 * Looks up the holder of the HUD bars on demand and registers its fields by name.
 */
#include "game/combat/ImageHandler.h"

#include "platform/core/World.h"

namespace iw {

ImageHandler* ImageHandler::Accessor::get() const {
  if (ImageHandler* h = stored_.get()) return h;
  World* w = World::currentOrNull();
  if (!w) return nullptr;
  ImageHandler* found = w->findComponent<ImageHandler>();
  // A miss stores null too, so later calls search again until a holder turns up.
  stored_ = found;
  return found;
}

void ImageHandler::describe() {
  TypeBuilder<ImageHandler>::component("ImageHandler")
      .field("powerBar", &ImageHandler::powerBar)
      .field("power", &ImageHandler::power)
      .field("shield", &ImageHandler::shield)
      .field("shieldBar", &ImageHandler::shieldBar);
}

}  // namespace iw
