/*
 * Has the four component types describe themselves once per process; the static flag makes later
 * calls return at once, so repeated calls are harmless.
 */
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
  Camera::describe();
  Light::describe();
  Environment::describe();
  MeshRenderer::describe();
}

}  // namespace iw
