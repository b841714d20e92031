#pragma once
// The ramp editor: one current piece, tilted in 15-degree steps, new pieces attached at its far
// socket up to the piece limit, and a finish that hands the track to the persistent holder.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Reflection.h"

namespace iw {

class FirstTrack;

class AdditionalWorks : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static constexpr int32_t kMaxLevel = 12;
  static constexpr float kTiltStep = -15;  // degrees about world X per level: lifts the far end
  static constexpr int32_t kBuildIndexAfterDone = 2;

  TemplateRef TrackTemplate;
  Ref<iw::FirstTrack> FirstTrack;
  Ref<Entity> Ramp;
  int32_t MaxTrackLimit = 30;
  Ref<Entity> PlusBtn, MinusBtn, AttachBtn;
  Ref<Entity> OtherCamTarget;

  int32_t level() const { return Level; }
  // The tilt step of every piece, base first (what a share code holds).
  const std::vector<int>& tilts() const { return tilts_; }
  // Throws away the attached pieces and builds the track of these tilts from the base again.
  // False (nothing changed) when the tilts cannot be a track of this editor.
  bool rebuild(const std::vector<int>& tilts);
  // Whether the track differs from the one last saved or opened (a bare base is nothing to lose).
  bool unsaved() const { return tilts_ != kept_; }
  // The track as it is now is kept (saved, or opened from the saved ones).
  void markKept() { kept_ = tilts_; }

  void RotateRamp();
  void Plus();
  void Minus();
  void AttachAnOther();
  void Done();
  void Restart();

  void start() override;
  void update() override;

 private:
  int32_t Level = 0;
  std::vector<int> tilts_{0};
  std::vector<int> kept_{0};
  std::vector<Ref<Entity>> attached_;
};

}  // namespace iw
