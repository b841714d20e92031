#pragma once
namespace iw {
// The free-mode track builder components, for scene files.
void registerFreeModeTypes();
}  // namespace iw
