#pragma once

namespace iw {
// The HUD and presentation components: locator, billboards, crowd, hold buttons, minimap and
// ambient effects.
void registerHudTypes();
}  // namespace iw
