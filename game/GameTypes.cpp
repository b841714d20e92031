#include "game/GameTypes.h"

#include "platform/core/CoreTypes.h"

namespace iw {

void registerAllTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  registerCoreTypes();
}

}  // namespace iw
