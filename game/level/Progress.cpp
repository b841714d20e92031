/*
 * Hands out the world's progress store, or one shared memory store when none is set, and logs
 * table indexes that miss their table.
 */
#include "game/level/Progress.h"

#include "platform/core/Log.h"

namespace iw {

Store& progress(World& w) {
  if (Store* s = w.store()) return *s;
  static Store memoryOnly;
  static bool warned = false;
  if (!warned) {
    warned = true;
    log::warn("no saved progress store set; using a memory-only store");
  }
  // Installing it makes later calls for this world return at the first test.
  w.setStore(&memoryOnly);
  return memoryOnly;
}

void warnTableIndex(const char* owner, const char* field, int32_t index, size_t size) {
  log::warn("{}.{}: index {} is outside the table of {} entries; using the nearest entry", owner, field, index, size);
}

}  // namespace iw
