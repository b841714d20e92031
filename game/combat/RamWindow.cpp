/*
 * Charges a run of quick contacts with one vessel as a single ram, by remembering for each vessel
 * in the table when it was last touched and how much has been dealt.
 */
#include "game/combat/RamWindow.h"

#include <algorithm>

#include "platform/healthbar/HealthBar.h"

namespace iw {

RamWindow::Share RamWindow::add(HealthBar& vessel, double now, int32_t damage) {
  damage = std::max(damage, 0);
  Ram* slot = nullptr;
  Ram* spare = &rams_[0];  // a free entry (its vessel gone), else the longest quiet one
  for (Ram& r : rams_) {
    if (r.vessel == &vessel) {
      slot = &r;
      break;
    }
    if (!spare->vessel) continue;
    if (!r.vessel || r.last < spare->last) spare = &r;
  }
  if (slot && now >= slot->last && now - slot->last <= kSeconds) {
    slot->last = now;
    // Contacts of 10, 25 and 15 within the window return 10, 15 and 0, so 25 in all.
    const int32_t extra = std::max(damage - slot->dealt, 0);
    slot->dealt = std::max(slot->dealt, damage);
    return {extra, false};
  }
  if (!slot) {
    slot = spare;
    slot->vessel = &vessel;
  }
  slot->last = now;
  slot->dealt = damage;
  return {damage, true};
}

}  // namespace iw
