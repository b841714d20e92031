#version 300 es
#include "include/common.glsl"
#include "include/fullscreen.glsl"
