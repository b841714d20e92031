#include "platform/render/RenderTypes.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Texture.h"
#include "platform/render/RenderCodecs.h"

namespace iw {

void registerRenderTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  registerEnum<ClearFlags>({{"Skybox", int(ClearFlags::Skybox)},
                            {"SolidColor", int(ClearFlags::SolidColor)},
                            {"Depth", int(ClearFlags::Depth)},
                            {"Nothing", int(ClearFlags::Nothing)}});
  registerEnum<LightType>({{"Directional", int(LightType::Directional)}, {"Point", int(LightType::Point)}});
  registerEnum<FogMode>({{"Off", int(FogMode::Off)}, {"Linear", int(FogMode::Linear)}, {"Exp2", int(FogMode::Exp2)}});

  TypeBuilder<Camera>::component("Camera")
      .field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("depth", &Camera::depth)
      .field("rect", &Camera::rect)
      .field("clearFlags", &Camera::clearFlags)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("orthographic", &Camera::orthographic)
      .field("orthographicSize", &Camera::orthographicSize)
      .field("depthTextureMode", &Camera::depthTextureMode)
      .field("targetTexture", &Camera::targetTexture)
      .computed("aspect", [](Camera& c) { return c.aspect(); })
      .op("WorldToScreenPoint", &Camera::worldToScreenPoint)
      .op("ScreenToWorldPoint", &Camera::screenToWorldPoint)
      .op("WorldToViewportPoint", &Camera::worldToViewportPoint)
      .op("ViewportToWorldPoint", &Camera::viewportToWorldPoint)
      .check("fieldOfView", [](Camera& c) {
        if (!(c.fieldOfView > 0 && c.fieldOfView < 180))
          throw LoadError("must be between 0 and 180 degrees, found " + std::to_string(c.fieldOfView));
      });

  TypeBuilder<Light>::component("Light")
      .field("lightType", &Light::type)  // "type" names the component itself in scene files
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range);

  TypeBuilder<Environment>::component("Environment")
      .field("ambient", &Environment::ambient)
      .field("fogMode", &Environment::fogMode)
      .field("fogColor", &Environment::fogColor)
      .field("fogStart", &Environment::fogStart)
      .field("fogEnd", &Environment::fogEnd)
      .field("fogDensity", &Environment::fogDensity)
      .field("skyTop", &Environment::skyTop)
      .field("skyHorizon", &Environment::skyHorizon)
      .field("skyBottom", &Environment::skyBottom)
      .field("sunSize", &Environment::sunSize)
      .field("sunGlow", &Environment::sunGlow);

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
