#include "platform/ui/Painter.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>

#include "platform/core/AssetFile.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"

namespace iw::ui {

namespace {

// Must stay in ascending order: pick takes the first size that is large enough.
constexpr float kFontSizes[] = {16, 24, 36, 54, 80};
constexpr int kFontCount = 5;

// Latin-1 plus the few symbols menus use (dashes, bullets, arrows, check marks, triangles, stars).
const ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2013, 0x2026, 0x2190, 0x2193, 0x2713, 0x2717,
                                0x25B2, 0x25C0, 0x2605, 0x2606, 0};

// The outline of a box from a to b with corners of radius `rad`, grown outwards by `grow`
// (the corners keep their centres, so successive outlines are evenly spaced rings).
constexpr int kCornerSteps = 8;
constexpr int kShadowPoints = 4 * (kCornerSteps + 1);
void shadowOutline(ImVec2 a, ImVec2 b, float rad, float grow, ImVec2* out) {
  const ImVec2 centres[4] = {{a.x + rad, a.y + rad}, {b.x - rad, a.y + rad}, {b.x - rad, b.y - rad}, {a.x + rad, b.y - rad}};
  const float r = rad + grow;
  int n = 0;
  for (int c = 0; c < 4; ++c) {
    // Screen y runs down: top left spans 180..270 degrees, then clockwise.
    const float from = float(M_PI) * (1.0f + 0.5f * float(c));
    for (int k = 0; k <= kCornerSteps; ++k) {
      const float t = from + float(M_PI) * 0.5f * float(k) / float(kCornerSteps);
      out[n++] = ImVec2(centres[c].x + r * std::cos(t), centres[c].y + r * std::sin(t));
    }
  }
}

ImU32 col(Color c, float alpha = 1) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a * alpha, 0.0f, 1.0f)));
}
ImVec2 iv(vec2 v) { return ImVec2(v.x, v.y); }

ImTextureID texId(Texture* t) {
  if (!t) return ImGui::GetIO().Fonts->TexID;
  return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t->nativeHandle()));
}

}  // namespace

struct Painter::Impl {
  ImGuiContext* ctx = nullptr;
  ImFont* fonts[2][kFontCount] = {};
  bool backends = false;
  uint64_t generation = 0;  // the GL context the GL backend's objects were made in
  uint64_t failedGeneration = 0;
  uint64_t fontsCompacted = 0;  // the GL context whose font texture holds one channel
  std::vector<std::pair<const char*, const char*>> lines;
  std::string fontBytes[2];  // the atlas reads from these while it builds; it does not own them

  // Takes the smallest baked size of at least 95% of px, so glyphs are mostly scaled down: 25 px
  // uses the 24 font (limit 23.75), 26 px the 36 one (limit 24.7). Beyond the largest size the 80
  // font is stretched, and a face that did not load falls back to ImGui's current font.
  ImFont* pick(FontStyle fs, float px) const {
    const int s = fs == FontStyle::Bold ? 1 : 0;
    for (int i = 0; i < kFontCount; ++i)
      if (kFontSizes[i] >= px * 0.95f && fonts[s][i]) return fonts[s][i];
    return fonts[s][kFontCount - 1] ? fonts[s][kFontCount - 1] : ImGui::GetFont();
  }
  ImDrawList* dl() const { return ImGui::GetBackgroundDrawList(); }
};

Painter::Painter() : impl_(new Impl) {
  // A busy HUD's worth of records, so that a frame drawing more than the last never grows them.
  records_.reserve(1024);
  spareTexts_.reserve(1024);
  clips_.reserve(64);
  // Text buffers with room for a line or two, handed to the records that hold text.
  for (int i = 0; i < 256; ++i) {
    spareTexts_.emplace_back();
    spareTexts_.back().reserve(128);
  }
}

Painter::~Painter() {
  if (impl_->ctx) {
    ImGui::SetCurrentContext(impl_->ctx);
    if (impl_->backends) {
      // GL objects die with their context; only release them while it lives.
      if (SDL_GL_GetCurrentContext() && impl_->generation == gpuGeneration()) ImGui_ImplOpenGL3_Shutdown();
      else forgetGlBackend();
      ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext(impl_->ctx);
  }
  delete impl_;
}

bool Painter::initGpu(void* sdlWindow, void* glContext) {
  if (gpu_) return true;
  IMGUI_CHECKVERSION();
  impl_->ctx = ImGui::CreateContext();
  ImGui::SetCurrentContext(impl_->ctx);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written next to the game
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 8;
  style.FrameRounding = 6;

  ImFontConfig cfg;
  cfg.OversampleH = 2;
  cfg.OversampleV = 1;
  cfg.PixelSnapH = true;
  const std::string dir = IW_FONT_DIR;
  const char* files[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
  for (int s = 0; s < 2; ++s) {
    const std::string path = dir + "/" + files[s];
    std::string& bytes = impl_->fontBytes[s];
    std::string err;
    if (!assets::readFile(path, bytes, &err) || bytes.empty()) {
      log::warn("font {} missing; text uses the built-in font", err.empty() ? path : err);
      continue;
    }
    cfg.FontDataOwnedByAtlas = false;
    for (int i = 0; i < kFontCount; ++i)
      impl_->fonts[s][i] = io.Fonts->AddFontFromMemoryTTF(bytes.data(), int(bytes.size()), kFontSizes[i], &cfg,
                                                          kGlyphRanges);
  }
  if (!impl_->fonts[0][0]) io.Fonts->AddFontDefault();
  else io.FontDefault = impl_->fonts[0][0];

  if (!ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(sdlWindow), glContext)) {
    log::error("GUI: SDL backend failed to start");
    return false;
  }
  if (!ImGui_ImplOpenGL3_Init("#version 300 es")) {
    log::error("GUI: GL ES 3 backend failed to start");
    ImGui_ImplSDL2_Shutdown();
    return false;
  }
  impl_->backends = true;
  impl_->generation = gpuGeneration();
  gpu_ = true;
  return true;
}

// The GL backend's objects belong to a context that is gone: drop its state without a GL call
// (the old names may be reused by the new context) so that an init makes them all again.
void Painter::forgetGlBackend() {
  ImGuiIO& io = ImGui::GetIO();
  if (void* data = io.BackendRendererUserData) {
    io.BackendRendererUserData = nullptr;
    io.BackendRendererName = nullptr;
    io.BackendFlags &= ~ImGuiBackendFlags_RendererHasVtxOffset;
    io.Fonts->SetTexID(0);
    ImGui::MemFree(data);  // plain data: nothing to destroy but its memory
  }
}

// The backend uploads the font atlas as white RGBA pixels with the glyphs in alpha: 16 MB at
// the atlas's size, with two copies more in the atlas itself. One channel on the GPU, read back
// as white with that alpha, draws the same; the atlas's pixels go (a new GL context builds them
// again when its backend asks).
void Painter::compactFontTexture() {
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* px = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsAlpha8(&px, &w, &h);
  if (!px || w <= 0 || h <= 0) return;
  GLint last = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &last);
  glBindTexture(GL_TEXTURE_2D, GLuint(intptr_t(io.Fonts->TexID)));
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
  glBindTexture(GL_TEXTURE_2D, GLuint(last));
  io.Fonts->ClearTexData();
}

bool Painter::ensureGlBackend() {
  if (!gpuAvailable()) return false;  // no context at all (a new one could not be made): draw nothing
  if (impl_->generation == gpuGeneration()) return true;
  forgetGlBackend();
  if (!ImGui_ImplOpenGL3_Init("#version 300 es")) {
    // Tried again every frame, reported once per context.
    if (impl_->failedGeneration != gpuGeneration())
      log::error("GUI: GL ES 3 backend failed to start again after the GL context was lost");
    impl_->failedGeneration = gpuGeneration();
    return false;
  }
  impl_->generation = gpuGeneration();
  log::info("GUI: GL objects made again for the new GL context");
  return true;
}

void Painter::beginFrame(int width, int height, float dt, vec2 mouse, const bool down[3], vec2 wheel) {
  // Last frame's texts go back to the pool with their buffers, so a steady frame's records
  // copy their texts without allocating.
  for (DrawRecord& r : records_)
    if (r.text.capacity() > std::string().capacity()) spareTexts_.push_back(std::move(r.text));
  records_.clear();
  clips_.clear();
  if (!gpu_) return;
  ImGui::SetCurrentContext(impl_->ctx);
  if (!ensureGlBackend()) return;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // The game works in drawable pixels; so does the GUI.
  ImGuiIO& io = ImGui::GetIO();
  if (impl_->fontsCompacted != impl_->generation && io.Fonts->TexID) {
    compactFontTexture();
    impl_->fontsCompacted = impl_->generation;
  }
  io.DisplaySize = ImVec2(float(width), float(height));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  io.DeltaTime = std::max(dt, 1e-4f);
  io.MousePos = iv(mouse);
  for (int i = 0; i < 3; ++i) io.MouseDown[i] = down[i];
  io.MouseWheel = wheel.y;
  io.MouseWheelH = wheel.x;
  ImGui::NewFrame();
  inFrame_ = true;
}

void Painter::endFrame() {
  if (!gpu_ || !inFrame_) return;
  inFrame_ = false;
  ImGui::SetCurrentContext(impl_->ctx);
  ImGui::Render();
  ImDrawData* d = ImGui::GetDrawData();
  // Earlier rendering may have left another target or viewport bound; the GUI goes to the whole
  // screen.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, int(d->DisplaySize.x), int(d->DisplaySize.y));
  ImGui_ImplOpenGL3_RenderDrawData(d);
}

DrawRecord* Painter::record(DrawRecord::Kind k, vec4 rect) {
  if (!recording) return nullptr;
  DrawRecord& r = records_.emplace_back();
  if (!spareTexts_.empty()) {
    r.text = std::move(spareTexts_.back());
    r.text.clear();
    spareTexts_.pop_back();
  }
  r.kind = k;
  r.rect = rect;
  return &r;
}

// Stores the rectangle already cut to its parent: (80, 80, 50, 50) inside (0, 0, 100, 100) becomes
// (80, 80, 20, 20). Rectangles that do not meet give a size of 0, which hides everything, whereas
// a negative width means no clip.
void Painter::pushClip(vec4 r) {
  vec4 c = r;
  if (!clips_.empty() && clips_.back().z >= 0) {
    const vec4 p = clips_.back();
    const float x0 = std::max(p.x, r.x), y0 = std::max(p.y, r.y);
    const float x1 = std::min(p.x + p.z, r.x + r.z), y1 = std::min(p.y + p.w, r.y + r.w);
    c = vec4(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
  }
  clips_.push_back(c);
  // The false tells ImGui not to intersect again. Its stack is touched only inside a frame, so a
  // push and its pop belong in the same frame.
  if (inFrame_) impl_->dl()->PushClipRect(ImVec2(c.x, c.y), ImVec2(c.x + c.z, c.y + c.w), false);
}

void Painter::popClip() {
  if (clips_.empty()) return;
  clips_.pop_back();
  if (inFrame_) impl_->dl()->PopClipRect();
}

vec4 Painter::clip() const { return clips_.empty() ? vec4(0, 0, -1, -1) : clips_.back(); }

void Painter::box(vec4 r, const BoxStyle& s) {
  if (!inFrame_ || r.z <= 0 || r.w <= 0) return;
  ImDrawList* dl = impl_->dl();
  const float rad = std::min(s.cornerRadius, std::min(r.z, r.w) * 0.5f);
  const ImVec2 a(r.x, r.y), b(r.x + r.z, r.y + r.w);
  if (s.shadowColor.a > 0) {
    // A soft shadow: widening, fading layers under the box. Drawn as the picture those layers
    // make, once: a fill under the box and rings whose shade runs from each layer's edge to the
    // next. Seven overlapping fills per box were a large share of a HUD frame on a software
    // renderer.
    constexpr int kLayers = 7;
    const float soft = std::max(1.0f, s.shadowSoftness);
    float cover[kLayers + 1];  // inside layer i: every layer from i outwards, blended
    cover[kLayers] = 0;
    float through = 1;
    for (int i = kLayers - 1; i >= 0; --i) {
      const float t = float(i + 1) / float(kLayers);
      const float alpha = s.shadowColor.a * (1.0f - t) * (1.0f - t) * 0.9f + s.shadowColor.a * 0.06f;
      through *= 1.0f - std::clamp(alpha, 0.0f, 1.0f);
      cover[i] = 1.0f - through;
    }
    const ImVec2 o(a.x + s.shadowOffset.x, a.y + s.shadowOffset.y), p(b.x + s.shadowOffset.x, b.y + s.shadowOffset.y);
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    auto shade = [&](float alpha) {
      Color c = s.shadowColor;
      c.a = alpha;
      return col(c);
    };
    ImVec2 inner[kShadowPoints], outer[kShadowPoints];
    shadowOutline(o, p, rad, 0, inner);
    ImU32 innerCol = shade(cover[0]);
    dl->PrimReserve((kShadowPoints - 2) * 3, kShadowPoints);
    const ImDrawIdx fan = ImDrawIdx(dl->_VtxCurrentIdx);
    for (const ImVec2& q : inner) dl->PrimWriteVtx(q, uv, innerCol);
    for (int k = 1; k + 1 < kShadowPoints; ++k) {
      dl->PrimWriteIdx(fan);
      dl->PrimWriteIdx(ImDrawIdx(fan + k));
      dl->PrimWriteIdx(ImDrawIdx(fan + k + 1));
    }
    // A layer's edge was smoothed over a pixel: half way between the shades on either side.
    for (int i = 0; i < kLayers; ++i) {
      shadowOutline(o, p, rad, soft * float(i + 1) / float(kLayers), outer);
      const ImU32 outerCol = shade(0.5f * (cover[i] + cover[i + 1]));
      dl->PrimReserve(kShadowPoints * 6, kShadowPoints * 2);
      const ImDrawIdx base = ImDrawIdx(dl->_VtxCurrentIdx);
      for (int k = 0; k < kShadowPoints; ++k) {
        dl->PrimWriteVtx(inner[k], uv, innerCol);
        dl->PrimWriteVtx(outer[k], uv, outerCol);
      }
      for (int k = 0; k < kShadowPoints; ++k) {
        const int n = (k + 1) % kShadowPoints;
        const ImDrawIdx i0 = ImDrawIdx(base + 2 * k), o0 = ImDrawIdx(base + 2 * k + 1);
        const ImDrawIdx i1 = ImDrawIdx(base + 2 * n), o1 = ImDrawIdx(base + 2 * n + 1);
        for (ImDrawIdx v : {i0, o0, o1, i0, o1, i1}) dl->PrimWriteIdx(v);
      }
      std::copy(std::begin(outer), std::end(outer), std::begin(inner));
      innerCol = outerCol;
    }
  }
  if (s.color.a > 0) {
    const int v0 = dl->VtxBuffer.Size;
    dl->AddRectFilled(a, b, col(s.color), rad);
    if (s.gradientColor.a > 0)
      ImGui::ShadeVertsLinearColorGradientKeepAlpha(dl, v0, dl->VtxBuffer.Size, a, ImVec2(a.x, b.y), col(s.color), col(s.gradientColor));
  }
  if (s.outlineWidth > 0 && s.outlineColor.a > 0) {
    const float h = s.outlineWidth * 0.5f;
    dl->AddRect(ImVec2(a.x + h, a.y + h), ImVec2(b.x - h, b.y - h), col(s.outlineColor), std::max(0.0f, rad - h), 0,
                s.outlineWidth);
  }
}

void Painter::quad(const vec2 p[4], Texture* tex, const vec2 uv[4], Color c) {
  if (!inFrame_ || c.a <= 0) return;
  ImDrawList* dl = impl_->dl();
  if (!tex) {
    dl->AddQuadFilled(iv(p[0]), iv(p[1]), iv(p[2]), iv(p[3]), col(c));
    return;
  }
  dl->AddImageQuad(texId(tex), iv(p[0]), iv(p[1]), iv(p[2]), iv(p[3]), iv(uv[0]), iv(uv[1]), iv(uv[2]), iv(uv[3]), col(c));
}

// Here uv holds two corners, (x, y) for the top-left and (z, w) for the bottom-right, not a
// position and a size.
void Painter::image(vec4 r, Texture* tex, vec4 uv, Color c, float radius) {
  if (!inFrame_ || c.a <= 0 || r.z <= 0 || r.w <= 0) return;
  ImDrawList* dl = impl_->dl();
  const ImVec2 a(r.x, r.y), b(r.x + r.z, r.y + r.w);
  if (!tex) {
    dl->AddRectFilled(a, b, col(c), radius);
    return;
  }
  if (radius > 0) dl->AddImageRounded(texId(tex), a, b, ImVec2(uv.x, uv.y), ImVec2(uv.z, uv.w), col(c), radius);
  else dl->AddImage(texId(tex), a, b, ImVec2(uv.x, uv.y), ImVec2(uv.z, uv.w), col(c));
}

void Painter::fan(const vec2* pts, const vec2* uvs, int n, Texture* tex, Color c) {
  if (!inFrame_ || n < 3 || c.a <= 0) return;
  ImDrawList* dl = impl_->dl();
  // Without a texture the fan samples the font atlas's white pixel, which leaves the plain colour,
  // and uvs is not read.
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  dl->PushTextureID(texId(tex));
  // The counts must match the writes below exactly. Five points make three triangles, (0,1,2),
  // (0,2,3) and (0,3,4), hence nine indices.
  dl->PrimReserve((n - 2) * 3, n);
  // Read after PrimReserve, which may restart the index count, and before PrimWriteVtx, which
  // advances it.
  const ImDrawIdx base = ImDrawIdx(dl->_VtxCurrentIdx);
  const ImU32 cc = col(c);
  for (int i = 0; i < n; ++i) dl->PrimWriteVtx(iv(pts[i]), tex ? iv(uvs[i]) : white, cc);
  for (int i = 1; i + 1 < n; ++i) {
    dl->PrimWriteIdx(base);
    dl->PrimWriteIdx(ImDrawIdx(base + i));
    dl->PrimWriteIdx(ImDrawIdx(base + i + 1));
  }
  dl->PopTextureID();
}

vec2 Painter::measure(std::string_view s, float px, FontStyle fs, float maxWidth) const {
  if (!gpu_) return vec2(0);
  ImGui::SetCurrentContext(impl_->ctx);
  ImFont* f = impl_->pick(fs, px);
  const ImVec2 v = f->CalcTextSizeA(px, FLT_MAX, maxWidth, s.data(), s.data() + s.size());
  return vec2(v.x, v.y);
}

void Painter::text(vec4 r, std::string_view s, const TextStyle& st) {
  if (!inFrame_ || s.empty() || st.color.a <= 0 || st.pixelSize < 1) return;
  ImDrawList* dl = impl_->dl();
  const float px = st.pixelSize;
  ImFont* f = impl_->pick(st.fontStyle, px);
  // The wrap call wants a factor relative to the baked size: 30 px from the 36 font is 0.83.
  const float scale = px / f->FontSize;

  // Break into lines: at line breaks, and at word boundaries when wrapping.
  auto& lines = impl_->lines;
  lines.clear();
  const char* p = s.data();
  const char* end = s.data() + s.size();
  // Running while p equals end keeps the empty line after a final line break: "a\n" gives "a" and
  // an empty line, which still takes up height.
  while (p <= end) {
    const char* nl = std::find(p, end, '\n');
    const char* q = p;
    if (st.wrap && r.z > 0) {
      while (q < nl) {
        const char* brk = f->CalcWordWrapPositionA(scale, q, nl, r.z);
        if (brk == q) brk = q + 1;  // a glyph wider than the box still advances
        lines.emplace_back(q, brk);
        q = brk;
        while (q < nl && (*q == ' ' || *q == '\t')) ++q;
      }
      if (p == nl) lines.emplace_back(p, p);
    } else {
      lines.emplace_back(p, nl);
    }
    if (nl == end) break;
    p = nl + 1;
  }

  const float lineH = px * st.lineSpacing * 1.15f;
  // Spacing counts between lines but not after the last: 20 px at spacing 1.5 has a lineH of 34.5,
  // so two lines take 34.5 + 23 = 57.5.
  const float total = lineH * float(lines.size()) - (lineH - px * 1.15f);
  // Relies on TextAnchor listing three columns per row: LowerCenter is 7, giving row 2 and column
  // 1.
  const int a = int(st.alignment);
  const int row = a / 3, colA = a % 3;
  float y = r.y;
  if (row == 1) y = r.y + (r.w - total) * 0.5f;
  if (row == 2) y = r.y + r.w - total;
  // DejaVu's line box is a little taller than its size: centre the glyphs in it.
  y += px * 0.075f;
  const ImU32 main = col(st.color);
  // Scaled by the text's own alpha, so shadow and outline fade along with it.
  const ImU32 shadow = col(st.shadowColor, st.color.a);
  const ImU32 outline = col(st.outlineColor, st.color.a);
  for (auto& [b, e] : lines) {
    const float w = f->CalcTextSizeA(px, FLT_MAX, 0, b, e).x;
    float x = r.x;
    if (colA == 1) x = r.x + (r.z - w) * 0.5f;
    if (colA == 2) x = r.x + r.z - w;
    // Whole pixels keep the glyphs sharp.
    const ImVec2 at(std::floor(x + 0.5f), std::floor(y + 0.5f));
    if (b != e) {
      // Later draws cover earlier ones: shadow first, then eight shifted copies as the outline,
      // then the text itself.
      if (st.shadow) dl->AddText(f, px, ImVec2(at.x + st.shadowOffset.x, at.y + st.shadowOffset.y), shadow, b, e);
      if (st.outline) {
        const float o = st.outlineWidth;
        const float d[8][2] = {{-o, 0}, {o, 0}, {0, -o}, {0, o}, {-o, -o}, {o, -o}, {-o, o}, {o, o}};
        for (auto& k : d) dl->AddText(f, px, ImVec2(at.x + k[0], at.y + k[1]), outline, b, e);
      }
      dl->AddText(f, px, at, main, b, e);
    }
    y += lineH;
  }
}

}  // namespace iw::ui
