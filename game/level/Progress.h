#pragma once
// The saved progress store as the game's components reach it.
#include "platform/core/Component.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"

namespace iw {

// The world's store; a run without one (a bare test world) gets a memory-only store so a
// missing set-up never crashes a level.
Store& progress(World& w);
inline Store& progress(const Component& c) { return progress(c.world()); }

// Reads a table entry by a stored index. Out of range is a set-up fault: it is logged and the
// nearest entry is used, never read out of bounds. Returns null for an empty table.
template <class T>
const T* tableEntry(const std::vector<T>& table, int32_t index, const char* owner, const char* field);
template <class T>
T* tableEntry(std::vector<T>& table, int32_t index, const char* owner, const char* field) {
  return const_cast<T*>(tableEntry(static_cast<const std::vector<T>&>(table), index, owner, field));
}

void warnTableIndex(const char* owner, const char* field, int32_t index, size_t size);

template <class T>
const T* tableEntry(const std::vector<T>& table, int32_t index, const char* owner, const char* field) {
  if (index >= 0 && size_t(index) < table.size()) return &table[size_t(index)];
  warnTableIndex(owner, field, index, table.size());
  if (table.empty()) return nullptr;
  return &table[index < 0 ? 0 : table.size() - 1];
}

}  // namespace iw
