#pragma once
// Textures: loaded from PNG, generated from pixels in code, or rendered into (RenderTexture).
// Pixels stay on the CPU side until the first bind; a headless run never touches the GPU.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace iw {

enum class WrapMode { Repeat, Clamp, Mirror };
enum class FilterMode { Point, Bilinear, Trilinear };

// RGBA8 pixels, row 0 at the bottom (GL order) unless said otherwise.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  bool empty() const { return width <= 0 || height <= 0; }
  // Pixel at (x, y) with y from the bottom.
  Color pixel(int x, int y) const;
  // Writes a PNG (top row first, as viewers expect). False with `error` filled on failure.
  bool savePng(const std::string& path, std::string* error = nullptr) const;
  // Reads a PNG into bottom-up rows. Empty image with `error` filled on failure.
  static Image loadPng(const std::string& path, std::string* error = nullptr);
};

class Texture {
 public:
  // A blank (transparent black) RGBA8 texture for pixels written in code.
  Texture(int width, int height, bool mipmaps = true);
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // From a PNG file (any path). Null with `error` naming the file on failure.
  static std::shared_ptr<Texture> fromFile(const std::string& path, std::string* error = nullptr);
  static std::shared_ptr<Texture> fromImage(const Image& img, bool mipmaps = true);
  // assets/textures/NAME.png of the current world, cached by name. Built in: "white",
  // "black", "grey", "flatNormal", "checker". Null (and a logged error) when missing.
  static std::shared_ptr<Texture> find(const std::string& name);
  static void clearCache();

  std::string name;
  int width() const { return width_; }
  int height() const { return height_; }
  bool hasMipmaps() const { return mipmaps_; }

  // CPU pixels (not available on a RenderTexture; use readPixels there).
  void setPixel(int x, int y, Color c);
  Color getPixel(int x, int y) const;
  void setPixels(const std::vector<uint8_t>& rgba);  // width*height*4 bytes, bottom row first
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Uploads the changed pixels (and rebuilds mipmaps) at the next bind.
  void apply() { dirty_ = true; }

  WrapMode wrapMode = WrapMode::Repeat;
  FilterMode filterMode = FilterMode::Trilinear;
  int anisoLevel = 1;

  // The GL texture name, uploading first when needed. 0 without a GPU. Also what the GUI
  // layer passes to ImGui as a texture id.
  virtual uint32_t nativeHandle();

 protected:
  Texture(int width, int height, bool mipmaps, bool cpuPixels);
  void applySampler();
  int width_ = 0, height_ = 0;
  bool mipmaps_ = true;
  bool dirty_ = true;
  std::vector<uint8_t> pixels_;
  uint32_t tex_ = 0;
  uint64_t gen_ = 0;  // GPU context generation the handle belongs to
  WrapMode appliedWrap_ = WrapMode::Repeat;
  FilterMode appliedFilter_ = FilterMode::Trilinear;
  bool samplerKnown_ = false;
};

enum class DepthBuffer { None, Depth24, DepthTexture };

// A texture that cameras (or blits) render into: colour RGBA8 plus an optional depth buffer,
// optionally multisampled (resolved into the colour texture after the pass).
class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height, DepthBuffer depth = DepthBuffer::Depth24, int msaaSamples = 0);
  ~RenderTexture() override;

  // A shared render texture by name (made on first use, with this size, 256 x 256 when 0);
  // Texture::find finds it too, so a camera and a UI image can meet on it. A later call with
  // another non-zero size resizes it.
  static std::shared_ptr<RenderTexture> named(const std::string& name, int width = 0, int height = 0);

  DepthBuffer depthBuffer() const { return depth_; }
  int msaaSamples() const { return samples_; }
  // Changes the size (contents are lost). No-op when unchanged.
  void resize(int width, int height);

  uint32_t nativeHandle() override;
  // GL depth texture (DepthBuffer::DepthTexture only), 0 otherwise or without a GPU.
  uint32_t depthHandle();
  // Makes this the draw target with a full viewport; returns false without a GPU.
  bool bindAsTarget();
  // Copies multisampled rendering into the colour texture (no-op without MSAA).
  void resolve();
  // Reads the colour back (bottom row first). Empty without a GPU.
  Image readPixels();
  bool savePng(const std::string& path, std::string* error = nullptr) { return readPixels().savePng(path, error); }

 private:
  void ensure();
  void release();
  DepthBuffer depth_;
  int samples_ = 0;
  uint32_t fbo_ = 0, depthRb_ = 0, depthTex_ = 0, msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
  int builtW_ = 0, builtH_ = 0;
};

}  // namespace iw
