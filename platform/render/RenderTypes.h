#pragma once
namespace iw {
// Registers Camera, Light, Environment, MeshRenderer and the render enums for scene files.
void registerRenderTypes();
}  // namespace iw
