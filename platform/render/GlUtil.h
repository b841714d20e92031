#pragma once
// Internal to the renderer: GL headers and the context bookkeeping. Not for game code.
#include <GLES3/gl3.h>

#include <cstdint>

namespace iw::gpu {

// Bumped whenever a context is created; GPU handles made under an older one are dead.
uint64_t generation();
void contextCreated();
void contextDestroyed();
// True when handles made under `gen` are still valid.
inline bool alive(uint64_t gen);
bool available();

// Fixed vertex attribute slots, bound by name before linking.
enum Attrib : GLuint { kPosition = 0, kNormal = 1, kUv = 2, kColor = 3 };

}  // namespace iw::gpu

namespace iw::gpu {
inline bool alive(uint64_t gen) { return gen != 0 && available() && gen == generation(); }
}  // namespace iw::gpu
