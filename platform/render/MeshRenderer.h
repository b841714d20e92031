#pragma once
// Draws a mesh with its entity's transform. Materials are shared until material()/materials()
// is called, which gives this renderer its own copies (copy on write).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Geometry.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace iw {

class MeshRenderer : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  // Scene-file fields: {"type":"MeshRenderer","mesh":"cube","material":"lit","color":"#ff8800",
  // "texture":"checker","tiling":[2,2]}. Unknown names are logged errors naming the entity.
  std::string meshName;
  std::string materialName = "lit";
  Color color{1, 1, 1, 1};
  std::string textureName;
  vec2 tiling{1, 1};
  bool visible = true;          // false: kept but not drawn
  // Set by a pre-cull hook: the camera about to render would see nothing of it (cleared once
  // that camera has built its draw list).
  bool skipForThisCamera = false;
  bool frustumCulling = true;   // false for meshes that move their vertices per camera
  int sortingOrder = 0;         // added to the material's queue

  void awake() override;
  void prepare() override;
  void onEnable() override;
  void onDisable() override;

  std::shared_ptr<Mesh> mesh() const { return mesh_; }
  void setMesh(std::shared_ptr<Mesh> m);

  // Shared materials: changing them changes every renderer that uses them.
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
  void setSharedMaterial(std::shared_ptr<Material> m);
  void setSharedMaterials(std::vector<std::shared_ptr<Material>> ms);
  // This renderer's own copies, made on first call.
  Material* material();
  const std::vector<std::shared_ptr<Material>>& materials();
  bool hasOwnMaterials() const { return own_; }

  // World bounds of the mesh (empty box at the position without a mesh).
  Bounds worldBounds() const;
  // Whether the last rendered camera saw it (culling result). Headless runs draw nothing, so
  // they test it against that camera's frustum only when asked.
  bool isVisible() const;

  // For the renderer: picks up a changed meshName / materialName set from code after awake.
  void prepareForDraw();
  bool wasVisible_ = false;

 private:
  void resolve();
  std::shared_ptr<Mesh> mesh_;
  std::vector<std::shared_ptr<Material>> materials_;
  bool own_ = false;
  bool resolved_ = false;
  bool meshFromName_ = false;
  bool materialFromName_ = false;
  std::string resolvedMesh_, resolvedMaterial_;
};

}  // namespace iw
