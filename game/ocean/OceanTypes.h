#pragma once
namespace iw {
// Registers Ocean, OceanCamera and CausticsImageEffect for scene files and automation.
void registerOceanTypes();
}  // namespace iw
