/*
 * Runs the entity world: a frame loop that drives component hooks, engine systems, timed calls and
 * routines, and the creation, cloning, lookup and removal of entity trees. Components that go live
 * are entered in per-hook lists, and removals leave null holes, so a list can change while it is
 * being walked. step() starts waiting components, runs the due fixed steps, then update, timed
 * calls, routines, late update and rendering. Queued removals and a requested scene load wait for
 * endOfFrame(). Scenes and instances are cloned from stored trees: clone everything, copy fields
 * through one map, attach, then wake.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/core/Assert.h"
#include "platform/core/AssetFile.h"
#include "platform/core/Log.h"

namespace iw {

namespace {
// Each thread has its own current world. The constructor, step(), runAsStep() and scene loading
// set it and later put the earlier value back.
thread_local World* t_current = nullptr;
// These values index both hooks_ and each component's slots_, and runHook() switches on them, so
// all three must agree.
enum { kUpdate = 0, kLate = 1, kFixed = 2, kGui = 3 };
}  // namespace

// The world becomes current at once and remembers the one before it. Worlds nested on one thread
// must therefore end in reverse order, because the destructor restores previous_.
World::World(std::string assetDir) : assetDir_(std::move(assetDir)), previous_(t_current) {
  t_current = this;
  active_ = std::make_unique<Scene>();
  active_->name = "Untitled";
  persistent_ = std::make_unique<Scene>();
  persistent_->name = "KeptAcrossLoads";
  // Sized once for a busy level, so that steady play never grows them.
  for (auto& h : hooks_) h.items.reserve(2048);
  pendingStart_.reserve(1024);
  timers_.reserve(512);
  routines_.reserve(256);
  for (auto& q : tagQueries_) q.found.reserve(128);
  pendingDestroy_.reserve(512);
  destroyingNow_.reserve(512);
  pendingDestroyComponents_.reserve(128);
  destroyingComponentsNow_.reserve(128);
  delayedDestroy_.reserve(512);
  subtree_.reserve(256);
}

World::~World() {
  // Remove everything with its hooks while the world still stands.
  unloadScene(*active_);
  unloadScene(*persistent_);
  for (auto& r : routines_)
    if (r.h) r.h.destroy();
  routines_.clear();
  templates_.clear();
  sceneCache_.clear();
  // One place says the world is gone; systems that outlive it then leave it alone.
  const auto systems = std::move(systems_);
  systems_.clear();
  for (WorldSystem* s : systems) {
    // Cleared before the last call, so a system that is destroyed in worldEnding() or later does
    // not call removeSystem() on this world.
    s->in_ = nullptr;
    s->worldEnding();
  }
  t_current = previous_;
}

World& World::current() {
  if (!t_current) throw std::logic_error("no world on this thread");
  return *t_current;
}
World* World::currentOrNull() { return t_current; }

size_t World::dropCaches() {
  size_t n = sceneCache_.size();
  sceneCache_.clear();
  // A use count of 1 means that the cache is the last holder. Entries held elsewhere stay, so
  // those holders and later loads go on sharing one object.
  n += std::erase_if(templates_, [](const auto& kv) { return kv.second.use_count() == 1; });
  n += std::erase_if(dataCache_, [](const auto& kv) { return kv.second.use_count() == 1; });
  return n;
}

WorldSystem::~WorldSystem() {
  if (in_) in_->removeSystem(this);
}

void World::addSystem(WorldSystem& s, SystemPhase phase) {
  IW_ASSERT(phase == s.phase(), "a system added at a phase that is not its own");
  IW_ASSERT(!s.in_, "a system added twice, or to a second world");
  // Twice would run it twice a frame; in two worlds, the first would call it after its end.
  if (s.in_) return;
  // upper_bound gives the place after the last system of the same phase. Adding a Physics system
  // to Input, Physics, Physics, Gui puts it at index 3, which keeps the order of adding within a
  // phase.
  auto at = std::upper_bound(systems_.begin(), systems_.end(), &s,
                             [](const WorldSystem* a, const WorldSystem* b) { return a->phase() < b->phase(); });
  systems_.insert(at, &s);
  // Set before addedToWorld(), so the system can already reach the world through addedTo() there.
  s.in_ = this;
  s.addedToWorld();
}

void World::addSystem(WorldSystem* s) {
  if (s) addSystem(*s, s->phase());
}

void World::removeSystem(WorldSystem* s) {
  if (!s || s->in_ != this) return;
  systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
  s->in_ = nullptr;
}

// ---------------------------------------------------------------- hook lists

void World::HookList::add(Component* c, uint32_t& slot) {
  // A slot is the index plus one, and 0 means not listed: the third item has slot 3 and sits in
  // items[2]. The check makes a second add do nothing.
  if (slot) return;
  items.push_back(c);
  slot = uint32_t(items.size());
}

void World::HookList::remove(uint32_t& slot) {
  if (!slot) return;
  // Left as a null hole rather than erased, so a runHook() loop in progress keeps its indexes and
  // the slots of the other components stay right.
  items[slot - 1] = nullptr;
  slot = 0;
  ++holes;
}

// Closes the holes in order and renumbers the slots. With A, hole, C, the slot of C goes from 3 to
// 2. The argument must be this list's own index in hooks_, and no loop may be walking the list,
// since items move.
void World::HookList::compact(int which) {
  if (!holes) return;
  size_t w = 0;
  for (size_t r = 0; r < items.size(); ++r)
    if (items[r]) {
      items[w] = items[r];
      items[w]->slots_[which] = uint32_t(w + 1);
      ++w;
    }
  items.resize(w);
  holes = 0;
}

// ---------------------------------------------------------------- lifecycle

void World::componentAttached(Component& c) {
  if (c.entity_->activeInHierarchy()) goLive(c);
}

// Takes a component from attached to live. Awake runs once and does not depend on enabled_; the
// steps after it need the component enabled. Calling this on a live component does nothing, so
// activation and enabling can both end up here.
void World::goLive(Component& c) {
  if (c.destroying_) return;
  if (!c.awoken_) {
    c.awoken_ = true;
    if (c.type_ && (c.type_->hooks & kHookAwake)) c.awake();
    else if (!c.type_) c.awake();
    // Awake may have removed the component or deactivated its entity, and then it must not go
    // live.
    if (c.destroying_ || !c.entity_->activeInHierarchy()) return;
  }
  if (!c.enabled_ || c.live_) return;
  c.live_ = true;
  // A component without type information counts as having every hook.
  const uint32_t h = c.type_ ? c.type_->hooks : ~0u;
  if (h & kHookEnable) c.onEnable();
  if (!c.live_) return;  // disabled itself in onEnable
  if (h & kHookUpdate) hooks_[kUpdate].add(&c, c.slots_[kUpdate]);
  if (h & kHookLateUpdate) hooks_[kLate].add(&c, c.slots_[kLate]);
  if (h & kHookFixedUpdate) hooks_[kFixed].add(&c, c.slots_[kFixed]);
  if (h & kHookGui) hooks_[kGui].add(&c, c.slots_[kGui]);
  // Going live twice before the first start queues it twice. runStarts() skips the second entry
  // because started_ is set by then.
  if (!c.started_) pendingStart_.push_back(&c);
}

void World::goDead(Component& c) {
  if (!c.live_) return;
  // Cleared first, so an onDisable that leads back here returns at once. Slots still at 0, as when
  // onEnable disables its own component, are ignored by remove().
  c.live_ = false;
  for (int k = 0; k < 4; ++k) hooks_[k].remove(c.slots_[k]);
  const uint32_t h = c.type_ ? c.type_->hooks : ~0u;
  if (h & kHookDisable) c.onDisable();
}

void World::onComponentEnabledChanged(Component& c, bool now) {
  // Components that are not in a scene yet, or that belong to a stored tree, only keep the flag;
  // no hook runs for them.
  if (!c.entity_ || !c.entity_->scene_ || c.entity_->prototype_) return;
  if (now) {
    if (c.entity_->activeInHierarchy()) goLive(c);
  } else {
    goDead(c);
  }
}

void World::onEntityActivationChanged(Entity& e, bool now) {
  // Parents before children, components in order; inactive children stay as they are.
  for (size_t i = 0; i < e.components_.size(); ++i) {
    Component& c = *e.components_[i];
    if (now) {
      // Asked again for each component, because a hook of an earlier one may have deactivated the
      // entity.
      if (e.activeInHierarchy()) goLive(c);
    } else {
      goDead(c);
      // Deactivating an entity ends its routines, whereas disabling a single component goes
      // through goDead() alone and leaves them running. Timed calls are cancelled by neither.
      stopRoutines(&c);
    }
  }
  for (size_t i = 0; i < e.children_.size(); ++i) {
    Entity& ch = *e.children_[i];
    // A child switched off itself was inactive before and stays so; its whole subtree is passed
    // over.
    if (ch.active_) onEntityActivationChanged(ch, now);
  }
}

void World::activateTree(Entity& root) {
  if (root.activeInHierarchy()) onEntityActivationChanged(root, true);
}

void World::runStarts() {
  // Starts may create components whose starts run in this same pass.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    // Nulls are left by removals that happened while the entry waited. An entry that is not live
    // is passed over with started_ still false.
    if (!c || c->started_ || !c->live_) continue;
    c->started_ = true;
    if (!c->type_ || (c->type_->hooks & kHookStart)) c->start();
  }
  // Keep those that were not live yet (disabled before their start); they start when enabled.
  pendingStart_.clear();
}

void World::runHook(int which) {
  HookList& list = hooks_[which];
  ++iterating_;
  // The count is fixed before the loop, so components that go live during this pass are first
  // called in the next one.
  const size_t n = list.items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list.items[i];
    if (!c) continue;
    // Catches components that went live after the last runStarts(). One created in an update, for
    // example, gets its start before its first late update in the same frame.
    if (!c->started_) {
      c->started_ = true;
      if (!c->type_ || (c->type_->hooks & kHookStart)) c->start();
      // The start may have disabled or removed the component, which nulls its entry; c must not be
      // used then.
      if (!list.items[i]) continue;
    }
    switch (which) {
      case kUpdate: c->update(); break;
      case kLate: c->lateUpdate(); break;
      case kFixed: c->fixedUpdate(); break;
      case kGui: c->onGui(); break;
    }
  }
  --iterating_;
  // A hook may run another hook pass, so items are moved only when the outermost pass has
  // finished. Holes left in other lists are closed in endOfFrame().
  if (!iterating_) list.compact(which);
}

void World::runGuiPass() {
  inGui_ = true;
  runHook(kGui);
  inGui_ = false;
}

// ---------------------------------------------------------------- frame

float World::frameDeltaFor(float unscaledDt) const {
  const float raw = std::max(unscaledDt, 0.0f);
  if (raw <= time_.maxDeltaTime) return raw;
  // The shortest of the last frames says what the frame rate is now: one long frame among
  // quick ones is a stall and stays capped; a run of slow frames is the frame rate, and a
  // frame up to half as long again as that run is taken as it is.
  float steady = recentDt_[0];
  // The ring starts out as zeros, so until four frames have been recorded the minimum is 0 and the
  // cap is maxDeltaTime.
  for (float r : recentDt_) steady = std::min(steady, r);
  // With the default limits of 0.1 and 0.25, a 0.5 s frame after 0.016 s frames gets 0.024 raised
  // to 0.1 and is cut to 0.1. A 0.2 s frame after four of 0.2 s gets 0.3 lowered to 0.25 and
  // counts in full.
  const float cap = std::clamp(steady * 1.5f, time_.maxDeltaTime, std::max(time_.maxDeltaTime, time_.maxSteadyDeltaTime));
  return std::min(raw, cap);
}

void World::step(float unscaledDt) {
  World* prev = t_current;
  t_current = this;
  inFrame_ = true;
  const float dt = frameDeltaFor(unscaledDt);
  // Recorded after the delta was chosen, so a frame is judged against those before it. The raw
  // time is kept, not the capped one; otherwise a slow run could not lift the cap.
  recentDt_[recentNext_] = std::max(unscaledDt, 0.0f);
  recentNext_ = (recentNext_ + 1) % 4;
  time_.frameCount++;
  time_.unscaledDeltaTime = dt;
  time_.unscaledTime += dt;
  // With a time scale of 0 the accumulator stops growing and no new fixed steps come due, while
  // update, late update and GUI hooks still run, with a delta of 0.
  const float scaled = dt * time_.timeScale;
  time_.gameTimeExact += double(scaled);
  time_.time = float(time_.gameTimeExact);
  time_.deltaTime = scaled;

  for (auto* s : systems_) s->beginFrame();
  runStarts();

  accumulator_ += scaled;
  const float fdt = time_.fixedDeltaTime;
  int steps = 0;
  // Enough steps for the longest frame that counts in full; more only after a clock jump.
  const int maxSteps = int(std::ceil(std::max(time_.maxDeltaTime, time_.maxSteadyDeltaTime) / fdt)) + 1;
  // The small tolerance stops float rounding from putting off a step that is due. With 0.01 left
  // over and a frame of 0.05, the accumulator holds 0.06 and three steps of 0.02 run.
  while (accumulator_ >= fdt - 1e-5f && steps < maxSteps) {
    ++steps;
    time_.inFixedStep = true;
    // Fixed hooks read the fixed step as their delta time. The frame's own value is put back after
    // the loop.
    time_.deltaTime = fdt;
    time_.fixedTimeExact += double(fdt);
    time_.fixedTime = float(time_.fixedTimeExact);
    runHook(kFixed);
    for (auto* s : systems_) s->physicsStep(fdt);
    accumulator_ -= fdt;
    // Components created in this fixed step get their start before the next one.
    runStarts();
  }
  // At the limit the remaining backlog is dropped instead of being carried into later frames. The
  // default settings give ceil(0.25 / 0.02) + 1 = 14 steps, so a 0.25 s frame at time scale 4 runs
  // 14 of its 50.
  if (steps == maxSteps) accumulator_ = 0;
  time_.inFixedStep = false;
  // An accumulator of 0.005 with a step of 0.02 gives 0.25. The clamp also covers the slightly
  // negative rest that the tolerance above can leave.
  time_.fixedAlpha = std::clamp(accumulator_ / fdt, 0.0f, 1.0f);
  time_.deltaTime = scaled;

  runStarts();
  runHook(kUpdate);
  runTimers();
  runRoutines();
  runHook(kLate);

  // GUI hooks must run once even when no system draws the GUI itself, as in a world without a
  // renderer.
  bool guiDrawn = false;
  for (auto* s : systems_) {
    s->render();
    guiDrawn = guiDrawn || s->drawsGui();
  }
  if (!guiDrawn) runGuiPass();

  for (auto* s : systems_) s->endFrame();
  endOfFrame();
  inFrame_ = false;
  t_current = prev;
}

void World::endOfFrame() {
  const double now = time_.gameTimeExact;
  // Due entries go through the ordinary queue, which is emptied just below, so they are removed in
  // this same frame. The delay counts game time and stands still while the time scale is 0.
  for (auto& d : delayedDestroy_)
    if (d.e && d.due <= now) {
      destroy(d.e.get());
      d.e.reset();
    }
  std::erase_if(delayedDestroy_, [](const DelayedDestroy& d) { return !d.e; });

  // Removals may queue further removals (onDestroy removing others).
  while (!pendingDestroy_.empty() || !pendingDestroyComponents_.empty()) {
    // Swapped with a kept buffer, so both keep their capacity from frame to frame.
    destroyingNow_.swap(pendingDestroy_);
    // An earlier removal in this list may have taken this entity along with its parent, so each
    // reference is checked when its turn comes.
    for (auto& r : destroyingNow_)
      if (Entity* e = r.get()) destroyNow(e);
    destroyingNow_.clear();
    destroyingComponentsNow_.swap(pendingDestroyComponents_);
    for (auto& r : destroyingComponentsNow_)
      if (Component* c = r.get()) destroyComponentNow(c);
    destroyingComponentsNow_.clear();
  }
  for (int k = 0; k < 4; ++k) hooks_[k].compact(k);

  if (reloadCountdown_ > 0 && --reloadCountdown_ == 0) {
    reloadCountdown_ = -1;
    pendingLoad_ = active_->name;
  }
  if (pendingLoad_) {
    // Copied and cleared before the load, so a scene requested by an awake hook of the new scene
    // is kept for the end of the next frame.
    const std::string name = *pendingLoad_;
    pendingLoad_.reset();
    applySceneLoad(name);
  }
}

// ---------------------------------------------------------------- timed calls

void World::scheduleInvoke(Component* c, std::string_view op, float delay, float rate) {
  TimedCall t;
  t.owner = c;
  t.op = std::string(op);
  // A negative delay counts as none. At game time 10, a delay of 2 with a rate of 0.5 comes due at
  // 12, 12.5, 13 and so on; a rate of 0 or less means one call.
  t.due = time_.gameTimeExact + double(std::max(0.0f, delay));
  t.rate = rate;
  t.seq = ++timerSeq_;
  IW_ASSERT(c && c->entityPtr(), "a timed call on a component that has no entity");
  if (!c->typeInfo().findOp(op, 0))
    log::warn("timed call '{}' on {} names no operation of that type", t.op, c->typeName());
  timers_.push_back(std::move(t));
}

// Entries are marked, not erased, because a timed call may cancel others while runTimers() is
// working on the list. An empty name matches every call of the component.
void World::cancelInvokes(Component* c, std::string_view op) {
  for (auto& t : timers_)
    if (t.owner.get() == c && (op.empty() || t.op == op)) t.cancelled = true;
}

bool World::isInvoking(const Component* c, std::string_view op) const {
  for (auto& t : timers_)
    if (!t.cancelled && t.owner.get() == c && (op.empty() || t.op == op)) return true;
  return false;
}

namespace {
const std::vector<Json> kNoArgs;
}

// Searches the whole list again for each call, since a call may add, cancel or move entries. No
// pointer into timers_ may be used after the operation has run.
void World::runTimers() {
  const double now = time_.gameTimeExact + 1e-9;
  // Due calls in order of their due time, then of scheduling; calls scheduled while these run
  // wait for the next pass.
  while (true) {
    TimedCall* best = nullptr;
    for (auto& t : timers_)
      if (!t.cancelled && t.due <= now && t.owner && (!best || t.due < best->due || (t.due == best->due && t.seq < best->seq)))
        best = &t;
    if (!best || best->seq > timerSeq_) break;
    Component* c = best->owner.get();
    // Looked up before the call: the call may schedule more and move the list.
    const OpInfo* o = c->typeInfo().findOp(best->op, 0);
    if (best->rate > 0) {
      // Added to the due time, not to the current time, so lateness does not build up: due at 1.00
      // with a rate of 0.5 and run at 1.03, it is next due at 1.50. An interval shorter than the
      // frame gives one call per pass.
      best->due += double(best->rate);
      best->seq = ++timerSeq_;  // requeue behind the others
      if (best->due <= now) best->due = now + 1e-6;  // never twice in one pass
    } else {
      // Marked before the call, so isInvoking() no longer counts it while the operation runs.
      best->cancelled = true;
    }
    if (o) {
      // A failing operation is logged, and the remaining due calls still run.
      try {
        o->call(c, kNoArgs, nullptr);
      } catch (const std::exception& e) {
        log::error("timed call {}.{} failed: {}", c->typeName(), o->name, e.what());
      }
    }
  }
  std::erase_if(timers_, [](const TimedCall& t) { return t.cancelled || !t.owner; });
}

// ---------------------------------------------------------------- routines

void World::startRoutine(Component* c, Routine r) {
  // Takes the coroutine handle over from the Routine; from here routines_ owns it, and it must be
  // destroyed exactly once. An empty routine is ignored.
  Routine::Handle h = r.release();
  if (!h) return;
  routines_.push_back({Ref<Component>(c), h});
  // The routine runs at once up to its first wait, inside the call that starts it.
  resume(routines_.back());
  // resume may have appended more; clean finished ones later
}

void World::resume(RoutineEntry& r) {
  // Copied first, because r may refer into routines_, and a routine that starts another can make
  // that vector reallocate.
  Routine::Handle h = r.h;
  auto* prev = runningRoutine_;
  // The earlier value is saved and restored because a running routine can start another, which
  // nests these calls.
  runningRoutine_ = &h.promise();
  h.resume();
  runningRoutine_ = prev;
  if (h.done()) {
    // the entry may have moved while the routine ran; find it again
    for (auto& e : routines_)
      if (e.h == h) {
        e.h.destroy();
        e.h = {};
      }
  }
}

void World::stopRoutines(Component* c) {
  for (auto& r : routines_)
    if (r.h && r.owner.get() == c) {
      // A coroutine must not be destroyed while it is executing. Without an owner, it is destroyed
      // by the next runRoutines() instead.
      if (runningRoutine_ == &r.h.promise()) {
        r.owner.reset();  // the running one ends when it next waits
        continue;
      }
      r.h.destroy();
      r.h = {};
    }
}

void World::runRoutines() {
  // Routines started during this pass have already run to their first wait, so the fixed count
  // leaves them until the next frame.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    if (!routines_[i].h) continue;
    if (!routines_[i].owner) {
      routines_[i].h.destroy();
      routines_[i].h = {};
      continue;
    }
    auto& p = routines_[i].h.promise();
    // The frame, the time and the condition must all be met. The condition is asked last, so it is
    // not evaluated while a timed wait is still running.
    if (time_.frameCount < p.wakeFrame) continue;
    // A realtime wait follows unscaled time and so still ends while the time scale is 0.
    const double clock = p.realtime ? double(time_.unscaledTime) : time_.gameTimeExact;
    if (clock + 1e-9 < p.wakeTime) continue;
    if (p.until && !p.until()) continue;
    // A copy is passed because the routine may grow routines_ while it runs. resume() finds the
    // stored entry again by its handle.
    RoutineEntry copy = routines_[i];
    resume(copy);
  }
  std::erase_if(routines_, [](const RoutineEntry& r) { return !r.h; });
}

// ---------------------------------------------------------------- entities

Entity* World::createEntity(std::string name, Entity* parent) {
  auto e = std::make_unique<Entity>(*this, std::move(name));
  Entity* raw = e.get();
  raw->stamp_ = nextStamp();
  // A child takes its scene and its stored-tree flag from its parent, so building under a stored
  // tree stays inert. Without a parent the entity becomes a root of the active scene.
  if (parent) {
    raw->parent_ = parent;
    raw->scene_ = parent->scene_;
    raw->prototype_ = parent->prototype_;
    parent->children_.push_back(std::move(e));
  } else {
    raw->scene_ = active_.get();
    active_->roots.push_back(std::move(e));
  }
  treeChanged();
  return raw;
}

// Copies the tree's structure and records each source object and its clone in map. Field values
// and scene_ are left to the callers, and no hook runs. With neither parent nor scene, the caller
// owns the returned root.
Entity* World::cloneTree(const Entity& src, Entity* parent, Scene* scene, CloneMap& map, bool keepName) {
  auto e = std::make_unique<Entity>(*this, keepName ? src.name : src.name + "(Clone)");
  Entity* dst = e.get();
  dst->tag = src.tag;
  dst->active_ = src.active_;
  dst->localPos_ = src.localPos_;
  dst->localRot_ = src.localRot_;
  dst->localScale_ = src.localScale_;
  dst->stamp_ = nextStamp();
  dst->prototype_ = scene == nullptr;
  map.map[&src] = dst;
  for (auto& c : src.components_) {
    // Without a factory there is no way to make a new object of the type, so such components are
    // left out of the clone, as are those being removed.
    if (c->destroying_ || !c->type_ || !c->type_->factory) continue;
    auto nc = c->type_->factory();
    nc->type_ = c->type_;
    nc->enabled_ = c->enabled_;
    nc->entity_ = dst;
    map.map[c.get()] = nc.get();
    dst->components_.push_back(std::move(nc));
  }
  for (auto& ch : src.children_) {
    if (ch->destroying_) continue;
    // Children keep their names; the "(Clone)" ending goes on the root alone.
    cloneTree(*ch, dst, scene, map, true);
  }
  dst->parent_ = parent;
  if (parent) parent->children_.push_back(std::move(e));
  else if (scene) scene->roots.push_back(std::move(e));
  else return e.release();  // caller takes ownership (template roots)
  treeChanged();
  return dst;
}

// Runs after the whole tree has been cloned, so that a field referring to another object of the
// tree can be matched to its clone through the map, whatever the order.
static void copyFields(const CloneMap& map) {
  for (auto& [src, dst] : map.map) {
    auto* sc = dynamic_cast<const Component*>(src);
    if (!sc) continue;
    // cloneTree() pairs each component with one made by the same type's factory, so the target
    // needs no check of its own.
    auto* dc = static_cast<Component*>(dst);
    for (auto& f : sc->typeInfo().fields)
      if (f.copy && !f.isStatic) f.copy(dc, sc, map);
  }
}

Entity* World::createInert(std::string name, Entity* parent) {
  auto e = std::make_unique<Entity>(*this, std::move(name));
  Entity* raw = e.get();
  raw->prototype_ = true;
  raw->parent_ = parent;
  if (parent) parent->children_.push_back(std::move(e));
  else return e.release();
  treeChanged();
  return raw;
}

Entity* World::cloneInert(const Entity& src, Entity* parent, CloneMap& map) {
  Entity* e = cloneTree(src, parent, nullptr, map, true);
  copyFields(map);
  return e;
}

Entity* World::instantiate(const Entity& original, vec3 position, quat rotation, Entity* parent) {
  CloneMap map;
  Scene* scene = parent ? parent->scene_ : active_.get();
  // Build detached, copy fields, then attach and wake, so awake sees a complete tree.
  Entity* root = cloneTree(original, nullptr, nullptr, map, false);
  // Holds the detached tree until it is attached, so a field copy that throws does not leak it.
  std::unique_ptr<Entity> owned(root);
  copyFields(map);
  std::vector<Entity*> stack{root};
  while (!stack.empty()) {
    Entity* e = stack.back();
    stack.pop_back();
    e->scene_ = scene;
    e->prototype_ = scene == nullptr;
    for (auto& c : e->children_) stack.push_back(c.get());
  }
  // Attached after cloning is complete, so an original can be cloned beneath itself without the
  // copy walking into its own new child.
  root->parent_ = parent;
  if (parent) parent->children_.push_back(std::move(owned));
  else scene->roots.push_back(std::move(owned));
  treeChanged();
  // Placed after attaching, since a world position depends on the parent, and before waking, so
  // awake hooks see the final place.
  root->setPosition(position);
  root->setRotation(rotation);
  activateTree(*root);
  return root;
}

Entity* World::instantiate(const Template& t, vec3 position, quat rotation, Entity* parent) {
  if (t.roots.empty()) throw LoadError("template '" + t.name + "' is empty");
  return instantiate(*t.roots.front(), position, rotation, parent);
}

Entity* World::instantiate(const Template& t, Entity* parent) {
  if (t.roots.empty()) throw LoadError("template '" + t.name + "' is empty");
  const Entity& r = *t.roots.front();
  Entity* e = instantiate(r, r.localPos_, r.localRot_, parent);
  // The call above takes world values, so under a parent the template's pose is set again as
  // local. A template at (0, 1, 0) under an unrotated, unscaled parent at (5, 0, 0) ends up at (5,
  // 1, 0).
  if (parent) {
    e->setLocalPosition(r.localPos_);
    e->setLocalRotation(r.localRot_);
  }
  return e;
}

void World::destroy(Entity* e) {
  if (!e || e->destroying_) return;
  // The entity stays usable for the rest of the frame. It may be queued twice, because destroying_
  // is set only when removal really begins.
  pendingDestroy_.push_back(e);
}

void World::destroy(Entity* e, float delay) {
  if (!e) return;
  delayedDestroy_.push_back({Ref<Entity>(e), time_.gameTimeExact + double(delay)});
}

void World::destroy(Component* c) {
  if (c) pendingDestroyComponents_.push_back(c);
}

void World::destroyImmediate(Entity* e) { destroyNow(e); }

// Removes a whole subtree at once, in passes: mark, disable, run destroy hooks, unlink, free. The
// entity must have a parent or a scene, since the list that owns it is found through one of them.
void World::destroyNow(Entity* e) {
  if (!e || e->destroying_) return;
  // Every component in the subtree: disabled hook first, then destroyed hook. The list borrows a
  // kept buffer (a removal from inside onDestroy gets a fresh one).
  std::vector<Entity*> all = std::move(subtree_);
  all.clear();
  all.push_back(e);
  // The list grows while it is walked, which puts parents before their children.
  for (size_t i = 0; i < all.size(); ++i)
    for (auto& c : all[i]->children_) all.push_back(c.get());
  // All are marked before any hook runs, so lookups skip the tree and a hook that removes part of
  // it again returns at once.
  for (Entity* x : all) x->destroying_ = true;
  treeChanged();
  // Every onDisable of the subtree runs before the first onDestroy, so destroy hooks find all its
  // components already out of the hook lists.
  for (Entity* x : all)
    for (auto& c : x->components_) {
      goDead(*c);
      stopRoutines(c.get());
    }
  for (Entity* x : all)
    for (auto& c : x->components_) {
      if (c->destroying_) continue;
      c->destroying_ = true;
      // A component that was never awake gets no destroy hook, which keeps the two paired.
      if (c->awoken_ && (!c->type_ || (c->type_->hooks & kHookDestroy))) c->onDestroy();
    }
  // pendingStart_ holds plain pointers, so they must go before the components do. They are nulled,
  // not erased, because runStarts() may be walking the list.
  for (auto& p : pendingStart_)
    for (Entity* x : all)
      if (p && p->entity_ == x) p = nullptr;
  auto& list = e->parent_ ? e->parent_->children_ : e->scene_->roots;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == e) {
      // Taken out of the list before it is freed, so destructors run while the owning list is
      // already in order.
      auto doomed = std::move(*it);
      list.erase(it);
      doomed.reset();
      break;
    }
  treeChanged();
  // The larger buffer is kept: a nested removal may have stored its own in the meantime.
  if (all.capacity() > subtree_.capacity()) subtree_ = std::move(all);
}

void World::destroyComponentNow(Component* c) {
  if (!c || c->destroying_) return;
  goDead(*c);
  stopRoutines(c);
  c->destroying_ = true;
  if (c->awoken_ && (!c->type_ || (c->type_->hooks & kHookDestroy))) c->onDestroy();
  // The waiting start holds a plain pointer, which must be nulled before the component is freed at
  // the end of this function.
  for (auto& p : pendingStart_)
    if (p == c) p = nullptr;
  auto& comps = c->entity_->components_;
  for (auto it = comps.begin(); it != comps.end(); ++it)
    if (it->get() == c) {
      auto doomed = std::move(*it);
      comps.erase(it);
      break;
    }
}

// Looks for the topmost inactive entities and prepares each of their subtrees whole. Active
// entities above them have been woken already and are not prepared.
void World::prepareParked(Entity& e) {
  if (!e.activeInHierarchy()) {
    prepareTree(e);
    return;
  }
  for (size_t i = 0; i < e.children_.size(); ++i) prepareParked(*e.children_[i]);
}

void World::prepareTree(Entity& root) {
  // By index: a prepare may add components or children, which are prepared in turn.
  for (size_t i = 0; i < root.components_.size(); ++i) root.components_[i]->prepare();
  for (size_t i = 0; i < root.children_.size(); ++i) prepareTree(*root.children_[i]);
}

// Moves the whole tree of the entity, from its root down, into the persistent scene without
// running any hook. Stored trees, which have no scene, are left alone.
void World::keepAcrossLoads(Entity* e) {
  if (!e) return;
  while (e->parent_) e = e->parent_;
  if (e->scene_ == persistent_.get() || !e->scene_) return;
  auto& list = e->scene_->roots;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == e) {
      auto owned = std::move(*it);
      list.erase(it);
      std::vector<Entity*> stack{e};
      while (!stack.empty()) {
        Entity* x = stack.back();
        stack.pop_back();
        // Every descendant needs the new scene, since createEntity() passes a parent's scene on to
        // its children.
        x->scene_ = persistent_.get();
        for (auto& c : x->children_) stack.push_back(c.get());
      }
      persistent_->roots.push_back(std::move(owned));
      treeChanged();
      return;
    }
}

namespace {
// Depth first in child order, skipping removed subtrees. Recursive (the depth is the hierarchy's)
// so that a lookup every frame allocates nothing.
void visitTree(Entity& e, const std::function<void(Entity&)>& fn) {
  if (e.isBeingDestroyed()) return;
  fn(e);
  // By index: fn may add children (the list may move), which are then visited too.
  for (size_t i = 0; i < e.children().size(); ++i) visitTree(*e.children()[i], fn);
}

// The first active entity with the tag in that order; an inactive entity's subtree is inactive
// in the hierarchy, so it is skipped whole.
Entity* firstWithTag(Entity& e, std::string_view tag) {
  if (e.isBeingDestroyed() || !e.activeSelf()) return nullptr;
  if (e.tag == tag) return &e;
  for (auto& c : e.children())
    if (Entity* f = firstWithTag(*c, tag)) return f;
  return nullptr;
}
}  // namespace

void World::forEachEntity(const std::function<void(Entity&)>& fn) const {
  for (Scene* s : {active_.get(), persistent_.get()})
    for (size_t i = 0; i < s->roots.size(); ++i) visitTree(*s->roots[i], fn);
}

namespace {
// Depth first in child order, skipping removed subtrees: the order of forEachEntity. Called on
// roots only, so an inactive entity's subtree is inactive in the hierarchy and can be skipped.
void collectWithTag(Entity& e, std::string_view tag, std::vector<Entity*>& out) {
  if (e.isBeingDestroyed() || !e.activeSelf()) return;
  if (e.tag == tag) out.push_back(&e);
  for (auto& c : e.children()) collectWithTag(*c, tag, out);
}
}  // namespace

// Gives the kept list for a tag, collecting it again when the tree or some tag has changed since.
// The pointer leads into the cache, so its contents may change with the next look-up of the same
// tag.
const std::vector<Entity*>* World::taggedList(std::string_view tag) const {
  TagQuery* q = nullptr;
  for (int i = 0; i < tagQueriesUsed_ && !q; ++i)
    if (tagQueries_[i].tag == tag) q = &tagQueries_[i];
  if (!q) {
    // Slots are not freed for other tags: the first 16 different tags keep theirs for the life of
    // the world.
    if (tagQueriesUsed_ == kTagQueries) return nullptr;
    q = &tagQueries_[tagQueriesUsed_++];
    q->tag = std::string(tag);
    // treeVersion_ starts at 1 and only grows, so 0 forces the first collection.
    q->tree = 0;
  }
  const uint64_t tags = Tag::changes();
  if (q->tree != treeVersion_ || q->tags != tags) {
    q->found.clear();
    for (Scene* s : {active_.get(), persistent_.get()})
      for (auto& r : s->roots) collectWithTag(*r, tag, q->found);
    q->tree = treeVersion_;
    q->tags = tags;
  }
#ifndef NDEBUG
  // Debug builds walk the tree every time and compare. A failure means that some change to the
  // tree did not call treeChanged().
  std::vector<Entity*> walked;
  for (Scene* s : {active_.get(), persistent_.get()})
    for (auto& r : s->roots) collectWithTag(*r, tag, walked);
  IW_ASSERT(walked == q->found, "a kept tag look-up missed a change of the tree");
#endif
  return &q->found;
}

Entity* World::findWithTag(std::string_view tag) const {
  if (const auto* list = taggedList(tag)) return list->empty() ? nullptr : list->front();
  for (Scene* s : {active_.get(), persistent_.get()})
    for (auto& r : s->roots)
      if (Entity* f = firstWithTag(*r, tag)) return f;
  return nullptr;
}

std::vector<Entity*> World::findAllWithTag(std::string_view tag) const {
  std::vector<Entity*> out;
  findAllWithTag(tag, out);
  return out;
}

void World::findAllWithTag(std::string_view tag, std::vector<Entity*>& out) const {
  out.clear();
  if (const auto* list = taggedList(tag)) {
    // Copied out, so a later refresh of the kept list leaves the caller's result as it was.
    out.insert(out.end(), list->begin(), list->end());
    return;
  }
  for (Scene* s : {active_.get(), persistent_.get()})
    for (auto& r : s->roots) collectWithTag(*r, tag, out);
}

// For "/Canvas/HUD/Timer" the leading slash is dropped, "Canvas" is matched against the roots and
// "HUD/Timer" is looked up below. If that fails, other roots of the same name are tried, first in
// the active scene and then in the persistent one.
Entity* World::find(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (Scene* s : {active_.get(), persistent_.get()})
    for (auto& r : s->roots)
      if (r->name == first && !r->destroying_) {
        if (slash == std::string_view::npos) return r.get();
        if (Entity* e = r->find(path.substr(slash + 1))) return e;
      }
  return nullptr;
}

// Matches the exact type, not types derived from it. The walk cannot be stopped early, so after
// the first match the remaining visits return at once.
Component* World::findComponent(const TypeInfo& type, bool includeInactive) const {
  Component* found = nullptr;
  forEachEntity([&](Entity& e) {
    if (found || (!includeInactive && !e.activeInHierarchy())) return;
    for (auto& c : e.components_)
      if (c->type_ == &type && !c->destroying_) {
        found = c.get();
        return;
      }
  });
  return found;
}

// ---------------------------------------------------------------- scenes

int World::buildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) return int(i);
  return -1;
}

void World::loadScene(const std::string& name) {
  if (!inFrame_) {
    applySceneLoad(name);
    return;
  }
  // The latest request replaces an earlier one and also calls off a reload that is counting down.
  pendingLoad_ = name;
  reloadCountdown_ = -1;
}

// Inside a frame fn simply runs, and its load waits for the end of that frame. Outside one,
// inFrame_ is set for the duration, which makes loadScene() store the name instead of replacing
// the scene under fn.
void World::runAsStep(const std::function<void()>& fn) {
  if (inFrame_) {
    fn();
    return;
  }
  World* prev = t_current;
  t_current = this;
  inFrame_ = true;
  try {
    fn();
  } catch (...) {
    // The state is restored before the exception goes on. A load that fn had already requested
    // stays pending for the next step.
    inFrame_ = false;
    t_current = prev;
    throw;
  }
  inFrame_ = false;
  if (pendingLoad_) {
    const std::string name = *pendingLoad_;
    pendingLoad_.reset();
    applySceneLoad(name);
  }
  t_current = prev;
}

void World::loadScene(int buildIndex) {
  if (buildIndex < 0 || size_t(buildIndex) >= buildList_.size()) {
    log::error("no scene at build index {} (the build list has {})", buildIndex, buildList_.size());
    return;
  }
  loadScene(buildList_[size_t(buildIndex)]);
}

void World::reloadActiveSceneInBackground(int framesLater) {
  if (pendingLoad_) return;
  // The current frame's end counts as the first. Asked for during frame 10 with a value of 3, the
  // reload happens at the end of frame 12.
  reloadCountdown_ = std::max(1, framesLater);
}

// Tells the systems first, while the entities still stand, then removes roots from the back. Roots
// that destroy hooks add meanwhile go as well, as the loop ends when the list is empty. No hook
// pass may be running, because the lists are compacted.
void World::unloadScene(Scene& s) {
  for (auto* sys : systems_) sys->sceneUnloading(s);
  while (!s.roots.empty()) destroyNow(s.roots.back().get());
  // Only in-order removal keeps hook order deterministic; compact now.
  for (int k = 0; k < 4; ++k) hooks_[k].compact(k);
}

void World::applySceneLoad(const std::string& name) {
  // Loads wait for the end of the step that asked for them; never under a running hook list.
  IW_ASSERT(iterating_ == 0 && !inGui_, "a scene replaced while hooks of the old one are running");
  std::shared_ptr<Template> t;
  try {
    t = sceneTemplate(name);
  } catch (const LoadError& e) {
    // The template is fetched before anything is removed, so after a LoadError the old scene
    // carries on and the message can be read through lastLoadError().
    lastLoadError_ = e.what();
    log::error("scene '{}' not loaded: {}", name, e.what());
    return;
  }
  loadSceneFromTemplate(*t, name);
}

void World::loadSceneNow(const std::string& name) {
  // Held here as a shared pointer, so the stored tree outlives the load even if a hook clears the
  // scene cache.
  auto t = sceneTemplate(name);  // throws before anything is removed
  loadSceneFromTemplate(*t, name);
}

void World::loadSceneFromTemplate(const Template& t, const std::string& name) {
  World* prev = t_current;
  t_current = this;
  unloadScene(*active_);
  // Calls owned by components of the old scene go with it; those owned by the persistent scene
  // stay.
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const TimedCall& c) { return !c.owner; }), timers_.end());
  // A new Scene object replaces the old one, so references obtained earlier from activeScene() are
  // no longer valid.
  active_ = std::make_unique<Scene>();
  active_->name = name;
  active_->buildIndex = buildIndexOf(name);
  // Room for what play adds at the root (effects, debris, wrecks) without growing mid-level.
  active_->roots.reserve(t.roots.size() + 1024);
  // Clone every root first, then wake them in order: awake of any component sees the whole scene.
  CloneMap map;
  std::vector<Entity*> roots;
  for (auto& r : t.roots) {
    Entity* e = cloneTree(*r, nullptr, nullptr, map, true);
    roots.push_back(e);
  }
  // One map covers all roots, so a field in one root that refers to an object under another can be
  // matched to its clone.
  copyFields(map);
  for (Entity* root : roots) {
    std::vector<Entity*> stack{root};
    while (!stack.empty()) {
      Entity* x = stack.back();
      stack.pop_back();
      x->scene_ = active_.get();
      x->prototype_ = false;
      for (auto& c : x->children_) stack.push_back(c.get());
    }
    active_->roots.push_back(std::unique_ptr<Entity>(root));
  }
  treeChanged();
  // Waking happens in file order once all roots are attached. Parked trees are prepared after
  // that, and systems are told last, when the scene is complete.
  for (Entity* root : roots) activateTree(*root);
  for (Entity* root : roots) prepareParked(*root);
  for (auto* sys : systems_) sys->sceneLoaded(*active_);
  t_current = prev;
}

std::shared_ptr<Template> World::sceneTemplate(const std::string& name) {
  if (auto it = sceneCache_.find(name); it != sceneCache_.end()) return it->second;
  auto t = parseFile(assetPath("scenes/" + name + ".json"), name, true);
  // Stored after parsing has succeeded, so a file that failed to load is read again on the next
  // try.
  sceneCache_[name] = t;
  return t;
}

std::shared_ptr<Template> World::loadTemplate(const std::string& name) {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  return parseFile(assetPath("templates/" + name + ".json"), name, false);
}

std::string World::assetPath(std::string_view rel) const { return assetDir_ + "/" + std::string(rel); }

Json parseJson(std::string_view text, const std::string& what) {
  // A local type of its own, so the depth refusal cannot be mistaken for one of the JSON library's
  // errors below.
  struct TooDeep {};
  try {
    return Json::parse(text, [](int depth, Json::parse_event_t, Json&) {
      // Checked while parsing, so a document that nests too deeply is given up before its tree is
      // complete. Depth 512 passes and 513 is refused.
      if (depth > kMaxJsonDepth) throw TooDeep{};
      return true;
    });
  } catch (const TooDeep&) {
    throw LoadError(what + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  } catch (const Json::exception& e) {
    // Not only syntax: a number too big for a double ("1e400") is an out_of_range error.
    throw LoadError(what + ": not valid JSON: " + e.what());
  }
}

Json readJsonFile(const std::string& path) {
  // Read up to the limit, so an endless or huge file is an error, not all the memory.
  std::string text, error;
  // The limit, 64 shifted left by 20, is 67,108,864 bytes. The reader's own message becomes the
  // LoadError.
  if (!assets::readFile(path, text, &error, kMaxJsonBytes))
    throw LoadError(error);
  return parseJson(text, path);
}

}  // namespace iw
