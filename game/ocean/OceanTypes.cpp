/*
 * Calls describe() on three component types so that one call registers them.
 */
#include "game/ocean/OceanTypes.h"

#include "game/ocean/CausticsImageEffect.h"
#include "game/ocean/Ocean.h"

namespace iw {

void registerOceanTypes() {
  Ocean::describe();
  OceanCamera::describe();
  CausticsImageEffect::describe();
}

}  // namespace iw
