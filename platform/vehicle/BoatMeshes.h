#pragma once
// Our boat models, built from code: a hull from the renderer's hull generator plus cabins,
// windshields, guns, rams and fans. Every model has five sub-meshes, one per paint:
// 0 hull sides, 1 deck, 2 accent (cabin, stripes), 3 dark (glass, rubber), 4 metal (guns, rams).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"

namespace iw {

enum BoatPaint : int { kPaintHull = 0, kPaintDeck, kPaintAccent, kPaintDark, kPaintMetal, kPaintCount };

struct BoatStyle {
  std::string name;
  HullShape hull;
  // Colours a template gets when it sets none.
  Color hullColor, deckColor, accentColor, darkColor, metalColor;
};

class BoatMeshes {
 public:
  // "speedboat", "gunboat", "hovercraft", "armoured" (player boats), "raider", "ironclad",
  // "interceptor", "brute" (enemies).
  static const std::vector<std::string>& styles();
  static const BoatStyle* style(const std::string& name);
  // Built once per style and shared; null for an unknown style.
  static std::shared_ptr<Mesh> mesh(const std::string& name);
};

}  // namespace iw
