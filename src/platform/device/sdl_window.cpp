// The SDL device's window: full screen or a resizable window, where the page goes inside it,
// and Alt+Enter between the two.
#include <SDL.h>

#include <algorithm>

#include "platform/device/sdl.h"
#include "platform/device/sdl_parts.h"

namespace {

constexpr int kPageW = 640;
constexpr int kPageH = 480;
// Below this screen height no whole scale above 1 fits, and 1 leaves most of the screen empty.
constexpr int kFitBelowHeight = 960;

}  // namespace

void SdlDevice::PageRect(int windowW, int windowH, int scale, int* x, int* y, int* w, int* h) {
  int largest = std::min(windowW / kPageW, windowH / kPageH);
  int whole = scale == kScaleAuto ? largest : std::min(scale, largest);
  if (scale != kScaleFit && whole >= 1) {
    *w = kPageW * whole;
    *h = kPageH * whole;
  } else if (int64_t{windowW} * 3 >= int64_t{windowH} * 4) {
    // The largest 4:3 that fits.
    *h = windowH;
    *w = windowH * 4 / 3;
  } else {
    *w = windowW;
    *h = windowW * 3 / 4;
  }
  *x = (windowW - *w) / 2;
  *y = (windowH - *h) / 2;
}

int SdlDevice::Scale() const {
  if (scale_ != kScaleAuto) return scale_;
  SDL_DisplayMode mode;
  if (videoUp_ && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0 &&
      mode.h < kFitBelowHeight) {
    return kScaleFit;
  }
  return kScaleAuto;
}

void SdlDevice::WindowedSize(int* w, int* h) const {
  // The scale asked for, else the largest whole one whose window fits on the screen with room
  // for the window's frame.
  int scale = scale_ > 0 ? scale_ : 1;
  SDL_Rect usable;
  if (scale_ <= 0 && videoUp_ && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = std::max(1, std::min(usable.w / kPageW, (usable.h - 64) / kPageH));
  }
  *w = kPageW * scale;
  *h = kPageH * scale;
}

void SdlDevice::ApplyMode() {
  if (sdl_->window.get() == nullptr) return;
  SDL_Rect bounds;
  bool haveBounds = SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0;
  if (fullscreen_) {
    SDL_SetWindowResizable(sdl_->window.get(), SDL_FALSE);
    SDL_SetWindowBordered(sdl_->window.get(), SDL_FALSE);
    // Cover the screen before asking for full screen: see Init.
    if (haveBounds) {
      SDL_SetWindowPosition(sdl_->window.get(), bounds.x, bounds.y);
      SDL_SetWindowSize(sdl_->window.get(), bounds.w, bounds.h);
    }
    SDL_SetWindowFullscreen(sdl_->window.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(sdl_->window.get(), 0);
    SDL_SetWindowBordered(sdl_->window.get(), SDL_TRUE);
    SDL_SetWindowResizable(sdl_->window.get(), SDL_TRUE);
    int w = 0, h = 0;
    WindowedSize(&w, &h);
    SDL_SetWindowSize(sdl_->window.get(), w, h);
    SDL_SetWindowPosition(sdl_->window.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  Redraw();
}

void SdlDevice::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  ApplyMode();
  if (onModeChange_) onModeChange_(fullscreen_);
}

bool SdlDevice::TakeAltEnter(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
  SDL_Keycode key = e.key.keysym.sym;
  if (key != SDLK_RETURN && key != SDLK_KP_ENTER) return false;
  if (e.type == SDL_KEYUP) {
    // The Return of the toggle ends unseen too, whether Alt is still held or not.
    bool swallow = swallowReturnUp_;
    swallowReturnUp_ = false;
    return swallow;
  }
  if ((e.key.keysym.mod & KMOD_ALT) == 0) return false;
  swallowReturnUp_ = true;
  if (e.key.repeat == 0) ToggleFullscreen();  // held down, it switches once
  return true;
}
