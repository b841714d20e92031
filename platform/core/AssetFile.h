#pragma once
// The one way the engine and the game read an asset (scenes, templates, data, shaders, textures,
// sounds, fonts). It goes through SDL's RWops, so on a phone the same code reads from the app
// package's assets, where plain file streams cannot reach.
#include <cstddef>
#include <string>

namespace iw::assets {

// Larger files are refused; no asset comes near this.
constexpr size_t kMaxAssetBytes = size_t(256) << 20;

// The whole file into out. On failure out is left empty and error (if given) names the path and
// why. A file longer than maxBytes (or a stream that does not end) is refused.
bool readFile(const std::string& path, std::string& out, std::string* error = nullptr,
              size_t maxBytes = kMaxAssetBytes);

}  // namespace iw::assets
