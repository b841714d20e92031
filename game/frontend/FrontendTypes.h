#pragma once

namespace iw {
// The main menu's components and the vehicle catalogue, for scene and data files.
void registerFrontendTypes();
}  // namespace iw
