/*
 * Times how long the watched vehicle has been away from the track and ends the watch when it stays
 * away too long. Each update() asks IsOut() first; being near a listed piece clears both timers
 * and the display, so separate trips off the track do not add up. Otherwise Count runs first, then
 * CountDownTime, and at the end InGamePlay goes off.
 */
#include "game/freemode/FirstTrack.h"

#include "platform/core/World.h"
#include "platform/vehicle/BoatController.h"

namespace iw {

bool FirstTrack::IsOut() const {
  BoatController* c = car.get();
  // No vehicle counts as out, so callers that need a real boat must test car themselves, as
  // FreeModeTrack::update() does.
  if (!c) return true;
  const vec3 at = c->entity().position();
  // Piece origins, not their surfaces: a long piece is "on track" only near its near end.
  for (const Ref<Entity>& piece : AllTracks) {
    Entity* e = piece.get();
    if (e && glm::distance(e->position(), at) <= kTrackRadius) return false;
  }
  return true;
}

void FirstTrack::Reset() {
  Count = 0;
  CountDownTime = 0;
  if (Entity* e = CountDownObj.get()) world().destroy(e);
}

void FirstTrack::update() {
  if (!InGamePlay) return;
  auto dropCountDown = [this] {
    if (Entity* e = CountDownObj.get()) world().destroyImmediate(e);
    CountDownObj = nullptr;
  };
  if (!IsOut()) {
    Count = 0;
    CountDownTime = 0;
    dropCountDown();
    return;
  }
  const float dt = world().time().deltaTime;
  // Only one timer advances per frame: the countdown starts once Count has reached kOutTime and
  // this branch no longer returns.
  if (Count < kOutTime) {
    Count += dt;
    return;
  }
  if (!CountDownObj && CountDownTemplate) CountDownObj = world().instantiate(*CountDownTemplate.get());
  if (CountDownTime < kCountDownTime) {
    CountDownTime += dt;
    return;
  }
  dropCountDown();
  Reset();
  // From here update() returns at its first line until something sets InGamePlay again.
  InGamePlay = false;
}

void FirstTrack::describe() {
  TypeBuilder<FirstTrack>::component("FirstTrack")
      .field("CountDownTemplate", &FirstTrack::CountDownTemplate)
      .field("CountDownObj", &FirstTrack::CountDownObj)
      .field("TracksLenth", &FirstTrack::TracksLenth)
      .field("AllTracks", &FirstTrack::AllTracks)
      .field("InGamePlay", &FirstTrack::InGamePlay)
      .field("Count", &FirstTrack::Count)
      .field("CountDownTime", &FirstTrack::CountDownTime)
      .field("car", &FirstTrack::car)
      .op("IsOut", &FirstTrack::IsOut)
      .op("Reset", &FirstTrack::Reset)
      .op("AddBaseInTracks", &FirstTrack::AddBaseInTracks)
      .op("RemoveBaseInTracks", &FirstTrack::RemoveBaseInTracks);
}

}  // namespace iw
