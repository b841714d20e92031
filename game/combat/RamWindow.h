#pragma once
// One ram is one hit. A hull that strikes another bounces: the two touch again and again within a
// few frames, and each touch is a new contact. Contacts with the same vessel that follow each
// other closely belong to the ram under way, which deals the damage of its strongest contact
// once; a contact after a gap is a new ram.
#include <array>
#include <cstdint>

#include "platform/core/Object.h"

namespace iw {

class HealthBar;

class RamWindow {
 public:
  // How long after a contact with a vessel the next one is still the same ram (game seconds).
  static constexpr double kSeconds = 0.5;

  struct Share {
    int32_t damage = 0;    // what to take off now: all of it for a new ram, else what it adds
    bool newRam = true;    // false: a bounce (or a second touch) of the ram under way
  };
  // A contact with `vessel` at game time `now` that would deal `damage` on its own.
  Share add(HealthBar& vessel, double now, int32_t damage);
  void clear() { rams_ = {}; }

 private:
  struct Ram {
    Ref<HealthBar> vessel;
    double last = -1;
    int32_t dealt = 0;
  };
  // A handful of vessels at once at most; a fixed table keeps contacts from allocating.
  std::array<Ram, 12> rams_{};
};

}  // namespace iw
