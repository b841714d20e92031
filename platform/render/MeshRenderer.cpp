/*
 * Turns mesh and material names into shared objects and keeps the renderer tracked by the render
 * system while it is enabled. resolve() does the first lookup and applies tint, texture and
 * tiling; prepareForDraw() follows names changed later. Both use the stored resolved names and the
 * from-name flags, which tell a looked-up object from one handed in. Materials stay shared until
 * materials() copies them, which own_ records.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSystem.h"

namespace iw {

void MeshRenderer::awake() { resolve(); }

// Its own tinted material copy is made here rather than when the parked effect shows.
void MeshRenderer::prepare() { resolve(); }

void MeshRenderer::onEnable() {
  // resolve() returns at once after its first run, so it does not matter whether awake(),
  // prepare() or this comes first.
  resolve();
  if (auto* rs = world().system<RenderSystem>()) rs->track(this, true);
}

void MeshRenderer::onDisable() {
  if (auto* rs = world().system<RenderSystem>()) rs->track(this, false);
}

// Names from the scene file become a mesh and materials once; code may replace them after.
void MeshRenderer::resolve() {
  if (resolved_) return;
  resolved_ = true;
  if (!mesh_ && !meshName.empty()) {
    mesh_ = MeshLibrary::get(meshName);
    meshFromName_ = true;
    // Kept even when the lookup fails, so prepareForDraw() sees an unchanged name and does not
    // search and log again.
    resolvedMesh_ = meshName;
    if (!mesh_) log::error("{}: MeshRenderer.mesh: no mesh named '{}'", entity().path(), meshName);
  }
  if (materials_.empty() && !materialName.empty()) {
    auto m = Material::shared(materialName);
    materialFromName_ = true;
    resolvedMaterial_ = materialName;
    if (!m) {
      log::error("{}: MeshRenderer.material: no material named '{}'", entity().path(), materialName);
      return;
    }
    materials_.push_back(m);
  }
  // White, no texture and a tiling of 1 leave the material shared. Anything else goes through
  // material(), which copies first, so a tiling of (2, 2) does not show on other renderers using
  // that material.
  const bool tinted = color != Color(1, 1, 1, 1);
  if (tinted || !textureName.empty() || tiling != vec2(1)) {
    Material* own = material();
    if (!own) return;
    if (tinted) own->setColor(color);
    if (!textureName.empty()) {
      auto t = Texture::find(textureName);
      if (!t) log::error("{}: MeshRenderer.texture: no texture named '{}'", entity().path(), textureName);
      else own->setMainTexture(t);
    }
    own->setTextureScale(Material::kMainTex, tiling);
  }
}

void MeshRenderer::prepareForDraw() {
  // A mesh passed to setMesh() wins over a changed name; after a null one, a new name is looked up
  // again.
  if ((meshFromName_ || !mesh_) && meshName != resolvedMesh_) {
    resolvedMesh_ = meshName;
    meshFromName_ = true;
    mesh_ = meshName.empty() ? nullptr : MeshLibrary::get(meshName);
    if (!mesh_ && !meshName.empty()) log::error("{}: MeshRenderer.mesh: no mesh named '{}'", entity().path(), meshName);
  }
  // Once the renderer has its own copies a new name is ignored, since swapping them would drop the
  // tint or texture set on them.
  if ((materialFromName_ || materials_.empty()) && !own_ && materialName != resolvedMaterial_) {
    resolvedMaterial_ = materialName;
    materialFromName_ = true;
    materials_.clear();
    if (!materialName.empty()) {
      if (auto m = Material::shared(materialName)) materials_.push_back(std::move(m));
      else log::error("{}: MeshRenderer.material: no material named '{}'", entity().path(), materialName);
    }
  }
}

void MeshRenderer::setMesh(std::shared_ptr<Mesh> m) {
  mesh_ = std::move(m);
  meshFromName_ = false;
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m) {
  materialFromName_ = false;
  // Before the first resolve(), this keeps the scene's tint and texture off the material passed
  // in; a mesh name is then picked up by prepareForDraw().
  resolved_ = true;
  materials_ = {std::move(m)};
  own_ = false;
}

void MeshRenderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> ms) {
  materialFromName_ = false;
  resolved_ = true;
  materials_ = std::move(ms);
  own_ = false;
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
  if (!own_) {
    // A null entry stays null and keeps its index.
    for (auto& m : materials_)
      if (m) m = std::make_shared<Material>(*m);
    own_ = true;
  }
  return materials_;
}

Material* MeshRenderer::material() {
  auto& ms = materials();
  return ms.empty() ? nullptr : ms[0].get();
}

bool MeshRenderer::isVisible() const {
  const RenderSystem* rs = world().system<RenderSystem>();
  if (!rs || !rs->headless()) return wasVisible_;
  const Frustum* fr = rs->lastCameraFrustum();
  if (!fr || !isActiveAndEnabled()) return false;
  // Must come before the tests below, which read mesh_: the name may have changed since it was
  // last looked up.
  const_cast<MeshRenderer*>(this)->prepareForDraw();
  if (!visible || !mesh_) return false;
  return !frustumCulling || fr->intersects(worldBounds());
}

Bounds MeshRenderer::worldBounds() const {
  if (!mesh_) return {entity().position(), vec3(0)};
  return mesh_->bounds().transformed(entity().localToWorld());
}

void MeshRenderer::describe() {
  TypeBuilder<MeshRenderer>::component("MeshRenderer")
      .field("mesh", &MeshRenderer::meshName)
      .field("material", &MeshRenderer::materialName)
      .field("color", &MeshRenderer::color)
      .field("texture", &MeshRenderer::textureName)
      .field("tiling", &MeshRenderer::tiling)
      .field("visible", &MeshRenderer::visible)
      .field("frustumCulling", &MeshRenderer::frustumCulling)
      .field("sortingOrder", &MeshRenderer::sortingOrder)
      .computed("isVisible", [](MeshRenderer& r) { return r.isVisible(); })
      // A misspelt name would draw nothing (or crash a component that tints the material).
      .check("mesh", [](MeshRenderer& r) {
        // A successful lookup also caches the mesh in the library, so resolve() does not load it a
        // second time.
        if (!r.meshName.empty() && !MeshLibrary::get(r.meshName)) throw LoadError("no mesh named '" + r.meshName + "'");
      })
      .check("material", [](MeshRenderer& r) {
        std::string why;
        if (!r.materialName.empty() && !Material::shared(r.materialName, &why)) throw LoadError(why);
      })
      .check("texture", [](MeshRenderer& r) {
        if (!r.textureName.empty() && !Texture::find(r.textureName))
          throw LoadError("no texture named '" + r.textureName + "'");
      });
}

}  // namespace iw
