#pragma once
// The HUD's team colours, one palette for the whole level: chosen at level start from the
// stored "ColourBlindPalette" setting. The colour-blind-safe palette keeps player, enemy and
// pickups apart for red-green colour blindness (blue, orange, white) on the minimap markers,
// the edge arrows, the lock-on marker and the health bars.
#include "platform/core/Math.h"

namespace iw {

class Store;

struct HudPalette {
  bool colourBlind = false;
  Color player, enemy, pickup;

  static HudPalette standard();
  static HudPalette colourBlindSafe();
  static const HudPalette& current();
  // Sets the palette for the level about to start, and the health bars' team colours with it.
  static void choose(bool colourBlind);
  static void chooseFrom(const Store& store);
};

// The stored text size ("TextSize": 0 normal, 1 large) for every canvas from now on.
void applyTextSize(const Store& store);

// The roles of the things the HUD marks.
enum class HudRole : int32_t { None = 0, Player = 1, Enemy = 2, Pickup = 3 };

}  // namespace iw
