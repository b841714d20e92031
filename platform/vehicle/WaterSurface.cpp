/*
 * Keeps registered surfaces in one function-local list whose last entry is the active one, so
 * adding a surface again moves it to the end and removing the active one brings back the one
 * before it.
 */
#include "platform/vehicle/WaterSurface.h"

#include <algorithm>

namespace iw {

namespace {
std::vector<WaterSurface*>& surfaces() {
  static std::vector<WaterSurface*> list;
  return list;
}
}  // namespace

WaterSurface::~WaterSurface() { remove(this); }

void WaterSurface::add(WaterSurface* s) {
  if (!s) return;
  remove(s);
  surfaces().push_back(s);
}

void WaterSurface::remove(WaterSurface* s) {
  auto& l = surfaces();
  l.erase(std::remove(l.begin(), l.end(), s), l.end());
}

WaterSurface* WaterSurface::active() { return surfaces().empty() ? nullptr : surfaces().back(); }

float WaterSurface::height(vec3 p) {
  WaterSurface* s = active();
  return s ? s->heightAt(p) : 0.0f;
}

}  // namespace iw
