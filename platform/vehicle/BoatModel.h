#pragma once
// Puts one of our procedural boat models on the MeshRenderer of its entity, painted with the
// template's colours (any colour left unset takes the style's own).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace iw {

class BoatModel : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  std::string style = "speedboat";  // see BoatMeshes::styles()
  // Unset (negative red) takes the style's colour.
  Color hullColor{-1, 0, 0, 1};
  Color deckColor{-1, 0, 0, 1};
  Color accentColor{-1, 0, 0, 1};
  Color darkColor{-1, 0, 0, 1};
  Color metalColor{-1, 0, 0, 1};

  void awake() override;
};

}  // namespace iw
