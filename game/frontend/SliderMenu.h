#pragma once
// The level selection slider: level cards in a scroll view, lock overlays from the unlocked
// level, a magnet that snaps to the nearest card on release, "Previous"/"Next" buttons that
// move one card, and in the vertical layout every card laid out and styled each frame by its
// place before, at or after the card in focus. Choosing a level is the cards' own buttons.
#include <vector>

#include "platform/core/Entity.h"
#include "platform/ui/Graphic.h"

namespace iw {

namespace ui {
class Canvas;
class Scrollbar;
}  // namespace ui

enum class scrolltype { Horizontal = 0, Vertical = 1 };

class SliderMenu : public Component {
 public:
  Ref<ui::Canvas> SliderMenuCanvas;
  Ref<Entity> ScrollObject;
  std::vector<Ref<Entity>> Slides;
  std::vector<Ref<Entity>> Slide_Locks;
  // One per level: the card's best line, shown only for levels that have been won.
  std::vector<Ref<ui::Text>> Slide_Bests;
  scrolltype ScrollType = scrolltype::Horizontal;
  bool ShowHorizontalScrollbar = false;
  Ref<ui::Scrollbar> HorizontalScrollbar;
  bool ShowVerticalScrollbar = false;
  Ref<ui::Scrollbar> VerticalScrollbar;
  bool ScrollWithButtons = true;
  Ref<Entity> ScrollButtons;
  ui::Sprite PreviousButtonImage;
  ui::Sprite NextButtonImage;
  vec4 PreviousButtonMargin{0};  // x top, y right, z bottom, w left
  vec4 NextButtonMargin{0};
  float ButtonTransition = 0;
  bool SliderMagnet = false;
  float MagnetTransition = 0;
  int32_t SlidesInView = 0;
  vec2 SlideSize{0};
  vec4 SlideMargin{0};  // x top, y right, z bottom, w left

  // Cards before the one in focus.
  bool PreviousPositionAnimation = false;
  float PreviousOffset = 0;
  float PreviousOffsetTransition = 0.1f;
  bool PreviousScaleAnimation = false;
  vec2 PreviousScale{1, 1};
  float PreviousScaleTransition = 0.1f;
  bool PreviousRotateAnimation = false;
  vec3 PreviousRotation{1, 1, 1};
  float PreviousRotationTransition = 0.1f;
  bool PreviousColorAnimation = false;
  Color PreviousColor{1, 1, 1, 1};
  float PreviousColorTransition = 0.1f;
  // The card in focus.
  bool ActivePositionAnimation = false;
  float ActiveOffset = 0;
  float ActiveOffsetTransition = 0.1f;
  bool ActiveScaleAnimation = false;
  vec2 ActiveScale{1, 1};
  float ActiveScaleTransition = 0.1f;
  bool ActiveRotateAnimation = false;
  vec3 ActiveRotation{1, 1, 1};
  float ActiveRotationTransition = 0.1f;
  bool ActiveColorAnimation = false;
  Color ActiveColor{1, 1, 1, 1};
  float ActiveColorTransition = 0.1f;
  // Cards after the one in focus.
  bool NextPositionAnimation = false;
  float NextOffset = 0;
  float NextOffsetTransition = 0.1f;
  bool NextScaleAnimation = false;
  vec2 NextScale{1, 1};
  float NextScaleTransition = 0.1f;
  bool NextRotateAnimation = false;
  vec3 NextRotation{1, 1, 1};
  float NextRotationTransition = 0.1f;
  bool NextColorAnimation = false;
  Color NextColor{1, 1, 1, 1};
  float NextColorTransition = 0.1f;

  void awake() override;
  void update() override;

  void NextButton();
  void PreviousButton();

  // The card that owns a scroll value (values above step * (i - 0.5) up to step * (i + 0.5)).
  int32_t cardAt(float value) const;
  float scrollValue() const;
  float ScrollStep() const { return ScrollStep_; }
  float k() const { return k_; }
  bool ButtonClicked() const { return ButtonClicked_; }
  bool PreviousButtonActive() const { return PreviousButtonActive_; }
  bool NextButtonActive() const { return NextButtonActive_; }

 private:
  enum class Role { Previous, Active, Next };
  struct Style {
    bool PositionAnimation;
    float Offset, OffsetTransition;
    bool ScaleAnimation;
    vec2 Scale;
    float ScaleTransition;
    bool RotateAnimation;
    vec3 Rotation;
    float RotationTransition;
    bool ColorAnimation;
    Color Tint;
    float ColorTransition;
  };
  Style style(Role r) const;
  ui::Scrollbar* activeScrollbar() const;
  bool owns(int32_t i, float value) const;
  void horizontalLayout();
  void verticalLayout();
  void styleCard(int32_t i, Role r);
  void magnet();
  void buttons();

  Ref<Entity> PreviousButtonObject;
  Ref<Entity> NextButtonObject;
  bool PreviousButtonActive_ = true;
  bool NextButtonActive_ = true;
  float n_ = 0;
  float ScrollStep_ = 0;
  float k_ = 0;
  bool ButtonClicked_ = false;
};

void registerSliderMenuTypes();

}  // namespace iw
