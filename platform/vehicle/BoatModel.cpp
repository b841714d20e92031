/*
 * Dresses an entity as a boat when it awakes: it looks up the style, puts the shared mesh on a
 * MeshRenderer and gives that renderer fresh materials for this boat. Boats of one style can
 * therefore differ in colour while sharing geometry.
 */
#include "platform/vehicle/BoatModel.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/vehicle/BoatMeshes.h"

namespace iw {

void BoatModel::awake() {
  const BoatStyle* st = BoatMeshes::style(style);
  if (!st) {
    // Lists the valid names in the error, then leaves the entity's renderer untouched.
    std::string known;
    for (auto& n : BoatMeshes::styles()) known += (known.empty() ? "" : ", ") + n;
    log::error("{}: BoatModel.style: no boat style '{}' (known: {})", entity().path(), style, known);
    return;
  }
  auto* mr = getComponent<MeshRenderer>();
  if (!mr) mr = entity().addComponent<MeshRenderer>();
  mr->setMesh(BoatMeshes::mesh(style));
  // Listed in BoatPaint order, because material i paints sub-mesh i. Only red is tested, so a
  // colour with red 0 counts as set.
  const Color paints[kPaintCount] = {
      hullColor.r >= 0 ? hullColor : st->hullColor,       deckColor.r >= 0 ? deckColor : st->deckColor,
      accentColor.r >= 0 ? accentColor : st->accentColor, darkColor.r >= 0 ? darkColor : st->darkColor,
      metalColor.r >= 0 ? metalColor : st->metalColor};
  const float smooth[kPaintCount] = {0.55f, 0.2f, 0.5f, 0.9f, 0.75f};
  std::vector<std::shared_ptr<Material>> mats;
  for (int i = 0; i < kPaintCount; ++i) {
    auto m = Material::create("lit");
    // Leaves early with the mesh set but no materials assigned.
    if (!m) return;
    m->name = "boat_" + style + "_" + std::to_string(i);
    m->setColor(paints[i]);
    m->setFloat(Material::kSmoothness, smooth[i]);
    mats.push_back(std::move(m));
  }
  mr->setSharedMaterials(std::move(mats));
}

void BoatModel::describe() {
  TypeBuilder<BoatModel>::component("BoatModel")
      .field("style", &BoatModel::style)
      .field("hullColor", &BoatModel::hullColor)
      .field("deckColor", &BoatModel::deckColor)
      .field("accentColor", &BoatModel::accentColor)
      .field("darkColor", &BoatModel::darkColor)
      .field("metalColor", &BoatModel::metalColor);
}

}  // namespace iw
