#version 300 es
// The water without its finest terms, for the lower quality levels: one normal map, one foam
// sampling, the sky's gradient alone in the reflection. A shader of its own, because a software
// renderer works out both sides of a choice made at run time.
#define OCEAN_COARSE 1
#include "ocean.frag"
