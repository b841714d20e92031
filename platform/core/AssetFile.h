#pragma once
// The one way the engine and the game read an asset (scenes, templates, data, shaders, textures,
// sounds, fonts). It goes through SDL's RWops, so on a phone the same code reads from the app
// package's assets, where plain file streams cannot reach.
#include <string>

namespace iw::assets {

// The whole file into out. On failure out is left empty and error (if given) names the path and why.
bool readFile(const std::string& path, std::string& out, std::string* error = nullptr);

}  // namespace iw::assets
