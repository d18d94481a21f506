// The SDL device's present path: the page expanded under its palette, scaled into the window
// and shown at the 60 Hz pace. Three ways to the screen, chosen for the machine:
// - texture: a streaming texture that the renderer scales, where a graphics processor does it;
// - surface: where drawing is done by the processor anyway (no GPU device, a software GL such
//   as llvmpipe, softpipe or SwiftShader, or SDL's software renderer), the scaled page is drawn
//   straight into the window's own surface in one pass, no GL in between;
// - xrender: in the surface path's case on an X server with RENDER, the page itself goes to the
//   server and the server scales it (sdl_xrender.cpp), so the scaled picture never crosses.
// VORTANE_PRESENT=texture, =surface or =xrender forces one. Either way only rows that changed since
// the last present are drawn and sent, and an unchanged frame costs nothing but the wait.
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/blit.h"
#include "platform/device/sdl.h"
#include "platform/device/sdl_parts.h"

#if defined(__linux__)
#include <glob.h>
#endif

namespace {

constexpr int kPageW = 640;
constexpr int kPageH = 480;

// No device a GL driver could draw with: whatever GL there is would draw on the processor.
bool NoGraphicsDevice() {
#if defined(__linux__)
  glob_t found;
  bool none = glob("/dev/dri/renderD*", 0, nullptr, &found) != 0 &&
              glob("/dev/nvidia[0-9]*", 0, nullptr, &found) != 0;
  globfree(&found);
  return none;
#else
  return false;
#endif
}

// A renderer that draws on the processor: SDL's own, or GL done in software.
bool DrawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0 || std::strcmp(info.name, "software") == 0) {
    return true;
  }
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  const unsigned char* name = getString(0x1F01);  // GL_RENDERER
  if (name == nullptr) return false;
  const char* n = reinterpret_cast<const char*>(name);
  return std::strstr(n, "llvmpipe") != nullptr || std::strstr(n, "softpipe") != nullptr ||
         std::strstr(n, "SwiftShader") != nullptr;
}

}  // namespace

bool SdlDevice::OpenPresent() {
  bool opened = OpenPath();
  if (opened && SDL_getenv("VORTANE_PRESENT_REPORT") != nullptr) {
    std::fprintf(stderr, "present path: %s\n", PresentPath());
  }
  return opened;
}

bool SdlDevice::SurfaceFirst() {
  const char* force = SDL_getenv("VORTANE_PRESENT");
  if (force != nullptr && std::strcmp(force, "texture") == 0) return false;
  return (force != nullptr &&
          (std::strcmp(force, "surface") == 0 || std::strcmp(force, "xrender") == 0)) ||
         NoGraphicsDevice();
}

bool SdlDevice::OpenPath() {
  const char* force = SDL_getenv("VORTANE_PRESENT");
  bool wantTexture = force != nullptr && std::strcmp(force, "texture") == 0;
  if (SurfaceFirst() && OpenSurface()) return true;
  sdl::Renderer& renderer = sdl_->renderer;
  renderer.reset(SDL_CreateRenderer(
      sdl_->window.get(), -1,
      SDL_RENDERER_ACCELERATED | (vsyncWanted_ ? SDL_RENDERER_PRESENTVSYNC : 0)));
  if (renderer == nullptr)
    renderer.reset(SDL_CreateRenderer(sdl_->window.get(), -1, SDL_RENDERER_SOFTWARE));
  if (renderer != nullptr && !wantTexture && path_ != kSurfacePath &&
      DrawsInSoftware(renderer.get())) {
    renderer.reset();
    if (OpenSurface()) return true;
    renderer.reset(SDL_CreateRenderer(sdl_->window.get(), -1, 0));
  }
  if (sdl_->renderer.get() == nullptr) {
    error_ = SDL_GetError();
    return false;
  }
  path_ = kTexturePath;
  SDL_RendererInfo info;
  vsync_ = SDL_GetRendererInfo(sdl_->renderer.get(), &info) == 0 &&
           (info.flags & SDL_RENDERER_PRESENTVSYNC);
  sdl_->texture.reset(SDL_CreateTexture(sdl_->renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, kPageW, kPageH));
  if (sdl_->texture.get() == nullptr) {
    error_ = SDL_GetError();
    return false;
  }
  return true;
}

bool SdlDevice::OpenSurface() {
  // SDL would otherwise back the window's surface with a GL texture of its own.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const char* force = SDL_getenv("VORTANE_PRESENT");
  if ((force == nullptr || std::strcmp(force, "surface") != 0) && OpenServer()) {
    // The surface stays the way for window sizes the server cannot scale to exactly.
    path_ = kServerPath;
    vsync_ = false;
    return true;
  }
  SDL_Surface* s = SDL_GetWindowSurface(sdl_->window.get());
  if (s == nullptr || s->format->BytesPerPixel != 4) return false;
  path_ = kSurfacePath;
  vsync_ = false;
  return true;
}

const char* SdlDevice::PresentPath() const {
  switch (path_) {
    case kSurfacePath:
      return "surface";
    case kServerPath:
      return "xrender";
    default:
      return "texture";
  }
}

void SdlDevice::ResetPresent() {
  if (path_ != kTexturePath) return;
  sdl_->texture.reset();
  sdl_->texture.reset(SDL_CreateTexture(sdl_->renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, kPageW, kPageH));
  Redraw();
}

void SdlDevice::ClosePresent() {
  sdl_->server.reset();
  sdl_->texture.reset();
  sdl_->renderer.reset();
}

bool SdlDevice::Draw(int* width, int* height) {
  if (path_ != kTexturePath) {
    SDL_Surface* s = SDL_GetWindowSurface(sdl_->window.get());
    if (s == nullptr || s->w <= 0 || s->h <= 0) return false;
    DrawSurface(s, true);
    *width = s->w;
    *height = s->h;
    return true;
  }
  if (sdl_->renderer.get() == nullptr || sdl_->texture.get() == nullptr) return false;
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(sdl_->renderer.get(), &ow, &oh) != 0 || ow <= 0 || oh <= 0)
    return false;
  SDL_UpdateTexture(sdl_->texture.get(), nullptr, argb_.data(), kPageW * 4);
  SDL_Rect dst;
  PageRect(ow, oh, Scale(), &dst.x, &dst.y, &dst.w, &dst.h);
  SDL_SetRenderDrawColor(sdl_->renderer.get(), 0, 0, 0, 255);
  SDL_RenderClear(sdl_->renderer.get());
  SDL_RenderCopy(sdl_->renderer.get(), sdl_->texture.get(), nullptr, &dst);
  *width = ow;
  *height = oh;
  return true;
}

void SdlDevice::Redraw() {
  if (path_ == kServerPath && ShowServer(true)) {
    surface_ = nullptr;
    return;
  }
  if (path_ != kTexturePath) {
    SDL_Surface* s = SDL_GetWindowSurface(sdl_->window.get());
    if (s != nullptr && s->w > 0 && s->h > 0) {
      DrawSurface(s, true);
      SDL_UpdateWindowSurface(sdl_->window.get());
    }
    return;
  }
  int w = 0, h = 0;
  if (Draw(&w, &h)) SDL_RenderPresent(sdl_->renderer.get());
}

bool SdlDevice::DrawSurface(SDL_Surface* s, bool whole) {
  if (s != surface_ || s->w != surfaceW_ || s->h != surfaceH_ || s->format->format != format_) {
    // A new surface (the window changed size): everything again, colours in its format.
    surface_ = s;
    surfaceW_ = s->w;
    surfaceH_ = s->h;
    format_ = s->format->format;
    whole = true;
    for (int i = 0; i < 256; ++i) {
      surfaceLut_[i] =
          SDL_MapRGB(s->format, palette_[i].peRed, palette_[i].peGreen, palette_[i].peBlue);
    }
  }
  SDL_Rect page;
  PageRect(s->w, s->h, Scale(), &page.x, &page.y, &page.w, &page.h);
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  rects_.clear();
  if (whole) {
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    std::fill(dirty_.begin(), dirty_.end(), 1);
  }
  auto* pixels =
      static_cast<uint32_t*>(s->pixels) + static_cast<ptrdiff_t>(page.y) * (s->pitch / 4) + page.x;
  // Runs of window rows whose page row changed.
  int runStart = -1;
  for (int y = 0; y <= page.h; ++y) {
    bool changed = false;
    if (y < page.h) {
      int sy = static_cast<int>((static_cast<int64_t>(2 * y + 1) * kPageH) / (2 * int64_t{page.h}));
      changed = dirty_[sy] != 0;
    }
    if (changed && runStart < 0) runStart = y;
    if (!changed && runStart >= 0) {
      platform::ExpandStretch(pixels, s->pitch / 4, page.w, page.h, runStart, y, page_.data(),
                              kPageW, kPageW, kPageH, surfaceLut_);
      rects_.push_back(SDL_Rect{page.x, page.y + runStart, page.w, y - runStart});
      runStart = -1;
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  std::fill(dirty_.begin(), dirty_.end(), 0);
  return whole;
}

void SdlDevice::Present(const uint8_t* page, int pitch, const PALETTEENTRY* palette,
                        bool waitRefresh) {
  // What changed since the last present: the palette repaints every row, else only rows whose
  // pixels differ.
  bool allRows = std::memcmp(palette, palette_, sizeof(palette_)) != 0;
  if (allRows) {
    std::memcpy(palette_, palette, sizeof(palette_));
    for (int i = 0; i < 256; ++i) {
      lut_[i] = 0xFF000000u | (uint32_t{palette[i].peRed} << 16) |
                (uint32_t{palette[i].peGreen} << 8) | palette[i].peBlue;
      if (surface_ != nullptr) {
        surfaceLut_[i] =
            SDL_MapRGB(surface_->format, palette[i].peRed, palette[i].peGreen, palette[i].peBlue);
      }
    }
  }
  int first = kPageH, end = 0;
  for (int y = 0; y < kPageH; ++y) {
    const uint8_t* row = page + static_cast<ptrdiff_t>(y) * pitch;
    uint8_t* kept = &page_[static_cast<size_t>(y) * kPageW];
    if (std::memcmp(row, kept, kPageW) != 0) {
      std::memcpy(kept, row, kPageW);
      dirty_[y] = 1;
    } else if (!allRows) {
      continue;
    } else {
      dirty_[y] = 1;
    }
    first = std::min(first, y);
    end = y + 1;
  }
  if (waitRefresh) pacer_.Wait();
  if (first >= end) {
    // The screen shows this frame already: a pause now is not seen.
    if (pictureShown_) SettleFullscreen();
    return;
  }
  // The first frame that is not all black; start-up is timed to it.
  bool firstPicture = !pictureShown_ && std::any_of(page_.begin(), page_.end(), [&](uint8_t p) {
    return (lut_[p] & 0xFFFFFF) != 0;
  });
  Show(first, end);
  if (firstPicture) {
    pictureShown_ = true;
    if (SDL_getenv("VORTANE_PRESENT_REPORT") != nullptr) {
      // Told once the window system has it: SDL's present returns after that.
      timespec ts;
      clock_gettime(CLOCK_REALTIME, &ts);
      std::fprintf(stderr, "first picture at %lld.%06ld\n", static_cast<long long>(ts.tv_sec),
                   ts.tv_nsec / 1000);
    }
  }
}

void SdlDevice::Show(int first, int end) {
  if (path_ == kServerPath && ShowServer(false)) {
    // The next time the surface draws, it draws everything.
    surface_ = nullptr;
    return;
  }
  if (path_ != kTexturePath) {
    SDL_Surface* s = SDL_GetWindowSurface(sdl_->window.get());
    if (s == nullptr || s->w <= 0 || s->h <= 0) return;
    if (DrawSurface(s, false)) {
      SDL_UpdateWindowSurface(sdl_->window.get());
    } else if (!rects_.empty()) {
      SDL_UpdateWindowSurfaceRects(sdl_->window.get(), rects_.data(),
                                   static_cast<int>(rects_.size()));
    }
    return;
  }
  platform::ExpandPalette(&argb_[static_cast<size_t>(first) * kPageW], kPageW,
                          &page_[static_cast<size_t>(first) * kPageW], kPageW, kPageW, end - first,
                          lut_.data());
  std::fill(dirty_.begin(), dirty_.end(), 0);
  if (sdl_->renderer.get() == nullptr || sdl_->texture.get() == nullptr) return;
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(sdl_->renderer.get(), &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
  SDL_Rect rows{0, first, kPageW, end - first};
  SDL_UpdateTexture(sdl_->texture.get(), &rows, &argb_[static_cast<size_t>(first) * kPageW],
                    kPageW * 4);
  SDL_Rect dst;
  PageRect(ow, oh, Scale(), &dst.x, &dst.y, &dst.w, &dst.h);
  SDL_SetRenderDrawColor(sdl_->renderer.get(), 0, 0, 0, 255);
  SDL_RenderClear(sdl_->renderer.get());
  SDL_RenderCopy(sdl_->renderer.get(), sdl_->texture.get(), nullptr, &dst);
  SDL_RenderPresent(sdl_->renderer.get());
}

bool SdlDevice::ReadPixels(std::vector<uint32_t>* pixels, int* width, int* height) {
  if (path_ == kServerPath && ReadServer(pixels, width, height)) return true;
  if (path_ != kTexturePath) {
    SDL_Surface* s = SDL_GetWindowSurface(sdl_->window.get());
    // The surface keeps what was drawn into it.
    if (s == nullptr || s->w <= 0 || s->h <= 0) return false;
    pixels->assign(static_cast<size_t>(s->w) * s->h, 0);
    if (SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch,
                          SDL_PIXELFORMAT_ARGB8888, pixels->data(), s->w * 4) != 0) {
      return false;
    }
    *width = s->w;
    *height = s->h;
    return true;
  }
  // Draw the frame again and read it before it is presented: after a present the back
  // buffer's content is undefined on some renderers.
  int ow = 0, oh = 0;
  if (!Draw(&ow, &oh)) return false;
  pixels->assign(static_cast<size_t>(ow) * oh, 0);
  if (SDL_RenderReadPixels(sdl_->renderer.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->data(),
                           ow * 4) != 0) {
    return false;
  }
  SDL_RenderPresent(sdl_->renderer.get());
  *width = ow;
  *height = oh;
  return true;
}
