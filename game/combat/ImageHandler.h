#pragma once
// The level scene's holder of the boost and shield HUD bars; the level manager hands them to
// the player's vehicle when the level starts. No behaviour of its own.
#include "platform/core/Component.h"
#include "platform/ui/Graphic.h"

namespace iw {

class ImageHandler : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  // ImageHandler::instance: the stored single instance; while none is stored (or it has been
  // removed) the first active ImageHandler of the loaded scenes, which is then stored. Null
  // when there is none. Reads like a pointer: `if (ImageHandler::instance)`,
  // `ImageHandler::instance->power`.
  struct Accessor {
    ImageHandler* get() const;
    ImageHandler* operator->() const { return get(); }
    operator ImageHandler*() const { return get(); }
  };
  static inline Accessor instance;

  Ref<Entity> powerBar;
  Ref<ui::Image> power;
  Ref<Entity> shield;
  Ref<ui::Image> shieldBar;

 private:
  static inline Ref<ImageHandler> stored_;
};

}  // namespace iw
