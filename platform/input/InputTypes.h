#pragma once
namespace iw {
// Enum names of the input module, for scene fields that pick a key, button or axis.
void registerInputTypes();
}  // namespace iw
