// The SDL device's present path: the page expanded under its palette, scaled into the window
// and shown at the 60 Hz pace.
#include <SDL.h>
#include <time.h>

#include <cstring>

#include "platform/blit.h"
#include "platform/device/sdl.h"

namespace {

constexpr int kPageW = 640;
constexpr int kPageH = 480;

uint64_t MonotonicUs(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000 + static_cast<uint64_t>(ts.tv_nsec) / 1000;
}

}  // namespace

bool SdlDevice::OpenPresent() {
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    error_ = SDL_GetError();
    return false;
  }
  SDL_RendererInfo info;
  vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               kPageW, kPageH);
  if (texture_ == nullptr) {
    error_ = SDL_GetError();
    return false;
  }
  return true;
}

void SdlDevice::ResetPresent() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               kPageW, kPageH);
  Redraw();
}

void SdlDevice::ClosePresent() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
}

bool SdlDevice::Draw(int* width, int* height) {
  if (renderer_ == nullptr || texture_ == nullptr) return false;
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return false;
  SDL_UpdateTexture(texture_, nullptr, argb_.data(), kPageW * 4);
  SDL_Rect dst;
  PageRect(ow, oh, Scale(), &dst.x, &dst.y, &dst.w, &dst.h);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  *width = ow;
  *height = oh;
  return true;
}

void SdlDevice::Redraw() {
  int w = 0, h = 0;
  if (Draw(&w, &h)) SDL_RenderPresent(renderer_);
}

void SdlDevice::Present(const uint8_t* page, int pitch, const PALETTEENTRY* palette,
                        bool waitRefresh) {
  for (int i = 0; i < 256; ++i) {
    lut_[i] = 0xFF000000u | (uint32_t{palette[i].peRed} << 16) |
              (uint32_t{palette[i].peGreen} << 8) | palette[i].peBlue;
    palette_[i] = palette[i];
  }
  for (int y = 0; y < kPageH; ++y) {
    std::memcpy(&page_[static_cast<size_t>(y) * kPageW], page + static_cast<ptrdiff_t>(y) * pitch,
                kPageW);
  }
  platform::ExpandPalette(argb_.data(), kPageW, page_.data(), kPageW, kPageW, kPageH, lut_.data());
  if (waitRefresh && !vsync_) {
    // No vsync from the driver: keep the 60 Hz pace ourselves.
    uint64_t now = MonotonicUs(CLOCK_MONOTONIC);
    uint64_t next = (now * 60 / 1000000 + 1) * 1000000 / 60;
    if (next > now) SDL_Delay(static_cast<Uint32>((next - now + 999) / 1000));
  }
  Redraw();
}

bool SdlDevice::ReadPixels(std::vector<uint32_t>* pixels, int* width, int* height) {
  // Draw the frame again and read it before it is presented: after a present the back
  // buffer's content is undefined on some renderers.
  int ow = 0, oh = 0;
  if (!Draw(&ow, &oh)) return false;
  pixels->assign(static_cast<size_t>(ow) * oh, 0);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->data(), ow * 4) !=
      0) {
    return false;
  }
  SDL_RenderPresent(renderer_);
  *width = ow;
  *height = oh;
  return true;
}
