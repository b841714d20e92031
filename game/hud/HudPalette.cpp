/*
 * Keeps one shared palette and switches it as a whole. choose overwrites it in place, so
 * references from current() stay valid and show the new colours, and then passes the player and
 * enemy colours to the health bars. The text scale is set separately from the same store.
 */
#include "game/hud/HudPalette.h"

#include "game/level/StoreKeys.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/store/Store.h"
#include "platform/ui/Graphic.h"

namespace iw {

namespace {
HudPalette g_current = HudPalette::standard();
}

HudPalette HudPalette::standard() {
  HudPalette p;
  p.colourBlind = false;
  p.player = Color(0.30f, 1.0f, 0.56f);   // #4dff8f
  p.enemy = Color(1.0f, 0.29f, 0.23f);    // #ff4b3a
  p.pickup = Color(1.0f, 0.82f, 0.40f);   // #ffd166
  return p;
}

HudPalette HudPalette::colourBlindSafe() {
  HudPalette p;
  p.colourBlind = true;
  p.player = Color(0.231f, 0.510f, 0.965f);  // #3b82f6
  p.enemy = Color(0.961f, 0.620f, 0.043f);   // #f59e0b
  p.pickup = Color(1.0f, 1.0f, 1.0f);
  return p;
}

const HudPalette& HudPalette::current() { return g_current; }

void HudPalette::choose(bool colourBlind) {
  g_current = colourBlind ? colourBlindSafe() : standard();
  HealthBar::TeamColours team;
  team.on = colourBlind;
  team.player = g_current.player;
  team.enemy = g_current.enemy;
  HealthBar::setTeamColours(team);
}

// Only a stored 1 selects the colour-blind palette; a missing setting or another number gives the
// standard one.
void HudPalette::chooseFrom(const Store& store) { choose(store.getInt(keys::ColourBlindPalette, 0) == 1); }

void applyTextSize(const Store& store) {
  ui::setTextScale(store.getInt(keys::TextSize, 0) == 1 ? ui::kLargeTextScale : 1.0f);
}

}  // namespace iw
