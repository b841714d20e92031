#pragma once
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace iw {
// Registers the widgets for scene files: Canvas, CanvasScaler, CanvasGroup, RectTransform,
// RectMask2D, Image, RawImage, Text, Button, Toggle, Slider, Scrollbar, ScrollRect.
void registerUiTypes();
}  // namespace iw

namespace iw::ui {
class Graphic;
struct ColorBlock;

// The fields every graphic shares, for the graphics' own describe functions.
template <class T>
void graphicFields(TypeBuilder<T>& b) {
  b.template field<Color>("color", &T::color).template field<bool>("raycastTarget", &T::raycastTarget);
}

// The fields and operations every pressable widget shares.
template <class T>
void selectableFields(TypeBuilder<T>& b) {
  b.template field<bool>("interactable", &T::interactable)
      .template field<ColorBlock>("colors", &T::colors)
      .template field<Ref<Graphic>>("targetGraphic", &T::targetGraphic)
      .template field<bool>("navigable", &T::navigable)
      .computed("isPressed", [](T& x) { return x.isPressed(); })
      .computed("focused", [](T& x) { return x.focused(); })
      .op("interactable", static_cast<void (T::*)(bool)>(&T::setInteractable));
}
}  // namespace iw::ui
