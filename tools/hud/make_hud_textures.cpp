// Writes the HUD's generated pictures as PNG files: make_hud_textures OUT_DIR
// Build: g++ -std=c++20 -O2 -I. tools/hud/make_hud_textures.cpp game/hud/HudTextures.cpp -o /tmp/make_hud_textures
// then run it with assets/textures/hud.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdio>
#include <string>

#include "game/hud/HudTextures.h"

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  using namespace iw::hud;
  const struct {
    const char* name;
    HudImage img;
  } out[] = {
      {"lock_on.png", makeLockOnMarker()},
      {"locked.png", makeLockedMarker()},
      {"crosshair.png", makeCrosshair()},
      {"crowd.png", makeCrowdSheet()},
      {"banner.png", makeBanner()},
      {"flare.png", makeFlare()},
      {"pickup_bolt.png", makePickupIcon(PickupIcon::Bolt)},
      {"pickup_shield.png", makePickupIcon(PickupIcon::Shield)},
      {"pickup_plus.png", makePickupIcon(PickupIcon::Plus)},
  };
  for (auto& o : out) {
    const std::string path = dir + "/" + o.name;
    if (!stbi_write_png(path.c_str(), o.img.width, o.img.height, 4, o.img.rgba.data(), o.img.width * 4)) {
      std::fprintf(stderr, "could not write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
