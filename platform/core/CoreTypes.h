#pragma once

namespace iw {
// Engine-side component types that scenes may use (none yet beyond plain entities).
void registerCoreTypes();
}  // namespace iw
