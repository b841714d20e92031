#version 300 es
#include "include/common.glsl"
uniform sampler2D u_mainTex;
in vec2 v_uv;
out vec4 fragColor;
void main() { fragColor = texture(u_mainTex, v_uv); }
