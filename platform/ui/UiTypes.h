#pragma once
namespace iw {
// Registers the widgets for scene files: Canvas, CanvasScaler, CanvasGroup, RectTransform,
// RectMask2D, Image, RawImage, Text, Button, Toggle, Slider, Scrollbar, ScrollRect.
void registerUiTypes();
}  // namespace iw
