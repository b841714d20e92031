#pragma once
// The root of a ramp track: the base piece, parent of every added piece, and the out-of-track
// watch. While the watched vehicle stays more than 13 units from every listed piece origin, a
// countdown display appears after 15 seconds and the watch ends 3 seconds later.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Reflection.h"

namespace iw {

class BoatController;

class FirstTrack : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static constexpr float kTrackRadius = 13;
  static constexpr float kOutTime = 15;
  static constexpr float kCountDownTime = 3;

  TemplateRef CountDownTemplate;
  Ref<Entity> CountDownObj;
  int32_t TracksLenth = 0;
  std::vector<Ref<Entity>> AllTracks;
  bool InGamePlay = false;
  float Count = 0;
  float CountDownTime = 0;
  // The watched vehicle; the free mode hands it the player's boat. Only its position is read.
  Ref<BoatController> car;

  bool IsOut() const;
  void Reset();
  void AddBaseInTracks() {}
  void RemoveBaseInTracks() {}

  void awake() override { TracksLenth = 0; }
  void update() override;
};

}  // namespace iw
