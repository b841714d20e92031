#pragma once
namespace iw {
// Registers HealthBar for scene and template files.
void registerHealthBarTypes();
}  // namespace iw
