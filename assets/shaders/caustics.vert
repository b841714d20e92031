#version 300 es
// Full-screen pass: the renderer hands a triangle already in clip space.
#include "include/common.glsl"
#include "include/fullscreen.glsl"
