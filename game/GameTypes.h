#pragma once

namespace iw {
// Registers every component and record type of the game (and of the engine modules) once.
void registerAllTypes();
}  // namespace iw
