/*
 * Reads world positions from two entity references; both getters return a zero vector when theirs
 * is empty, so a caller cannot tell an unset socket from one at the origin.
 */
#include "game/freemode/TrackSocketHolder.h"

namespace iw {

vec3 TrackSocketHolder::getNextPostion() const {
  Entity* e = NextPointRef.get();
  return e ? e->position() : vec3(0);
}

vec3 TrackSocketHolder::GetPrevPosition() const {
  Entity* e = PrevPointRef.get();
  return e ? e->position() : vec3(0);
}

void TrackSocketHolder::describe() {
  TypeBuilder<TrackSocketHolder>::component("TrackSocketHolder")
      .field("NextPointRef", &TrackSocketHolder::NextPointRef)
      .field("PrevPointRef", &TrackSocketHolder::PrevPointRef)
      .op("getNextPostion", &TrackSocketHolder::getNextPostion)
      .op("GetPrevPosition", &TrackSocketHolder::GetPrevPosition);
}

}  // namespace iw
