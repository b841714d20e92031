#pragma once
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <type_traits>

namespace iw {

// dynamic_cast<T*>, remembered per most-derived type. Where T sits inside an object is fixed by
// the object's type, so each type pays the class-hierarchy search (string compares of type
// names) once per thread; later casts are a vtable read and a table probe. Looked up every
// frame by getComponent<T>, so the table is fixed-size: no allocation, and a type that finds it
// full simply takes the plain cast.
template <class T, class Base>
T* cachedCast(Base* p) {
  static_assert(std::is_polymorphic_v<Base>);
  if constexpr (std::is_base_of_v<T, Base>) {
    return p;
  } else {
    if (!p) return nullptr;
    struct Seen {
      const std::type_info* type;  // null: a free slot
      std::ptrdiff_t offset;       // of the T part from the object's start; kNone when not a T
    };
    constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
    constexpr std::size_t kSlots = 128;  // a power of two, well above the types one T meets
    thread_local Seen seen[kSlots];
    const std::type_info* type = &typeid(*p);
    const void* whole = dynamic_cast<const void*>(p);
    std::size_t i = (reinterpret_cast<std::uintptr_t>(type) >> 4) & (kSlots - 1);
    for (std::size_t probes = 0; probes < kSlots; ++probes, i = (i + 1) & (kSlots - 1)) {
      if (seen[i].type == type) {
        if (seen[i].offset == kNone) return nullptr;
        return reinterpret_cast<T*>(const_cast<char*>(static_cast<const char*>(whole)) + seen[i].offset);
      }
      if (!seen[i].type) break;
    }
    T* t = dynamic_cast<T*>(p);
    if (!seen[i].type)
      seen[i] = {type, t ? reinterpret_cast<const char*>(t) - static_cast<const char*>(whole) : kNone};
    return t;
  }
}

}  // namespace iw
