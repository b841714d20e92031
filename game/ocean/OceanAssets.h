#pragma once
// The ocean's materials, built in code around the generated surface and caustics patterns.
#include <memory>

#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace iw::ocean {

// Generated once per run and shared (the pixels stay cached; GPU copies follow the context).
std::shared_ptr<Texture> waveNormalTexture(int which);  // 0 or 1
std::shared_ptr<Texture> foamTexture();
std::shared_ptr<Texture> causticsTexture();

// A fresh "OceanWater" material: ocean shader, both normal maps, foam map and the deep-water
// colour and intensities.
std::shared_ptr<Material> makeOceanMaterial();
// A fresh "Caustics" material for CausticsImageEffect.
std::shared_ptr<Material> makeCausticsMaterial();

}  // namespace iw::ocean
