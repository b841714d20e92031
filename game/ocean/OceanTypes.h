#pragma once
#include <string>

#include "platform/core/Reflection.h"

namespace iw {
// Registers Ocean, OceanCamera and CausticsImageEffect for scene files and automation.
void registerOceanTypes();

// A setting read with no argument and written with one, under one operation name.
template <class T, class V>
void setting(TypeBuilder<T>& b, const std::string& name, V (T::*get)() const, void (T::*set)(V)) {
  b.op(name, get).op(name, set);
}
template <class T, class G, class V>
void setting(TypeBuilder<T>& b, const std::string& name, G (T::*get)() const, void (T::*set)(V)) {
  b.op(name, get).op(name, set);
}
}  // namespace iw
