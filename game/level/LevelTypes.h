#pragma once
namespace iw {
// The level-play components and records, for scene files.
void registerLevelTypes();
}  // namespace iw
