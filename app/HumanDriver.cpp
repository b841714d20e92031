#include "app/HumanDriver.h"

#include <algorithm>
#include <cmath>

#include "game/GameTags.h"
#include "game/combat/BombDetection.h"
#include "game/hud/MiniMapBehavior.h"
#include "game/level/GameManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/vehicle/BoatController.h"

namespace iw {

namespace {
constexpr const char* kEnemyTag = tags::EnemyCollider;
vec3 flat(vec3 v) { return vec3(v.x, 0, v.z); }
bool alive(const Entity* e) { return e && e->activeInHierarchy() && !e->isBeingDestroyed(); }
// Signed angle from `fwd` to `to` on the water, degrees; positive: to the right.
float signedTurn(vec3 fwd, vec3 to) {
  fwd = flat(fwd);
  to = flat(to);
  if (glm::length(fwd) < 1e-4f || glm::length(to) < 1e-4f) return 0;
  fwd = glm::normalize(fwd);
  to = glm::normalize(to);
  const float a = glm::degrees(std::acos(std::clamp(glm::dot(fwd, to), -1.0f, 1.0f)));
  return glm::dot(glm::cross(fwd, to), kUp) < 0 ? -a : a;
}
bool inView(const Camera* cam, vec3 p, bool needFront) {
  if (!cam || !cam->isActiveAndEnabled()) return false;
  const vec3 v = cam->worldToViewportPoint(p);
  return (!needFront || v.z > 0) && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}
}  // namespace

HumanDriver::HumanDriver(World& world, uint32_t seed, float reaction) : world_(world), reaction_(reaction), rng_(seed) {
  memory_.reserve(16);
  mines_.reserve(16);
  minesSeen_.reserve(16);
}

HumanDriver::~HumanDriver() { releaseAll(); }

void HumanDriver::press(const Keys& k) {
  auto key = [](const char* name, bool was, bool now) {
    if (was != now) Input::injectKey(name, now);
  };
  key("W", pressed_.ahead, k.ahead);
  key("S", pressed_.back, k.back);
  key("A", pressed_.left, k.left);
  key("D", pressed_.right, k.right);
  key("Space", pressed_.boost, k.boost);
  pressed_ = k;
}

void HumanDriver::releaseAll() {
  press(Keys{});
  count_ = 0;
}

// On the screen in front of the camera, or inside the minimap while the minimap shows.
bool HumanDriver::visible(vec3 p) const {
  if (inView(Camera::main(), p, true)) return true;
  const GameManager* gm = GameManager::instance;
  const bool mapShown = gm && gm->Mini_Map && gm->Mini_Map->activeInHierarchy();
  return mapShown && MiniMapBehavior::instance && inView(MiniMapBehavior::instance->minimapCamera(), p, false);
}

void HumanDriver::look(double now) {
  inSight_ = 0;
  world_.findAllWithTag(kEnemyTag, scratch_);
  for (Entity* e : scratch_) {
    // The vessel is the outermost tagged entity; its tagged children are more colliders.
    if (e->parent() && e->parent()->tag == kEnemyTag) continue;
    if (!alive(e) || !visible(e->position())) continue;
    ++inSight_;
    auto it = std::find_if(memory_.begin(), memory_.end(), [e](const Memory& m) { return m.enemy.get() == e; });
    if (it == memory_.end()) {
      memory_.push_back(Memory{e});
      it = memory_.end() - 1;
    }
    it->seenAt = e->position();
    it->velocity = vec3(0);
    if (auto* rb = e->getComponentInParent<Rigidbody>()) it->velocity = flat(rb->velocity());
    it->seenTime = now;
  }
  // A sunk enemy is seen to go.
  std::erase_if(memory_, [](const Memory& m) { return !alive(m.enemy.get()); });
  // The level's scenery (its mines) is switched on after the boat appears: look for mines
  // that have come into the water now and then.
  if (now >= nextMineScan_) {
    nextMineScan_ = now + 1.0;
    for (BombDetection* b : world_.findComponents<BombDetection>()) {
      Entity* m = &b->entity();
      if (std::none_of(mines_.begin(), mines_.end(), [m](const Ref<Entity>& r) { return r.get() == m; })) {
        mines_.push_back(m);
        minesSeen_.push_back(vec3(1e9f));
      }
    }
  }
  // Mines: remembered once seen, forgotten when they have gone off.
  for (size_t i = 0; i < mines_.size(); ++i) {
    Entity* m = mines_[i].get();
    if (!alive(m)) minesSeen_[i] = vec3(1e9f);
    else if (minesSeen_[i].x > 1e8f && visible(m->position())) minesSeen_[i] = m->position();
  }
}

// Stuck against something: back off and turn, as anyone would. True while doing so.
bool HumanDriver::unstick(float dt, float vF, Keys& k) {
  if (unstick_ > 0) {
    unstick_ -= dt;
    k.back = true;
    k.left = true;
    return true;
  }
  stuck_ = pressed_.ahead && std::abs(vF) < 1.5f ? stuck_ + dt : 0.0f;
  if (stuck_ > 2.0f) {
    stuck_ = 0;
    unstick_ = 1.2f;
  }
  return false;
}

// The nearest enemy it knows of, and where it has probably got to since it was seen.
const HumanDriver::Memory* HumanDriver::nearestKnown(double now, vec3 pos, vec3& est, float& dist) const {
  const Memory* target = nullptr;
  dist = 1e9f;
  for (const Memory& m : memory_) {
    const double age = now - m.seenTime;
    if (age > 8.0) continue;
    const vec3 p = m.seenAt + m.velocity * float(std::min(age, 1.0));
    const float d = glm::length(flat(p - pos));
    if (d < dist) {
      dist = d;
      target = &m;
      est = p;
    }
  }
  return target;
}

// Going for a known enemy: the wanted turn in degrees (+ right), with throttle and boost.
float HumanDriver::chase(double now, const Memory& target, vec3 est, float dist, const Entity& me, float vF,
                         float yawRate, Keys& k) {
  const float dt = world_.time().deltaTime;
  const vec3 pos = me.position();
  const vec3 aim = est + target.velocity * (std::clamp(dist / std::max(vF, 10.0f), 0.0f, 1.0f) * 0.7f);
  const float a = signedTurn(flat(me.forward()), aim - pos);
  // Too close to come round onto it: run straight out for a moment and turn in with room,
  // rather than circle round it at a crawl.
  runOut_ = std::max(0.0f, runOut_ - dt);
  if (runOut_ <= 0 && dist < 22 && std::abs(a) > 60) runOut_ = 1.6f;
  if (runOut_ > 0) return 0;
  // Leads the swing by what the bow will still turn before a key takes effect (the reaction
  // time and the controls' ramp), as a practised driver does, so the course settles.
  const float steer = a - yawRate * 0.6f;
  // Well off the line at speed: lift off the throttle to turn tighter; close to a target
  // that is off to the side, slow right down, or the boat circles it for ever.
  if (std::abs(a) > 60 && vF > 18) k.ahead = false;
  if (dist < 45 && std::abs(a) > 30 && vF > 12) k.ahead = false;
  // Closing in: come in at a speed it can still aim at, then boost into the hit once lined up.
  if (dist < 40 && std::abs(a) > 8 && vF > 18) k.ahead = false;
  if (dist < 30 && std::abs(a) > 70 && vF > 8) k.back = true;
  k.boost = std::abs(a) < 8 && dist < 70 && dist > 8 && now - target.seenTime < 0.5;
  return steer;
}

// Nobody in sight: head back to the middle of the bay, sweeping the view round.
float HumanDriver::search(vec3 pos, vec3 fwd) {
  if (glm::length(flat(pos)) > 120) return signedTurn(fwd, -pos);
  search_ += world_.time().deltaTime;
  return std::fmod(search_, 2.0f) < 0.8f ? 40.0f : 0.0f;
}

// Mines it has seen: keep well clear of any in the way ahead, looking further ahead the faster
// it goes (it acts a reaction time late), and never turn in towards one close by.
float HumanDriver::avoidMines(vec3 pos, vec3 fwd, float vF, float steer, Keys& k) const {
  const vec3 f = glm::normalize(fwd + vec3(1e-5f, 0, 0));
  float nearest = 1e9f;
  for (const vec3& m : minesSeen_) {
    if (m.x > 1e8f) continue;
    const vec3 d = flat(m - pos);
    const float along = glm::dot(d, f);
    const float lat = glm::dot(glm::cross(f, d), kUp);
    const float dist = glm::length(d);
    if (along > -6 && along < 25 + 2.0f * std::max(vF, 0.0f) && std::abs(lat) < 20) {
      if (dist >= nearest) continue;
      nearest = dist;
      steer = lat > 0 ? -90.0f : 90.0f;
      k.boost = false;
      // Close and nearly dead ahead: ease off to come round tighter, brake when very close.
      if (dist < 32 && std::abs(lat) < 12 && vF > 12) k.ahead = false;
      if (dist < 24 && std::abs(lat) < 10 && vF > 15) k.back = true;
    } else if (dist < 32 && along > -8 && nearest > 1e8f) {
      // Alongside: whatever it is after, not by turning into the mine.
      if ((lat > 0 && steer > 0) || (lat < 0 && steer < 0)) steer = 0;
    }
  }
  return steer;
}

// Big corrections hold the key; small ones are taps, longer the further off the bow is, the
// way a person feathers a digital key. Tiny ones are left alone.
void HumanDriver::steerKeys(float steer, Keys& k) {
  tap_ = std::fmod(tap_ + world_.time().deltaTime, 0.3f);
  const float duty = std::clamp((std::abs(steer) - 3.0f) / 30.0f, 0.0f, 1.0f);
  const bool on = tap_ < duty * 0.3f;
  k.right = steer > 0 && on;
  k.left = steer < 0 && on;
}

HumanDriver::Keys HumanDriver::decide(double now, BoatController& boat) {
  Keys k;
  const Entity& me = boat.entity();
  const vec3 pos = me.position();
  const vec3 fwd = flat(me.forward());
  const float vF = boat.forwardSpeed();
  float yawRate = 0;
  if (Rigidbody* rb = boat.body()) yawRate = glm::degrees(rb->angularVelocity().y);
  if (unstick(world_.time().deltaTime, vF, k)) return k;
  vec3 est(0);
  float dist = 0;
  const Memory* target = nearestKnown(now, pos, est, dist);
  k.ahead = true;
  float steer = 0;  // wanted turn in degrees, + right
  if (target) {
    steer = chase(now, *target, est, dist, me, vF, yawRate, k);
    search_ = 0;
  } else {
    steer = search(pos, fwd);
  }
  steerKeys(avoidMines(pos, fwd, vF, steer, k), k);
  if (getenv("IW_DBG")) for (size_t i = 0; i < mines_.size(); ++i) if (Entity* m = mines_[i].get(); alive(m)) {
    float d = glm::length(flat(m->position() - pos));
    if (d < 25) fprintf(stderr, "t=%.2f mine %zu d=%.1f seen=%d vF=%.1f tgt=%d dist=%.1f unst=%.1f runOut=%.1f steer=%.0f k=%d%d%d%d a=%.0f\n", now, i, d, minesSeen_[i].x < 1e8f, vF, target != nullptr, dist, unstick_, runOut_, steer, k.ahead, k.back, k.left, k.right, signedTurn(fwd, m->position()-pos));
  }
  return k;
}

void HumanDriver::beforeFrame() {
  Entity* b = boat_.get();
  if (!alive(b) || b->tag != tags::Player) {
    Entity* found = world_.findWithTag(tags::Player);
    if (found != b) {
      // A new level: nothing known yet.
      memory_.clear();
      mines_.clear();
      minesSeen_.clear();
      nextMineScan_ = 0;
      releaseAll();
      stuck_ = unstick_ = search_ = runOut_ = 0;
    }
    boat_ = found;
    b = found;
  }
  BoatController* boat = alive(b) ? b->getComponentInParent<BoatController>() : nullptr;
  if (!boat) {
    releaseAll();
    return;
  }
  const double now = world_.time().gameTimeExact;
  if (now == lastLook_) return;  // paused: nothing new to see or do
  lastLook_ = now;
  look(now);
  const Keys k = decide(now, *boat);
  // Queue the decision; act on the newest one made a reaction time ago.
  if (count_ == queue_.size()) {
    head_ = (head_ + 1) % queue_.size();
    --count_;
  }
  queue_[(head_ + count_) % queue_.size()] = Decision{now, k};
  ++count_;
  bool any = false;
  Keys act;
  while (count_ > 0 && queue_[head_].time <= now - reaction_ + 1e-9) {
    act = queue_[head_].keys;
    any = true;
    head_ = (head_ + 1) % queue_.size();
    --count_;
  }
  if (any) press(act);
}

}  // namespace iw
