/*
 * A set of independent components that share nothing but the world's clock. Some work out their
 * state afresh from the absolute time, like the bobbing height and the water offsets, so they
 * cannot drift. Others add up deltaTime, like the drifting texture, the fireball's timers and the
 * flash. Renderers, materials and lights are checked before use, and a missing one just means
 * nothing is drawn differently.
 */
#include "game/hud/AmbientEffects.h"

#include <cmath>
#include <numbers>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace iw {

// ---- Floater

float Floater::bob(float t, float amp, float freq) {
  // A full cycle takes 2 / freq seconds, since the angle is pi * t * freq. With amp 0.5 and freq 1
  // the top, 0.5, comes at t = 0.5 and the bottom at 1.5.
  return std::sin(t * std::numbers::pi_v<float> * freq) * amp;
}

// Taken once; update() sets the position from it each frame, so a later move by other code is
// overwritten.
void Floater::start() { posOffset = entity().position(); }

void Floater::update() {
  const Time& tm = world().time();
  // The spin is multiplied on the left, which keeps its axis vertical however the object is
  // tilted.
  entity().setRotation(angleAxis(tm.deltaTime * degreesPerSecond, kUp) * entity().rotation());
  tempPos = posOffset;
  tempPos.y += bob(tm.fixedTime, amplitude, frequency);
  entity().setPosition(tempPos);
}

// ---- WaterScroll

void WaterScroll::start() {
  // A renderer set beforehand wins over the entity's own.
  if (!WaterRenderer) WaterRenderer = getComponent<MeshRenderer>();
}

void WaterScroll::update() {
  MeshRenderer* r = WaterRenderer.get();
  if (!r) return;
  Material* m = r->material();
  if (!m) return;
  // At speed -0.07 the offset after 10 seconds is -0.7. Changing a speed while running makes the
  // texture jump, as the whole elapsed time is multiplied again.
  const float t = world().time().time;
  m->setTextureOffset(name1, vec2(t * scrollSpeed1, 0));
  m->setTextureOffset(name2, vec2(t * scrollSpeed2, 0));
}

// ---- Animationtexture

void Animationtexture::lateUpdate() {
  // Advances before the renderer check, so a hidden texture keeps drifting and reappears further
  // along.
  uvOffset += Animationspeed * world().time().deltaTime;
  MeshRenderer* r = getComponent<MeshRenderer>();
  if (!r || !r->enabled()) return;
  if (Material* m = r->material()) m->setTextureOffset("_MainTex", uvOffset);
}

// ---- GraphicExplosion

vec3 GraphicExplosion::channelFactor(float t, float L) {
  // The three sines are a third of a cycle apart and cancel out, so r + g + b stays at 0.75 and
  // the division is sound for any nonzero L. At t = 0 the result is about (0.33, 0.91, -0.24): a
  // weight can be negative.
  constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;
  const float phase = t / L;
  const float r = 0.5f * std::sin(twoPi * phase) + 0.25f;
  const float g = 0.5f * std::sin(twoPi * (phase + 1.0f / 3.0f)) + 0.25f;
  const float b = 0.5f * std::sin(twoPi * (phase + 2.0f / 3.0f)) + 0.25f;
  return vec3(r, g, b) / (r + g + b);
}

// Can run more than once, as it only writes the current timers and the colours of the cycle's
// start.
void GraphicExplosion::primeMaterial() {
  MeshRenderer* rend = getComponent<MeshRenderer>();
  if (!rend) return;
  rend->prepare();
  if (Material* m = rend->material()) {
    m->setVector("_ChannelFactor", vec4(channelFactor(0, 1), 0));
    m->setVector("_Range", vec4(ramptime, 0, 0, 0));
    m->setFloat("_ClipRange", alphatime);
  }
}

void GraphicExplosion::awake() { primeMaterial(); }
void GraphicExplosion::prepare() { primeMaterial(); }

void GraphicExplosion::update() {
  const Time& tm = world().time();
  // Asked once: every later request would fall due after this one, so the fireball lives the
  // same 7 seconds without a growing list of removals.
  if (!removalRequested_) {
    world().destroy(&entity(), kLifetime);
    removalRequested_ = true;
  }
  // Both timers run even without a renderer. After 1 second ramptime is 2 and alphatime 0, which
  // then goes on below zero.
  ramptime += 2.0f * tm.deltaTime;
  alphatime -= tm.deltaTime;
  float L = loopduration;
  // Written as a negation so that NaN is caught as well as 0 and negatives.
  if (!(L > 0)) {
    // A period of 0 would divide by zero; hold the colours at the cycle's start instead.
    if (!warned_) log::warn("GraphicExplosion on '{}': loopduration must be above 0, got {}", entity().path(), loopduration);
    warned_ = true;
    L = 0;
  }
  const vec3 c = L > 0 ? channelFactor(tm.time, L) : channelFactor(0, 1);
  MeshRenderer* rend = getComponent<MeshRenderer>();
  if (!rend) return;
  if (Material* m = rend->material()) {
    m->setVector("_ChannelFactor", vec4(c, 0));
    m->setVector("_Range", vec4(ramptime, 0, 0, 0));
    m->setFloat("_ClipRange", alphatime);
  }
}

// ---- RotateFlareHolder

void RotateFlareHolder::update() {
  const float dt = world().time().deltaTime;
  // Turns do not commute, so the order y, x, z shapes the tumble. Alone they would take 6, 12 and
  // 30 seconds a turn.
  entity().rotate(vec3(0, -60.0f * dt, 0));
  entity().rotate(vec3(-30.0f * dt, 0, 0));
  entity().rotate(vec3(0, 0, -12.0f * dt));
}

// ---- light_control

void light_control::start() {
  if (!Light) Light = getComponent<iw::Light>();
}

void light_control::update() {
  iw::Light* l = Light.get();
  // The countdown starts at 0.5 and stops once it is at 0.1 or less, so the flash lasts about 0.4
  // seconds.
  if (timeout > 0.1f) {
    timeout -= world().time().deltaTime;
    if (l) l->range = 15;
  } else if (l) {
    l->range = 0;
  }
}

void Floater::describe() {
  TypeBuilder<Floater>::component("Floater")
      .field("degreesPerSecond", &Floater::degreesPerSecond)
      .field("amplitude", &Floater::amplitude)
      .field("frequency", &Floater::frequency);
}

void WaterScroll::describe() {
  TypeBuilder<WaterScroll>::component("WaterScroll")
      .field("scrollSpeed1", &WaterScroll::scrollSpeed1)
      .field("scrollSpeed2", &WaterScroll::scrollSpeed2)
      .field("WaterRenderer", &WaterScroll::WaterRenderer)
      .field("name1", &WaterScroll::name1)
      .field("name2", &WaterScroll::name2);
}

void Animationtexture::describe() {
  TypeBuilder<Animationtexture>::component("Animationtexture")
      .field("Animationspeed", &Animationtexture::Animationspeed)
      .computed("uvOffset", [](Animationtexture& a) { return a.offset(); });
}

void GraphicExplosion::describe() {
  TypeBuilder<GraphicExplosion>::component("GraphicExplosion")
      .field("loopduration", &GraphicExplosion::loopduration)
      .computed("ramptime", [](GraphicExplosion& g) { return g.rampTime(); })
      .computed("alphatime", [](GraphicExplosion& g) { return g.alphaTime(); });
}

void RotateFlareHolder::describe() {
  TypeBuilder<RotateFlareHolder>::component("RotateFlareHolder");
}

void light_control::describe() {
  TypeBuilder<light_control>::component("light_control")
      .field("Light", &light_control::Light)
      .computed("timeout", [](light_control& l) { return l.remaining(); });
}

}  // namespace iw
