#pragma once
// A HUD fill that drives a timer (boost and shield periods, bomb countdown). The image's own
// fill is the timer when the image is set; without one the timer keeps a private fill, clamped
// the same way, so a missing HUD image never makes an effect last for ever.
#include "platform/core/Object.h"
#include "platform/ui/Graphic.h"

namespace iw {

struct FillAmount {
  float own = 0;
  float get(const Ref<ui::Image>& img) const {
    if (ui::Image* i = img.get()) return i->fillAmount;
    return own;
  }
  void set(const Ref<ui::Image>& img, float v) {
    own = v < 0 ? 0 : (v > 1 ? 1 : v);
    if (ui::Image* i = img.get()) i->setFillAmount(v);
  }
  void add(const Ref<ui::Image>& img, float step) { set(img, get(img) + step); }
};

}  // namespace iw
