/*
 * Holds the parts of Component that need the World, and the waits a routine can co_await. Timed
 * calls and routines are passed to the world with the component as their owner, so the component
 * must be attached first. Each wait writes its wake conditions into the routine's promise.
 */
#include "platform/core/Component.h"

#include "platform/core/Assert.h"
#include "platform/core/World.h"

namespace iw {

const std::string& Component::typeName() const {
  static const std::string unnamed = "Component";
  return type_ ? type_->name : unnamed;
}

World& Component::world() const {
  IW_ASSERT(entity_, "a component used after its entity was removed, or before it was attached");
  return entity_->world();
}

void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // Before attachment only the flag changes, as there is no world to tell yet.
  if (entity_) entity_->world().onComponentEnabledChanged(*this, e);
}

bool Component::isActiveAndEnabled() const { return enabled_ && entity_ && entity_->activeInHierarchy(); }

void Component::invoke(std::string_view op, float delay) { world().scheduleInvoke(this, op, delay, 0); }
void Component::invokeRepeating(std::string_view op, float delay, float rate) {
  // invoke passes 0 as its repeat interval, so a rate of 0 or less becomes 0.0001 s to remain a
  // repeating call.
  world().scheduleInvoke(this, op, delay, rate > 0 ? rate : 0.0001f);
}
void Component::cancelInvoke() { world().cancelInvokes(this, {}); }
void Component::cancelInvoke(std::string_view op) { world().cancelInvokes(this, op); }
bool Component::isInvoking(std::string_view op) const { return world().isInvoking(this, op); }
void Component::startRoutine(Routine r) { world().startRoutine(this, std::move(r)); }
void Component::stopAllRoutines() { world().stopRoutines(this); }

void Wait::await_suspend(Routine::Handle h) const {
  auto& t = World::current().time();
  h.promise().wakeTime = t.gameTimeExact + double(seconds);
  // Names the next frame as the earliest, even for a wait of 0 seconds.
  h.promise().wakeFrame = t.frameCount + 1;
  h.promise().realtime = false;
  // The promise outlives each wait, so a predicate left by an earlier WaitUntil has to be cleared.
  h.promise().until = nullptr;
}
void NextFrame::await_suspend(Routine::Handle h) const {
  auto& t = World::current().time();
  // A wake time of 0 has already passed, which leaves the frame number to decide.
  h.promise().wakeTime = 0;
  h.promise().wakeFrame = t.frameCount + 1;
  h.promise().realtime = true;
  h.promise().until = nullptr;
}
void WaitRealtime::await_suspend(Routine::Handle h) const {
  auto& t = World::current().time();
  // Measured on the unscaled clock, so time scaling does not stretch this wait.
  h.promise().wakeTime = double(t.unscaledTime) + double(seconds);
  h.promise().wakeFrame = t.frameCount + 1;
  h.promise().realtime = true;
  h.promise().until = nullptr;
}
void WaitUntil::await_suspend(Routine::Handle h) const {
  auto& t = World::current().time();
  h.promise().wakeTime = 0;
  h.promise().wakeFrame = t.frameCount + 1;
  h.promise().realtime = true;
  h.promise().until = pred;
}

}  // namespace iw
