#pragma once

namespace iw {
// AudioSource and AudioListener for scene and template files.
void registerAudioTypes();
}  // namespace iw
