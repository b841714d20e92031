#version 300 es
// The coarse water (the lower quality levels) lies on the same grid.
#include "ocean.vert"
