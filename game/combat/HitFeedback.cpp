#include "game/combat/HitFeedback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Gui.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/WaterSurface.h"
#include "game/GameTags.h"

namespace iw {

namespace {

constexpr float kGravity = 9.81f;

// A soft round dot, white, alpha falling off from the centre: sparks, spray, fire and smoke.
std::shared_ptr<Texture> dotTexture() {
  static std::shared_ptr<Texture> tex;
  if (tex) return tex;
  constexpr int n = 32;
  Image img;
  img.width = img.height = n;
  img.rgba.assign(size_t(n * n * 4), 255);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = (float(x) + 0.5f) / n * 2 - 1, dy = (float(y) + 0.5f) / n * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
      img.rgba[size_t((y * n + x) * 4 + 3)] = uint8_t(255.0f * a * a * (3 - 2 * a));
    }
  tex = Texture::fromImage(img, false);
  tex->name = "hit_dot";
  tex->wrapMode = WrapMode::Clamp;
  return tex;
}

std::shared_ptr<Material> particleMaterial(BlendMode blend, int queueOffset) {
  auto m = Material::create("unlit");
  if (!m) return nullptr;
  m->name = blend == BlendMode::Additive ? "hit_glow" : "hit_puff";
  m->blend = blend;
  m->depthWrite = false;
  m->cull = CullMode::Off;
  m->renderQueue = kQueueTransparent + queueOffset;
  m->setMainTexture(dotTexture());
  m->setColor(Color(1, 1, 1, 1));
  return m;
}

// Sized for every particle up front: rebuilt each frame, it then never grows in play.
std::shared_ptr<Mesh> dynamicMesh(const char* name, int32_t maxParticles) {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  m->markDynamic();
  const size_t n = size_t(std::max(maxParticles, 0));
  m->editPositions().reserve(n * 4);
  m->editUvs().reserve(n * 4);
  m->editColors().reserve(n * 4);
  m->editIndices(0).reserve(n * 6);
  return m;
}

bool isPlayer(const Entity& e) { return e.tag == tags::Player; }

}  // namespace

// ---------------------------------------------------------------- reporting

void HitFeedback::report(const Contact& c, int32_t damage, HealthBar& victim, bool bounce) {
  HitFeedback* fx = instance;
  if (!fx || !fx->isActiveAndEnabled()) return;
  vec3 point(0), normal(0);
  if (!c.points.empty()) {
    for (const ContactPoint& p : c.points) {
      point += p.point;
      normal += p.normal;
    }
    point /= float(c.points.size());
  } else {
    // No manifold point (a glancing touch): halfway between the two bodies.
    const vec3 a = c.partner ? c.partner->position() : vec3(0);
    const vec3 b = c.thisCollider ? c.thisCollider->entity().position() : a;
    point = (a + b) * 0.5f;
  }
  normal = glm::length(normal) > 1e-4f ? glm::normalize(normal) : kUp;
  fx->hit(point, normal, damage, victim, bounce);
}

float HitFeedback::lifeOf(const Number& n) const { return n.kill ? numberSeconds * 1.6f : numberSeconds; }

float HitFeedback::hitStopFor(int32_t damage) const {
  if (damage <= 0) return 0;
  return std::min(maxHitStop, hitStopBase + hitStopPerDamage * float(damage));
}

float HitFeedback::shakeFor(int32_t damage) const {
  if (damage <= 0) return 0;
  return std::min(maxShake, shakePerDamage * float(damage));
}

int HitFeedback::fontSizeFor(int32_t damage) { return 28 + std::clamp(damage, 0, 60) / 3; }

void HitFeedback::hit(vec3 point, vec3 normal, int32_t damage, HealthBar& victim, bool bounce) {
  ++hits_;
  Entity& vessel = victim.entity();
  const bool kill = victim.GetValue() <= 0 && !victim.dead();
  const bool toPlayer = isPlayer(vessel);

  // Both sides of one contact report in the same step at the same point: one burst, one sound.
  const double now = world().time().fixedTimeExact;
  const bool sameContact = bounce || (now == lastBurstTime_ && glm::distance(point, lastBurstPoint_) < 3.0f);
  if (!sameContact) {
    lastBurstTime_ = now;
    lastBurstPoint_ = point;
    ++bursts_;
    sparksAndSpray(point, normal, damage);
  }
  if (kill) {
    sparksAndSpray(point, normal, 60);
    makeWreck(victim);
  }
  if (damage > 0) {
    // A bounce raises the number its ram put up, if that one still shows.
    Number* raised = nullptr;
    if (bounce)
      for (Number& n : numbers_)
        if (n.of == &victim) raised = &n;
    if (raised) {
      raised->value += damage;
      raised->kill = raised->kill || kill;
    } else if (numbers_.size() < 32) {
      numbers_.push_back({point + vec3(0, 1.5f, 0), 0, damage, toPlayer, kill, &victim});
    }
    if (!sameContact || kill) {
      const AudioClipPtr& clip = (kill || damage >= heavyFrom) && heavyClip ? heavyClip : lightClip;
      if (clip) AudioSource::playClipAtPoint(world(), clip, point, volume, 10.0f);
    }
    if (Camera* cam = Camera::main())
      if (auto* follow = cam->entity().getComponent<FollowCamera>()) follow->Shake(shakeFor(kill ? std::max(damage, 40) : damage));
    startHitStop(hitStopFor(kill ? std::max(damage, 40) : damage));
  }
}

// ---------------------------------------------------------------- hit-stop

void HitFeedback::startHitStop(float seconds) {
  if (seconds <= 0) return;
  const float scale = world().time().timeScale;
  if (stopLeft_ > 0) {
    stopLeft_ = std::max(stopLeft_, seconds);
    return;
  }
  // Only a level in play: a paused or finished level keeps its stopped clock.
  if (scale < 1.0f) return;
  stopLeft_ = seconds;
  world().setTimeScale(hitStopScale);
}

void HitFeedback::endHitStop() {
  if (stopLeft_ <= 0) return;
  stopLeft_ = 0;
  // Someone else set the clock meanwhile (pause, fail, complete): theirs stands.
  if (world().time().timeScale == hitStopScale) world().setTimeScale(1);
}

// ---------------------------------------------------------------- particles

void HitFeedback::emit(Kind k, vec3 p, vec3 v, float life, float size, float grow, Color c) {
  if (int32_t(particles_.size()) >= maxParticles) return;
  particles_.push_back({p, v, 0, life, size, grow, c, k});
}

void HitFeedback::sparksAndSpray(vec3 point, vec3 normal, int32_t damage) {
  const int d = std::clamp(damage, 0, 80);
  const int sparks = 10 + d / 2, spray = 6 + d / 4;
  for (int i = 0; i < sparks; ++i) {
    vec3 dir = glm::normalize(vec3(rnd(-1, 1), rnd(0.1f, 1.2f), rnd(-1, 1)) + normal * 0.6f);
    emit(Kind::Spark, point, dir * rnd(6, 15 + d * 0.1f), rnd(0.3f, 0.7f), rnd(0.2f, 0.38f), -0.2f,
         Color(1.0f, rnd(0.55f, 0.85f), 0.25f, 1));
  }
  // One white-hot flash over the point, so a hit reads even when the hull hides the contact.
  emit(Kind::Fire, point + vec3(0, 1.2f, 0), vec3(0), 0.16f, 1.6f + d * 0.04f, 6.0f, Color(1.0f, 0.9f, 0.6f, 1));
  const float water = WaterSurface::height(point);
  const vec3 base(point.x, std::min(point.y, water + 0.3f), point.z);
  for (int i = 0; i < spray; ++i) {
    const vec3 out(rnd(-1, 1), 0, rnd(-1, 1));
    emit(Kind::Spray, base + out * 0.6f, out * rnd(1.5f, 4) + vec3(0, rnd(4, 9 + d * 0.05f), 0), rnd(0.8f, 1.3f),
         rnd(0.7f, 1.1f), 1.6f, Color(0.9f, 0.95f, 1.0f, 0.85f));
  }
}

void HitFeedback::burn(vec3 at, float strength) {
  // About 30 fire puffs and 12 smoke puffs a second at full strength, whatever the frame rate.
  burnCarry_ += world().time().deltaTime * 42.0f * std::clamp(strength, 0.0f, 1.0f);
  while (burnCarry_ >= 1) {
    burnCarry_ -= 1;
    const vec3 p = at + vec3(rnd(-1.2f, 1.2f), rnd(0, 0.5f), rnd(-1.2f, 1.2f));
    if (rnd(0, 1) < 0.72f)
      emit(Kind::Fire, p, vec3(rnd(-0.4f, 0.4f), rnd(2, 4), rnd(-0.4f, 0.4f)), rnd(0.4f, 0.8f), rnd(0.9f, 1.6f), -0.8f,
           Color(1.0f, rnd(0.35f, 0.6f), 0.1f, 1));
    else
      emit(Kind::Smoke, p + vec3(0, 1, 0), vec3(rnd(-0.5f, 0.5f), rnd(1.5f, 3), rnd(-0.5f, 0.5f)), rnd(1.6f, 2.6f),
           rnd(1.2f, 1.8f), 1.6f, Color(0.16f, 0.15f, 0.14f, 0.6f));
  }
}

void HitFeedback::smoke(vec3 at, float strength) {
  // About 14 puffs a second at full strength: enough to read as a trail behind a moving boat.
  smokeCarry_ += world().time().deltaTime * 14.0f * std::clamp(strength, 0.0f, 1.0f);
  while (smokeCarry_ >= 1) {
    smokeCarry_ -= 1;
    const vec3 p = at + vec3(rnd(-0.4f, 0.4f), rnd(0, 0.3f), rnd(-0.4f, 0.4f));
    emit(Kind::Smoke, p, vec3(rnd(-0.3f, 0.3f), rnd(1.2f, 2.2f), rnd(-0.3f, 0.3f)), rnd(1.4f, 2.2f), rnd(0.7f, 1.1f),
         1.4f, Color(0.12f, 0.12f, 0.12f, 0.7f));
  }
}

// ---------------------------------------------------------------- wreck

namespace {
Color charred(const Material& m) {
  const vec4 col = m.getVector(Material::kColor, vec4(1));
  return Color(col.r * 0.3f, col.g * 0.27f, col.b * 0.25f, col.a);
}
}  // namespace

bool HitFeedback::sinks(MeshRenderer& r) {
  if (!r.mesh()) return false;
  const auto& mats = r.sharedMaterials();
  return !mats.empty() && mats[0] && !mats[0]->isTransparent();  // a shield bubble does not sink
}

Entity* HitFeedback::addWreckPiece(Entity& wreck, MeshRenderer& r) {
  Entity* piece = world().createEntity(r.entity().name, &wreck);
  piece->setPositionAndRotation(r.entity().renderPosition(), r.entity().renderRotation());
  piece->setLocalScale(r.entity().lossyScale());
  std::vector<std::shared_ptr<Material>> burnt;
  for (const auto& m : r.sharedMaterials()) {
    if (!m) continue;
    auto c = std::make_shared<Material>(*m);
    c->setColor(charred(*m));
    burnt.push_back(std::move(c));
  }
  auto* copy = piece->addComponent<MeshRenderer>();
  copy->setMesh(r.mesh());
  copy->setSharedMaterials(std::move(burnt));
  return piece;
}

void HitFeedback::parkWreck(HealthBar& bar) {
  Entity& vessel = bar.entity();
  Entity* wreck = world().createEntity(vessel.name + " Wreck");
  wreck->setActive(false);
  parked_.push_back({Ref<HealthBar>(&bar), Ref<Entity>(wreck), {}});
  topUp(parked_.back());
  wreck->addComponent<SinkingWreck>();
}

void HitFeedback::topUp(ParkedWreck& p) {
  HealthBar* bar = p.bar.get();
  Entity* wreck = p.wreck.get();
  if (!bar || !wreck) return;
  partsScratch_.clear();
  bar->entity().getComponentsInChildren<MeshRenderer>(partsScratch_, true);
  for (MeshRenderer* r : partsScratch_) {
    r->prepare();  // a part still asleep names its mesh and materials now
    if (!sinks(*r)) continue;
    if (std::any_of(p.pieces.begin(), p.pieces.end(), [r](const WreckPiece& w) { return w.source == r; })) continue;
    p.pieces.push_back({Ref<Entity>(addWreckPiece(*wreck, *r)), Ref<MeshRenderer>(r)});
  }
}

void HitFeedback::prepareWrecks() {
  // Parts added to a vessel after its wreck was parked (a warning marker) are caught up on now
  // and then, long before the vessel sinks.
  const int64_t frame = world().time().frameCount;
  if (frame - lastTopUp_ >= 30) {
    lastTopUp_ = frame;
    for (ParkedWreck& p : parked_) topUp(p);
  }
  if (HealthBar::wakeCount() == wakesSeen_) return;
  wakesSeen_ = HealthBar::wakeCount();
  // Vessels that went without sinking take their parked wreck with them.
  std::erase_if(parked_, [this](const ParkedWreck& p) {
    if (p.bar) return false;
    if (Entity* w = p.wreck.get()) world().destroy(w);
    return true;
  });
  for (HealthBar* bar : world().findComponents<HealthBar>(true)) {
    if (bar->dead() || bar->entity().isBeingDestroyed()) continue;
    const bool known = std::any_of(parked_.begin(), parked_.end(), [bar](const ParkedWreck& p) { return p.bar == bar; });
    if (!known) parkWreck(*bar);
  }
}

void HitFeedback::makeWreck(HealthBar& victim) {
  auto it = std::find_if(parked_.begin(), parked_.end(), [&victim](const ParkedWreck& p) { return p.bar == &victim; });
  Entity* wreck = it != parked_.end() ? it->wreck.get() : nullptr;
  Entity& vessel = victim.entity();
  if (!wreck) {
    // Not parked (a vessel that came after the last look): built now.
    wreck = world().createEntity(vessel.name + " Wreck");
    // Where the vessel was drawn, so the wreck takes its place without a jump.
    wreck->setPositionAndRotation(vessel.renderPosition(), vessel.renderRotation());
    std::vector<MeshRenderer*> parts;
    vessel.getComponentsInChildren<MeshRenderer>(parts);
    for (MeshRenderer* r : parts)
      if (r->visible && r->isActiveAndEnabled() && sinks(*r)) addWreckPiece(*wreck, *r);
    wreck->addComponent<SinkingWreck>();
    ++wrecks_;
    return;
  }
  topUp(*it);  // allocates only for a part that came since the last look
  // Posed where the vessel was drawn (no jump): only the parts it shows, where they are, in their
  // colours.
  wreck->setPositionAndRotation(vessel.renderPosition(), vessel.renderRotation());
  for (WreckPiece& wp : it->pieces) {
    Entity* piece = wp.piece.get();
    MeshRenderer* r = wp.source.get();
    if (!piece) continue;
    const bool shows = r && r->visible && r->isActiveAndEnabled() && sinks(*r);
    piece->setActive(shows);
    if (!shows) continue;
    piece->setPositionAndRotation(r->entity().renderPosition(), r->entity().renderRotation());
    piece->setLocalScale(r->entity().lossyScale());
    auto* copy = piece->getComponent<MeshRenderer>();
    if (!copy) continue;
    copy->setMesh(r->mesh());
    const auto& mats = r->sharedMaterials();
    const auto& burnt = copy->sharedMaterials();
    for (size_t i = 0, j = 0; i < mats.size() && j < burnt.size(); ++i)
      if (mats[i]) burnt[j++]->setColor(charred(*mats[i]));
  }
  parked_.erase(it);
  wreck->setActive(true);
  ++wrecks_;
}

void SinkingWreck::start() {
  start_ = entity().position();
  startRot_ = entity().rotation();
}

void SinkingWreck::update() {
  const float dt = world().time().deltaTime;
  age_ += dt;
  const float t = std::clamp(age_ / std::max(sinkSeconds, 0.1f), 0.0f, 1.0f);
  // Settles first, then goes down bow last, rolling over.
  const float water = WaterSurface::height(start_);
  const vec3 p(start_.x, std::min(start_.y, water) - depth * t * t, start_.z);
  const quat roll = glm::angleAxis(glm::radians(heel * std::sqrt(t)), startRot_ * kForward);
  const quat pitch = glm::angleAxis(glm::radians(-12.0f * t), startRot_ * kRight);
  entity().setPositionAndRotation(p, pitch * roll * startRot_);
  if (HitFeedback* fx = HitFeedback::instance; fx && p.y > water - 2.0f) fx->burn(p + vec3(0, 0.6f, 0), 1.0f - t);
  if (age_ >= sinkSeconds) world().destroy(&entity());
}

void SinkingDebris::start() { world().destroy(&entity(), lifetime); }

void SinkingDebris::fixedUpdate() {
  Rigidbody* body = getComponent<Rigidbody>();
  if (!body || wet_) return;
  if (entity().position().y < WaterSurface::height(entity().position())) {
    // In the water: the shard slows to a slow sink instead of falling on for ever.
    wet_ = true;
    body->setDrag(waterDrag);
  }
}

// ---------------------------------------------------------------- lifecycle

void HitFeedback::awake() {
  instance = this;
  particles_.reserve(size_t(std::max(maxParticles, 0)));
  numbers_.reserve(32);
  partsScratch_.reserve(64);
  // Hits, kills and pickups sound from the audio pool; a few may overlap.
  if (auto* audio = AudioSystem::of(world())) audio->prepareOneShots(12);
}

void HitFeedback::onEnable() {
  if (auto* rs = world().system<RenderSystem>()) {
    makeDrawables();
    hook_ = rs->addPreCull([this](Camera& c) { drawFor(c); });
  }
}

void HitFeedback::onDisable() {
  hook_.reset();
  endHitStop();
}

void HitFeedback::onDestroy() {
  hook_.reset();
  endHitStop();
  if (instance == this) instance = nullptr;
}

void HitFeedback::update() {
  prepareWrecks();
  if (stopLeft_ > 0) {
    if (world().time().timeScale != hitStopScale) {
      stopLeft_ = 0;  // paused or finished meanwhile: that clock stands
    } else if ((stopLeft_ -= world().time().unscaledDeltaTime) <= 0) {
      stopLeft_ = 0;
      world().setTimeScale(1);
    }
  }
  const float dt = world().time().deltaTime;
  if (dt <= 0) return;
  for (Number& n : numbers_) n.age += dt;
  std::erase_if(numbers_, [this](const Number& n) { return n.age >= lifeOf(n); });
  for (Particle& q : particles_) {
    q.age += dt;
    switch (q.kind) {
      case Kind::Spark: q.v.y -= kGravity * dt; q.v *= std::exp(-1.5f * dt); break;
      case Kind::Spray: q.v.y -= kGravity * dt; break;
      case Kind::Fire: q.v *= std::exp(-1.0f * dt); break;
      case Kind::Smoke: q.v *= std::exp(-0.6f * dt); break;
    }
    q.p += q.v * dt;
    q.size = std::max(0.02f, q.size + q.grow * dt);
  }
  std::erase_if(particles_, [](const Particle& q) { return q.age >= q.life; });
}

// ---------------------------------------------------------------- drawing

// Made when the level starts rather than at the first hit, which comes in the middle of play.
void HitFeedback::makeDrawables() {
  if (glowMat_) return;
  glowMat_ = particleMaterial(BlendMode::Additive, 60);
  puffMat_ = particleMaterial(BlendMode::Transparent, 55);
  glowMesh_ = dynamicMesh("hit_glow", maxParticles);
  puffMesh_ = dynamicMesh("hit_puff", maxParticles);
}

void HitFeedback::drawFor(Camera& cam) {
  // The main view only: the minimap shows markers, not effects.
  if (cam.orthographic || cam.targetTexture) return;
  auto* rs = world().system<RenderSystem>();
  if (!rs) return;
  // During the level's warm-up pass one unseen particle of each blend is drawn, so the driver
  // compiles both states and the meshes make their first upload before play, not at the first hit.
  const bool warm = particles_.empty() && rs->warmingUp();
  if (particles_.empty() && !warm) return;
  makeDrawables();
  if (!glowMat_ || !puffMat_) return;
  if (warm) {
    const vec3 at = cam.entity().position() + cam.entity().forward() * 5.0f;
    particles_.push_back({at, vec3(0), 0, 1, 0.01f, 0, Color{1, 1, 1, 0}, Kind::Spark});
    particles_.push_back({at, vec3(0), 0, 1, 0.01f, 0, Color{1, 1, 1, 0}, Kind::Smoke});
  }
  const vec3 right = cam.entity().right(), up = cam.entity().up();
  auto build = [&](Mesh& mesh, bool glow) {
    auto& pos = mesh.editPositions();
    auto& uv = mesh.editUvs();
    auto& col = mesh.editColors();
    auto& idx = mesh.editIndices(0);
    pos.clear();
    uv.clear();
    col.clear();
    idx.clear();
    for (const Particle& q : particles_) {
      const bool isGlow = q.kind == Kind::Spark || q.kind == Kind::Fire;
      if (isGlow != glow) continue;
      const float t = q.age / std::max(q.life, 1e-3f);
      Color c = q.color;
      c.a *= q.kind == Kind::Smoke ? std::min(1.0f, t * 4) * (1 - t) : 1 - t * t;
      vec3 a = right * q.size, b = up * q.size;
      if (q.kind == Kind::Spark && glm::length(q.v) > 0.1f) {
        // Streaks along the motion read as hot metal rather than dust.
        const vec3 along = q.v * 0.035f;
        const vec3 side = glm::normalize(glm::cross(along, cam.entity().forward()) + vec3(1e-6f)) * q.size * 0.6f;
        a = side;
        b = along + glm::normalize(along) * q.size;
      }
      const uint32_t base = uint32_t(pos.size());
      pos.push_back(q.p - a - b);
      pos.push_back(q.p + a - b);
      pos.push_back(q.p + a + b);
      pos.push_back(q.p - a + b);
      uv.insert(uv.end(), {vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 1)});
      for (int i = 0; i < 4; ++i) col.push_back(c.toVec4());
      idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh.recalculateBounds();
    return !idx.empty();
  };
  if (build(*puffMesh_, false)) rs->drawMesh(puffMesh_, mat4(1), puffMat_, 0, &cam);
  if (build(*glowMesh_, true)) rs->drawMesh(glowMesh_, mat4(1), glowMat_, 0, &cam);
  if (warm) particles_.clear();
}

void HitFeedback::onGui() {
  if (numbers_.empty() || world().time().timeScale <= 0) return;  // a panel is up
  Camera* cam = Camera::main();
  if (!cam) return;
  const float h = float(Gui::screenHeight()), k = h / 720.0f;
  for (const Number& n : numbers_) {
    const float t = n.age / std::max(lifeOf(n), 1e-3f);
    const vec3 s = cam->worldToScreenPoint(n.origin + vec3(0, 2.2f * t, 0));
    if (s.z <= 0) continue;
    GuiStyle st = GuiStyle::label();
    st.fontSize = float(fontSizeFor(n.value)) * k * (t < 0.12f ? 1.0f + (0.12f - t) * 4 : 1.0f);  // pops in
    st.fontStyle = ui::FontStyle::Bold;
    st.alignment = ui::TextAnchor::MiddleCenter;
    const float a = t < 0.6f ? 1.0f : 1.0f - (t - 0.6f) / 0.4f;
    st.textColor = n.toPlayer ? Color(1.0f, 0.33f, 0.28f, a) : Color(1.0f, 0.9f, 0.35f, a);
    // The damage the player took sits beside the damage dealt at the same contact, not on it.
    const float x = s.x + (n.toPlayer ? 56 * k : 0), y = h - s.y + (n.toPlayer ? 22 * k : 0);
    Gui::Label(GuiRect(x - 80 * k, y - 24 * k, 160 * k, 48 * k), std::to_string(n.value), st);
    if (n.kill) {
      st.fontSize = 24 * k;
      st.textColor = Color(1, 1, 1, a);
      Gui::Label(GuiRect(x - 80 * k, y + 14 * k, 160 * k, 34 * k), "SUNK!", st);
    }
  }
}

void HitFeedback::describe() {
  TypeBuilder<HitFeedback>::component("HitFeedback")
      .field("lightClip", &HitFeedback::lightClip)
      .field("heavyClip", &HitFeedback::heavyClip)
      .field("heavyFrom", &HitFeedback::heavyFrom)
      .field("volume", &HitFeedback::volume)
      .field("shakePerDamage", &HitFeedback::shakePerDamage)
      .field("maxShake", &HitFeedback::maxShake)
      .field("hitStopBase", &HitFeedback::hitStopBase)
      .field("hitStopPerDamage", &HitFeedback::hitStopPerDamage)
      .field("maxHitStop", &HitFeedback::maxHitStop)
      .field("hitStopScale", &HitFeedback::hitStopScale)
      .field("numberSeconds", &HitFeedback::numberSeconds)
      .field("maxParticles", &HitFeedback::maxParticles)
      .computed("hits", [](HitFeedback& h) { return h.hits(); })
      .computed("bursts", [](HitFeedback& h) { return h.bursts(); })
      .computed("wrecks", [](HitFeedback& h) { return h.wrecks(); })
      .computed("numbers", [](HitFeedback& h) { return int32_t(h.numbers().size()); })
      .computed("particles", [](HitFeedback& h) { return h.liveParticles(); })
      .computed("hitStop", [](HitFeedback& h) { return h.hitStopActive(); })
      .staticField("instance", &HitFeedback::instance);
}

void SinkingWreck::describe() {
  TypeBuilder<SinkingWreck>::component("SinkingWreck")
      .field("sinkSeconds", &SinkingWreck::sinkSeconds)
      .field("depth", &SinkingWreck::depth)
      .field("heel", &SinkingWreck::heel);
}

void SinkingDebris::describe() {
  TypeBuilder<SinkingDebris>::component("SinkingDebris")
      .field("lifetime", &SinkingDebris::lifetime)
      .field("waterDrag", &SinkingDebris::waterDrag);
}

}  // namespace iw
