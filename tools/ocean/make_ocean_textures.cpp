// Writes the ocean's generated patterns as PNG files for a look: make_ocean_textures OUT_DIR
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdio>
#include <string>

#include "game/ocean/OceanTextures.h"

int main(int argc, char** argv) {
  // Without an argument the files go to the current directory. The folder must already exist, as
  // nothing here creates it.
  const std::string dir = argc > 1 ? argv[1] : ".";
  using namespace iw::ocean;
  const struct {
    const char* name;
    PixelImage img;
  } out[] = {
      {"ocean_normal0.png", makeWaveNormalMap(256, 11, 0.9f)},
      {"ocean_normal1.png", makeWaveNormalMap(256, 23, 0.9f)},
      {"ocean_foam.png", makeFoamMap(256, 5)},
      {"caustics.png", makeCausticsPattern(256, 7)},
  };
  for (auto& o : out) {
    const std::string path = dir + "/" + o.name;
    // Pixels are four bytes each and rows are tightly packed, so a width of 256 gives a stride of
    // 1024. A return of 0 means failure and ends the run, leaving files already written in place.
    if (!stbi_write_png(path.c_str(), o.img.width, o.img.height, 4, o.img.rgba.data(), o.img.width * 4)) {
      std::fprintf(stderr, "could not write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
