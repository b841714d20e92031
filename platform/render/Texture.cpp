/*
 * Moves RGBA8 pixels between PNG files, CPU memory and GL textures, and builds off-screen
 * framebuffers to draw into. GL work is lazy: setters and resize only change CPU-side state, and
 * nativeHandle or ensure creates, uploads or rebuilds when a handle is next asked for. Each object
 * records the GPU context generation its GL names came from, so names from a lost context are
 * dropped and made again. Lookups by name go through two process-wide maps, one of cached textures
 * and one of shared render targets. Pixel rows run bottom-up, and PNG reading and writing flip
 * them.
 */
#include "platform/render/Texture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/AssetFile.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/GlUtil.h"

namespace iw {

// ---------------------------------------------------------------- Image

Color Image::pixel(int x, int y) const {
  // Outside the image this gives transparent black, unlike Texture::getPixel, which clamps to the
  // nearest edge pixel.
  if (x < 0 || y < 0 || x >= width || y >= height) return Color(0, 0, 0, 0);
  const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
  return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

bool Image::savePng(const std::string& path, std::string* error) const {
  // The size check keeps the writer from reading past a hand-filled rgba vector that doesn't match
  // width and height.
  if (empty() || rgba.size() != size_t(width) * height * 4) {
    if (error) *error = "no pixels to write to " + path;
    return false;
  }
  // Our rows are bottom-up; PNG wants the top row first.
  const int stride = width * 4;
  // Starts at the last row and walks back with a negative stride, so no flipped copy is needed.
  // For a 4x3 image the stride is 16: writing starts at byte 32, then goes to 16 and 0.
  const uint8_t* last = rgba.data() + size_t(height - 1) * stride;
  if (!stbi_write_png(path.c_str(), width, height, 4, last, -stride)) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

Image Image::loadPng(const std::string& path, std::string* error) {
  Image img;
  int w = 0, h = 0, n = 0;
  // The flip flag is global state in stb_image, so it is set on every load rather than relied on
  // from elsewhere. It turns the PNG's top-first rows into our bottom-up ones.
  stbi_set_flip_vertically_on_load(1);
  std::string bytes;
  if (!assets::readFile(path, bytes, error)) return img;
  // The final 4 makes stb expand every image to RGBA, whatever the file holds; n receives the
  // file's own channel count and isn't used. That is why the copy below can count on w * h * 4
  // bytes.
  unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w,
                                              &h, &n, 4);
  if (!data) {
    if (error) *error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read image");
    return img;
  }
  img.width = w;
  img.height = h;
  img.rgba.assign(data, data + size_t(w) * h * 4);
  stbi_image_free(data);
  return img;
}

// ---------------------------------------------------------------- Texture

Texture::Texture(int width, int height, bool mipmaps) : Texture(width, height, mipmaps, true) {}

// With cpuPixels false, pixels_ stays empty, and setPixel and getPixel take that as the sign that
// there is no CPU copy. Sizes are raised to at least 1. Without mipmaps the default filter drops
// from Trilinear to Bilinear, as there are no levels to blend.
Texture::Texture(int width, int height, bool mipmaps, bool cpuPixels)
    : width_(std::max(1, width)), height_(std::max(1, height)), mipmaps_(mipmaps) {
  if (cpuPixels) pixels_.assign(size_t(width_) * height_ * 4, 0);
  if (!mipmaps) filterMode = FilterMode::Bilinear;
}

Texture::~Texture() {
  // A name from an earlier context must not be deleted: the current context may have given the
  // same number to another texture.
  if (tex_ && gpu::alive(gen_)) glDeleteTextures(1, &tex_);
}

std::shared_ptr<Texture> Texture::fromImage(const Image& img, bool mipmaps) {
  if (img.empty()) return nullptr;
  // The texture starts blank, and setPixels rejects a byte count that doesn't fit, so an image
  // with mismatched rgba yields a transparent texture and a logged error, not null.
  auto t = std::make_shared<Texture>(img.width, img.height, mipmaps);
  t->setPixels(img.rgba);
  return t;
}

std::shared_ptr<Texture> Texture::fromFile(const std::string& path, std::string* error) {
  Image img = Image::loadPng(path, error);
  if (img.empty()) return nullptr;
  auto t = fromImage(img);
  t->name = path;
  return t;
}

namespace {
std::map<std::string, std::shared_ptr<Texture>, std::less<>>& cache() {
  static std::map<std::string, std::shared_ptr<Texture>, std::less<>> c;
  return c;
}

std::shared_ptr<Texture> solid(Color c) {
  auto t = std::make_shared<Texture>(4, 4, false);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) t->setPixel(x, y, c);
  return t;
}

std::shared_ptr<Texture> builtIn(const std::string& name) {
  if (name == "white") return solid(Color(1, 1, 1, 1));
  if (name == "black") return solid(Color(0, 0, 0, 1));
  if (name == "grey") return solid(Color(0.5f, 0.5f, 0.5f, 1));
  // Under the usual rgb * 2 - 1 decoding this is a normal pointing straight along +z.
  if (name == "flatNormal") return solid(Color(0.5f, 0.5f, 1, 1));
  if (name == "checker") {
    auto t = std::make_shared<Texture>(64, 64, true);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // Squares are 8 pixels wide: (7, 0) gives 0 + 0, even, so light; (8, 0) gives 1, so blue;
        // (8, 8) gives 2, light again.
        const bool a = ((x / 8) + (y / 8)) % 2 == 0;
        t->setPixel(x, y, a ? Color(0.92f, 0.92f, 0.88f, 1) : Color(0.2f, 0.35f, 0.55f, 1));
      }
    return t;
  }
  return nullptr;
}
}  // namespace

namespace {
std::map<std::string, std::shared_ptr<RenderTexture>, std::less<>>& namedTargets() {
  static std::map<std::string, std::shared_ptr<RenderTexture>, std::less<>> n;
  return n;
}
}  // namespace

std::shared_ptr<RenderTexture> RenderTexture::named(const std::string& name, int width, int height) {
  auto& n = namedTargets();
  auto it = n.find(name);
  // Both dimensions must be positive to count as a size; 512 x 0 is treated as no size and makes a
  // 256 x 256 target, or leaves an existing one alone.
  const bool sized = width > 0 && height > 0;
  if (it == n.end()) {
    auto rt = std::make_shared<RenderTexture>(sized ? width : 256, sized ? height : 256);
    rt->name = name;
    it = n.emplace(name, std::move(rt)).first;
  } else if (sized) {
    it->second->resize(width, height);
  }
  return it->second;
}

// Looks in the cache, then the named render targets, then the built-ins, and last on disk. Render
// targets are returned without being cached here. A failed load isn't cached either, so each later
// call tries the file again and logs again.
std::shared_ptr<Texture> Texture::find(const std::string& name) {
  auto& c = cache();
  if (auto it = c.find(name); it != c.end()) return it->second;
  if (auto it = namedTargets().find(name); it != namedTargets().end()) return it->second;
  std::shared_ptr<Texture> t = builtIn(name);
  if (!t) {
    const World* w = World::currentOrNull();
    const std::string dir = w ? w->assetDir() : std::string(IW_ASSET_DIR);
    // Both "brick" and "brick.png" lead to the same file, but they are cached under separate keys
    // and so give two textures.
    const bool hasExt = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
    std::string err;
    t = fromFile(dir + "/textures/" + name + (hasExt ? "" : ".png"), &err);
    if (!t) {
      log::error("texture '{}' not found: {}", name, err);
      return nullptr;
    }
  }
  // Replaces the full path that fromFile stored with the name used for the lookup.
  t->name = name;
  c[name] = t;
  return t;
}

void Texture::clearCache() {
  // Only the maps' references go; a texture still held elsewhere lives on, but the next find or
  // named call makes a new one.
  cache().clear();
  namedTargets().clear();
}

void Texture::setPixel(int x, int y, Color c) {
  if (pixels_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
  // Clamps before scaling so out-of-range colours can't wrap round in the byte, and rounds to
  // nearest: 0.5 becomes 127.5 and is stored as 128.
  auto b = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  p[0] = b(c.r);
  p[1] = b(c.g);
  p[2] = b(c.b);
  p[3] = b(c.a);
  dirty_ = true;
}

Color Texture::getPixel(int x, int y) const {
  if (pixels_.empty()) return Color(0, 0, 0, 0);
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
  return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

void Texture::setPixels(const std::vector<uint8_t>& rgba) {
  if (rgba.size() != size_t(width_) * height_ * 4) {
    log::error("texture '{}': {} bytes given for {}x{} pixels", name, rgba.size(), width_, height_);
    return;
  }
  pixels_ = rgba;
  dirty_ = true;
}

static GLint glWrap(WrapMode w) {
  switch (w) {
    case WrapMode::Clamp: return GL_CLAMP_TO_EDGE;
    case WrapMode::Mirror: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
  }
}

void Texture::applySampler() {
  // Wrap and filter settings belong to the GL texture object, so they are sent again only when the
  // public fields have changed or the object is new. The caller must have this texture bound to
  // GL_TEXTURE_2D.
  if (samplerKnown_ && appliedWrap_ == wrapMode && appliedFilter_ == filterMode) return;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glWrap(wrapMode));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glWrap(wrapMode));
  GLint minF = GL_LINEAR, magF = GL_LINEAR;
  if (filterMode == FilterMode::Point) minF = magF = GL_NEAREST;
  else if (filterMode == FilterMode::Trilinear && mipmaps_) minF = GL_LINEAR_MIPMAP_LINEAR;
  else if (mipmaps_) minF = GL_LINEAR_MIPMAP_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minF);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magF);
  appliedWrap_ = wrapMode;
  appliedFilter_ = filterMode;
  samplerKnown_ = true;
}

uint32_t Texture::nativeHandle() {
  if (!gpu::available()) return 0;
  // First use or a new context: the fresh GL texture has neither pixels nor sampler state, so both
  // are marked for sending again. The CPU copy in pixels_ makes this recovery possible.
  if (!gpu::alive(gen_)) {
    tex_ = 0;
    glGenTextures(1, &tex_);
    gen_ = gpu::generation();
    dirty_ = true;
    samplerKnown_ = false;
  }
  // Binding happens on every call, even with nothing to upload, so the caller's active texture
  // unit ends up holding this texture.
  glBindTexture(GL_TEXTURE_2D, tex_);
  if (dirty_) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    if (mipmaps_) glGenerateMipmap(GL_TEXTURE_2D);
    dirty_ = false;
  }
  applySampler();
  return tex_;
}

// ---------------------------------------------------------------- RenderTexture

RenderTexture::RenderTexture(int width, int height, DepthBuffer depth, int msaaSamples)
    : Texture(width, height, false, false), depth_(depth), samples_(std::max(0, msaaSamples)) {
  // Clamping keeps filtering at one edge from picking up colour from the opposite edge.
  wrapMode = WrapMode::Clamp;
  filterMode = FilterMode::Bilinear;
}

RenderTexture::~RenderTexture() { release(); }

void RenderTexture::release() {
  if (gpu::alive(gen_)) {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    if (msColor_) glDeleteRenderbuffers(1, &msColor_);
    if (msDepth_) glDeleteRenderbuffers(1, &msDepth_);
    if (depthTex_) glDeleteTextures(1, &depthTex_);
    if (tex_) glDeleteTextures(1, &tex_);
  }
  // Zeroing tex_ matters for destruction too: the base destructor runs next and would otherwise
  // delete the same name again.
  fbo_ = msFbo_ = depthRb_ = msColor_ = msDepth_ = depthTex_ = tex_ = 0;
  builtW_ = builtH_ = 0;
  gen_ = 0;
}

void RenderTexture::resize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  // Only the wanted size changes here. ensure sees that it differs from builtW_ and builtH_ and
  // rebuilds at the next use, so several resizes in a row cost one rebuild.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
}

void RenderTexture::ensure() {
  if (!gpu::available()) return;
  if (gpu::alive(gen_) && builtW_ == width_ && builtH_ == height_) return;
  // Must come before gen_ and the built size are set, as release resets all three.
  release();
  gen_ = gpu::generation();
  builtW_ = width_;
  builtH_ = height_;
  glGenTextures(1, &tex_);
  glBindTexture(GL_TEXTURE_2D, tex_);
  // Passing no data only reserves storage, so the contents are undefined until something is drawn
  // or cleared.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  samplerKnown_ = false;
  applySampler();
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
  if (depth_ == DepthBuffer::Depth24) {
    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  } else if (depth_ == DepthBuffer::DepthTexture) {
    glGenTextures(1, &depthTex_);
    glBindTexture(GL_TEXTURE_2D, depthTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width_, height_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Depth formats can't be linearly filtered in GLES 3.0, so nearest is needed for the texture
    // to be sampled at all.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTex_, 0);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log::error("render texture {}x{} is incomplete", width_, height_);
  if (samples_ > 0) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for 8 samples where the driver allows 4 gives 4; a limit of 0 skips multisampling.
    const int s = std::min(samples_, int(maxSamples));
    if (s > 0) {
      glGenFramebuffers(1, &msFbo_);
      glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
      glGenRenderbuffers(1, &msColor_);
      glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, width_, height_);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
      if (depth_ != DepthBuffer::None) {
        glGenRenderbuffers(1, &msDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH24_STENCIL8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
      }
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log::warn("multisampled target unavailable, rendering without MSAA");
        // With msFbo_ back at 0, bindAsTarget draws straight into fbo_ and resolve does nothing.
        // The renderbuffers stay recorded and go at the next release.
        glDeleteFramebuffers(1, &msFbo_);
        msFbo_ = 0;
      }
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

uint32_t RenderTexture::nativeHandle() {
  ensure();
  if (!tex_) return 0;
  glBindTexture(GL_TEXTURE_2D, tex_);
  applySampler();
  return tex_;
}

uint32_t RenderTexture::depthHandle() {
  ensure();
  return depthTex_;
}

bool RenderTexture::bindAsTarget() {
  ensure();
  if (!fbo_) return false;
  // Bound after ensure, which leaves the default framebuffer bound whenever it rebuilds.
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo_ ? msFbo_ : fbo_);
  glViewport(0, 0, width_, height_);
  return true;
}

void RenderTexture::resolve() {
  if (!msFbo_ || !gpu::alive(gen_)) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  // A multisample resolve in GLES needs matching source and destination rectangles, so the blit
  // covers the full size unscaled.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Image RenderTexture::readPixels() {
  Image img;
  ensure();
  if (!fbo_) return img;
  // Brings the latest multisampled drawing into fbo_ first, as glReadPixels can't read a
  // multisampled framebuffer.
  resolve();
  img.width = width_;
  img.height = height_;
  img.rgba.resize(size_t(width_) * height_ * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return img;
}

}  // namespace iw
