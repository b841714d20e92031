#include "platform/render/Window.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/core/Log.h"
#include "platform/render/GlUtil.h"
#include "platform/render/Quality.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace iw {

namespace {
// Grows with each context and is never reset, so a handle stamped with an older number can be
// recognised as dead. 0 means no context has existed yet.
uint64_t g_generation = 0;
bool g_alive = false;
}  // namespace

namespace gpu {
uint64_t generation() { return g_generation; }
void contextCreated() { ++g_generation; g_alive = true; }
void contextDestroyed() { g_alive = false; }
bool available() { return g_alive; }
}  // namespace gpu

bool gpuAvailable() { return gpu::available(); }
uint64_t gpuGeneration() { return gpu::generation(); }

namespace {
void setContextAttributes(int msaaSamples) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  if (msaaSamples > 0) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, msaaSamples);
  }
}
}  // namespace

std::unique_ptr<Window> Window::create(const WindowOptions& o, std::string* error) {
#ifdef __SANITIZE_ADDRESS__
  // The GL driver keeps allocations of its own for the life of the process (built without
  // frame pointers, so they cannot be told apart by stack): the leak checker skips what is
  // allocated while a GL context lives. Headless runs of the same code are still checked.
  __lsan_disable();
  struct Reenable {
    bool armed = true;
    ~Reenable() {
      if (armed) __lsan_enable();
    }
  } reenableOnFailure;
#endif
  auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start SDL video");
  setContextAttributes(o.msaaSamples);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  std::unique_ptr<Window> w(new Window());
  w->msaaSamples_ = o.msaaSamples;
  w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!w->window_ && o.msaaSamples > 0) {
    // Some drivers offer no multisampled default framebuffer; go on without.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    w->msaaSamples_ = 0;
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  }
  if (!w->window_) return fail("cannot open a window");
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
    return fail("cannot create an OpenGL ES 3.0 context");
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  gpu::contextCreated();
  w->fullscreen_ = o.fullscreen;
  w->setVsync(o.vsync);
  w->refreshSize();
  w->lastSwap_ = double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
  log::info("window {}x{} ({}x{} pixels), {}", w->winW_, w->winH_, w->drawW_, w->drawH_, w->glDescription());
#ifdef __SANITIZE_ADDRESS__
  reenableOnFailure.armed = false;  // the window's destructor re-enables
#endif
  return w;
}

Window::~Window() {
  if (context_) {
    // Comes before the deletion so that anything released later sees no GPU and makes no GL calls.
    // The driver frees what the context still owned.
    gpu::contextDestroyed();
    SDL_GL_DeleteContext(context_);
  }
  if (window_) SDL_DestroyWindow(window_);
#ifdef __SANITIZE_ADDRESS__
  __lsan_enable();
#endif
}

bool Window::loseContext(std::string* error) {
  // Nothing is deleted first: the GPU objects die with their context, and each one notices the
  // new generation at its next use and forgets its old names.
  gpu::contextDestroyed();
  SDL_GL_MakeCurrent(window_, nullptr);
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  setContextAttributes(msaaSamples_);
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    if (error) *error = std::string("cannot create a new OpenGL ES 3.0 context: ") + SDL_GetError();
    log::error("GL context lost and not made again: {}", SDL_GetError());
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  gpu::contextCreated();
  setVsync(vsync_);
  refreshSize();
  log::info("GL context lost and made again (generation {}): {}", gpu::generation(), glDescription());
  return true;
}

std::string Window::glDescription() const {
  auto s = [](GLenum e) {
    const GLubyte* p = glGetString(e);
    // glGetString returns null when no context is current.
    return p ? std::string(reinterpret_cast<const char*>(p)) : std::string("?");
  };
  return s(GL_VERSION) + " / " + s(GL_RENDERER);
}

void Window::refreshSize() {
  SDL_GetWindowSize(window_, &winW_, &winH_);
  SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
  // Falls back to the window size, a ratio of one pixel per point, when no drawable size is
  // reported.
  if (drawW_ <= 0 || drawH_ <= 0) {
    drawW_ = winW_;
    drawH_ = winH_;
  }
}

void Window::setFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
  else log::warn("fullscreen switch failed: {}", SDL_GetError());
  refreshSize();
}

bool Window::setVsync(bool on) {
  const bool ok = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
  // If the driver refuses, vsync_ stays false and swap() limits the rate itself. Turning vsync off
  // successfully returns true as well.
  vsync_ = on && ok;
  return ok;
}

void Window::setTitle(const std::string& t) { SDL_SetWindowTitle(window_, t.c_str()); }

void Window::swap() {
  SDL_GL_SwapWindow(window_);
  const double freq = double(SDL_GetPerformanceFrequency());
  auto now = [&] { return double(SDL_GetPerformanceCounter()) / freq; };
  const int fps = FramePacing::targetFrameRate();
  // Vsync paces at the display's rate; a target well below it (a forced low rate) is held here
  // as well, and so is any target where the swap does not wait (an offscreen driver).
  if (fps > 0 && (!vsync_ || fps < 50)) {
    const double frame = 1.0 / fps;
    const double due = lastSwap_ + frame;
    double t = now();
    // Sleep most of the wait, spin the last millisecond for an even pace.
    if (due - t > 0.002) std::this_thread::sleep_for(std::chrono::duration<double>(due - t - 0.001));
    while ((t = now()) < due) {
    }
    // After a long stall start a fresh schedule instead of rushing to catch up.
    lastSwap_ = (t - due > frame) ? t : due;
  } else {
    lastSwap_ = now();
  }
}

}  // namespace iw
