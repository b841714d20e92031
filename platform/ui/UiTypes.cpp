#include "platform/ui/UiTypes.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Widgets.h"

namespace iw {

void registerUiTypes() {
  using namespace ui;
  // Layout: colour blocks, rectangles, canvases, their scalers and groups.
  ColorBlock::describe();
  RectTransform::describe();
  Canvas::describe();
  CanvasScaler::describe();
  CanvasGroup::describe();
  TypeBuilder<RectMask2D>::component("RectMask2D");
  // What draws: images and texts.
  Image::describe();
  RawImage::describe();
  Text::describe();
  // The widgets the pointer works.
  Button::describe();
  FocusGroup::describe();
  TextField::describe();
  Toggle::describe();
  Slider::describe();
  Scrollbar::describe();
  ScrollRect::describe();
}

}  // namespace iw
