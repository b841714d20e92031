/*
 * Converts points between world, viewport and screen space for a camera, and finds the cameras of
 * a world. Conversions build on one another: the target size and rect give the pixel rectangle,
 * that gives the aspect, and the aspect shapes the projection. Viewport coordinates run from 0 to
 * 1 across the pixel rectangle, and the z of a converted point carries its view depth. Enabling
 * and disabling keep the renderer's camera list current; a world without a renderer is searched
 * through its components instead.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/core/Entity.h"
#include "platform/core/World.h"
#include "platform/render/RenderCodecs.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"

namespace iw {

void Camera::onEnable() {
  if (auto* rs = world().system<RenderSystem>()) rs->track(this, true);
}
void Camera::onDisable() {
  if (auto* rs = world().system<RenderSystem>()) rs->track(this, false);
}

namespace {
// The world's enabled cameras in enable order: the renderer's list, or (a world that draws
// nothing) read from its entities.
std::vector<Camera*> enabledCameras(const World& w) {
  if (auto* rs = w.system<RenderSystem>()) return rs->enabledCameras();
  std::vector<Camera*> out;
  for (Camera* c : w.findComponents<Camera>())
    if (c->isActiveAndEnabled()) out.push_back(c);
  return out;
}
}  // namespace

// A null world means the current one, and with no current world the list is empty. The stable sort
// keeps cameras of equal depth in the order they were listed: depths 0, -1, 0 come out as -1, then
// the two zeros as before.
std::vector<Camera*> Camera::all(const World* world) {
  if (!world) world = World::currentOrNull();
  if (!world) return {};
  std::vector<Camera*> out = enabledCameras(*world);
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

// The first tagged camera in list order wins; depth plays no part.
Camera* Camera::main() {
  const World* w = World::currentOrNull();
  if (!w) return nullptr;
  if (auto* rs = w->system<RenderSystem>()) {
    for (Camera* c : rs->enabledCameras())
      if (c->entity().tag == "MainCamera") return c;
    return nullptr;
  }
  for (Camera* c : enabledCameras(*w))
    if (c->entity().tag == "MainCamera") return c;
  return nullptr;
}

vec2 Camera::targetSize() const {
  if (targetTexture) return vec2(float(targetTexture->width()), float(targetTexture->height()));
  return vec2(float(Screen::width()), float(Screen::height()));
}

vec4 Camera::pixelRect() const {
  const vec2 t = targetSize();
  // Both edges are clamped, not the width, so a rect hanging over the border is cut there. For
  // rect (0.5, 0, 1, 1) on an 800 by 600 target the edges are 0.5 and 1, giving (400, 0, 400,
  // 600).
  const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
  const float x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
  return vec4(x0 * t.x, y0 * t.y, std::max(0.0f, x1 - x0) * t.x, std::max(0.0f, y1 - y0) * t.y);
}

float Camera::aspect() const {
  if (aspectOverride_ > 0) return aspectOverride_;
  const vec4 r = pixelRect();
  // An empty rectangle has no ratio; 1 avoids dividing by zero.
  return r.w > 0 ? r.z / r.w : 1.0f;
}

mat4 Camera::projectionMatrix() const {
  // Keeps near above zero and far beyond near, since equal planes would make the projection divide
  // by zero.
  const float n = std::max(nearClipPlane, 1e-4f);
  const float f = std::max(farClipPlane, n + 1e-3f);
  if (orthographic) {
    // The size is half the visible height: size 5 at aspect 2 shows 10 by 20 units.
    const float h = orthographicSize, w = orthographicSize * aspect();
    return glm::ortho(-w, w, -h, h, n, f);
  }
  return perspective(fieldOfView, aspect(), n, f);
}

mat4 Camera::worldToCameraMatrix() const { return viewMatrix(entity().position(), entity().rotation()); }

vec3 Camera::worldToViewportPoint(vec3 world) const {
  const vec4 view = worldToCameraMatrix() * vec4(world, 1);
  const vec4 clip = projectionMatrix() * view;
  // A point in the camera's own plane has w near 0, so a tiny value stands in for the divisor.
  const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  const vec2 ndc = vec2(clip) / w;
  // Maps -1..1 to 0..1, so 0.5 becomes 0.75. The camera looks along negative z in view space, so
  // the negated z is positive in front and negative behind.
  return vec3(ndc * 0.5f + 0.5f, -view.z);
}

vec3 Camera::viewportToScreenPoint(vec3 v) const {
  const vec4 r = pixelRect();
  return vec3(r.x + v.x * r.z, r.y + v.y * r.w, v.z);
}

vec3 Camera::screenToViewportPoint(vec3 s) const {
  const vec4 r = pixelRect();
  // Inverse of viewportToScreenPoint; an axis with no extent yields 0.
  return vec3(r.z > 0 ? (s.x - r.x) / r.z : 0, r.w > 0 ? (s.y - r.y) / r.w : 0, s.z);
}

vec3 Camera::worldToScreenPoint(vec3 world) const { return viewportToScreenPoint(worldToViewportPoint(world)); }

vec3 Camera::viewportToWorldPoint(vec3 v) const {
  // The line through the viewport point from the near to the far plane, in view space, then
  // the point on it at view depth v.z.
  const mat4 invP = glm::inverse(projectionMatrix());
  const vec2 ndc = vec2(v) * 2.0f - 1.0f;
  vec4 a = invP * vec4(ndc, -1, 1);
  vec4 b = invP * vec4(ndc, 1, 1);
  // The inverse projection gives homogeneous points, so they need this divide before their depths
  // can be compared.
  a /= a.w;
  b /= b.w;
  const float da = -a.z, db = -b.z;
  // With planes at depths 1 and 101, a depth of 51 gives t = 0.5. t is not clamped, so depths
  // outside the planes extend the line.
  const float t = std::abs(db - da) > 1e-12f ? (v.z - da) / (db - da) : 0.0f;
  const vec3 view = vec3(a) + (vec3(b) - vec3(a)) * t;
  return vec3(cameraToWorldMatrix() * vec4(view, 1));
}

vec3 Camera::screenToWorldPoint(vec3 s) const { return viewportToWorldPoint(screenToViewportPoint(s)); }

// The ray starts on the near plane, not at the camera's position, which also suits orthographic
// cameras, whose rays are parallel.
Ray Camera::viewportPointToRay(vec2 v) const {
  const vec3 a = viewportToWorldPoint(vec3(v, nearClipPlane));
  const vec3 b = viewportToWorldPoint(vec3(v, farClipPlane));
  return {a, glm::normalize(b - a)};
}

Ray Camera::screenPointToRay(vec2 s) const { return viewportPointToRay(vec2(screenToViewportPoint(vec3(s, 0)))); }

void Camera::describe() {
  registerEnum<ClearFlags>({{"Skybox", int(ClearFlags::Skybox)},
                            {"SolidColor", int(ClearFlags::SolidColor)},
                            {"Depth", int(ClearFlags::Depth)},
                            {"Nothing", int(ClearFlags::Nothing)}});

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
        // The negated test also rejects NaN.
        if (!(c.fieldOfView > 0 && c.fieldOfView < 180))
          throw LoadError("must be between 0 and 180 degrees, found " + std::to_string(c.fieldOfView));
      });
}

}  // namespace iw
