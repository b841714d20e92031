// Vertex stage of a full-screen pass (RenderSystem::blit): the triangle comes in clip space.
in vec3 a_position;
in vec2 a_uv;
out vec2 v_uv;
void main() {
  v_uv = a_uv;
  gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
