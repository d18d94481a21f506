// The SDL device's window: full screen or a resizable window, where the page goes inside it,
// and Alt+Enter between the two.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/device/sdl.h"
#include "platform/device/sdl_parts.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace {

constexpr int kPageW = 640;
constexpr int kPageH = 480;
// Below this screen height no whole scale above 1 fits, and 1 leaves most of the screen empty.
constexpr int kFitBelowHeight = 960;
// Room left around a window for the window manager's frame and title bar.
constexpr int kFrameW = 16;
constexpr int kFrameH = 64;

// The usable area of the screen the point is on (of the first screen when none); false when SDL
// cannot say.
bool UsableAt(int x, int y, SDL_Rect* usable, bool* onScreen) {
  int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    SDL_Point p{x, y};
    if (SDL_PointInRect(&p, &bounds)) {
      *onScreen = true;
      return SDL_GetDisplayUsableBounds(i, usable) == 0 && usable->w > 0 && usable->h > 0;
    }
  }
  *onScreen = false;
  return SDL_GetDisplayUsableBounds(0, usable) == 0 && usable->w > 0 && usable->h > 0;
}

// Whether a window's full-screen state can be given to the window manager before SDL shows it.
bool CanAskFullscreenBeforeShown() {
#if defined(SDL_VIDEO_DRIVER_X11)
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
#else
  return false;
#endif
}

// Puts the full-screen state in the properties of a window not yet shown, which the window
// manager honours as it shows it.
bool AskFullscreenBeforeShown(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  XChangeProperty(display, info.info.x11.window, state, XA_ATOM, 32, PropModeAppend,
                  reinterpret_cast<unsigned char*>(&fullscreen), 1);
  return true;
#else
  (void)window;
  return false;
#endif
}

// The window's inside: its size and where its corner is on the screen.
SdlWindowPlace CurrentPlace(SDL_Window* window) {
  SdlWindowPlace place;
  SDL_GetWindowSize(window, &place.w, &place.h);
  SDL_GetWindowPosition(window, &place.x, &place.y);
  place.hasSize = place.hasPosition = place.w > 0 && place.h > 0;
  return place;
}

// A window given its place before the window manager framed it is placed by its frame's corner;
// after that, by its inside's. So a place asked for then is asked for again once it is framed.
constexpr int kPlaceRetries = 20;
// Where the window manager put a window it was asked to place, give or take its frame: a place
// this close to the one asked for is the same place, so that going full screen and back again
// and again does not creep.
constexpr int kPlaceSlack = 32;

}  // namespace

bool SdlDevice::OpenWindow(int x, int y, int w, int h, uint32_t flags) {
  // Asked for full screen, SDL waits after showing the window for up to 0.1 s to see the
  // window manager move and resize it, which never happens when the window covers the screen
  // already or no window manager runs. On X11 the window is made hidden and not full screen,
  // given the full-screen state in its properties and shown; SDL is told once the first
  // picture is out (SettleFullscreen).
  auto create = [&](Uint32 f) {
    sdl_->window.reset(SDL_CreateWindow("Vortane", x, y, w, h, f));
    // Without GL (SDL's dummy driver, say) the window is for the surface only.
    if (sdl_->window.get() == nullptr && (f & SDL_WINDOW_OPENGL) != 0) {
      sdl_->window.reset(SDL_CreateWindow("Vortane", x, y, w, h, f & ~SDL_WINDOW_OPENGL));
    }
    return sdl_->window.get() != nullptr;
  };
  const Uint32 kFull = SDL_WINDOW_FULLSCREEN_DESKTOP;
  if ((flags & kFull) != kFull || !CanAskFullscreenBeforeShown()) return create(flags);
  if (!create((flags & ~(kFull | SDL_WINDOW_SHOWN)) | SDL_WINDOW_HIDDEN)) return false;
  if (AskFullscreenBeforeShown(sdl_->window.get())) {
    fullscreenPending_ = true;
  } else {
    SDL_SetWindowFullscreen(sdl_->window.get(), kFull);
  }
  SDL_ShowWindow(sdl_->window.get());
  return true;
}

void SdlDevice::SettleFullscreen() {
  // SDL must know the state the window is in before it is asked to change it.
  if (!fullscreenPending_) return;
  fullscreenPending_ = false;
  SDL_SetWindowFullscreen(sdl_->window.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlDevice::PageRect(int windowW, int windowH, int scale, int* x, int* y, int* w, int* h) {
  // A whole scale when the one asked for fits, or any above 1 does; else as large as fits, which
  // beats a 1x page lost in a window or screen not quite twice its size.
  int largest = std::min(windowW / kPageW, windowH / kPageH);
  int whole = scale == kScaleAuto ? largest : std::min(scale, largest);
  if (scale != kScaleFit && whole >= 1 && (whole == scale || whole >= 2)) {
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

void SdlDevice::WindowedSize(int* w, int* h, bool tell) const {
  // Where the window was left, else at the scale asked for, else at the largest whole one;
  // never larger than the usable area with room for the frame.
  SDL_Rect usable{};
#if defined(__EMSCRIPTEN__)
  // In a browser the window is the page's canvas, which the page scales: a phone's small screen
  // must not shrink it.
  bool known = false;
#else
  bool onScreen = false;
  bool known = videoUp_ && UsableAt(windowPlace_.x, windowPlace_.y, &usable, &onScreen);
#endif
  int maxW = known ? std::max(1, usable.w - kFrameW) : INT_MAX;
  int maxH = known ? std::max(1, usable.h - kFrameH) : INT_MAX;
  if (windowPlace_.hasSize && windowPlace_.w > 0 && windowPlace_.h > 0) {
    *w = std::min(windowPlace_.w, maxW);
    *h = std::min(windowPlace_.h, maxH);
    return;
  }
  int largest = known ? std::min(maxW / kPageW, maxH / kPageH) : 1;
  int scale = scale_ > 0 ? std::min(scale_, std::max(largest, 1)) : std::max(largest, 1);
  if (scale <= largest || !known) {
    *w = kPageW * scale;
    *h = kPageH * scale;
  } else {
    int x = 0, y = 0;
    PageRect(maxW, maxH, kScaleFit, &x, &y, w, h);
  }
  if (tell && scale_ > 0 && (*w != kPageW * scale_ || *h != kPageH * scale_)) {
    std::fprintf(stderr,
                 "vortane: a window at scale %d (%dx%d) does not fit the screen's usable %dx%d; "
                 "it opens at %dx%d\n",
                 scale_, kPageW * scale_, kPageH * scale_, usable.w, usable.h, *w, *h);
  }
}

void SdlDevice::WindowedPosition(int w, int h, int* x, int* y) const {
  // Where it was, moved onto the screen as far as it must be; centred when that is unknown or
  // off every screen.
  *x = SDL_WINDOWPOS_CENTERED;
  *y = SDL_WINDOWPOS_CENTERED;
  SDL_Rect usable;
  bool onScreen = false;
  if (!windowPlace_.hasPosition || !UsableAt(windowPlace_.x, windowPlace_.y, &usable, &onScreen) ||
      !onScreen) {
    return;
  }
  *x = std::max(usable.x, std::min(windowPlace_.x, usable.x + usable.w - w));
  *y = std::max(usable.y, std::min(windowPlace_.y, usable.y + usable.h - h));
}

void SdlDevice::SettlePosition() {
  if (placeTries_ <= 0 || fullscreen_ || sdl_->window.get() == nullptr) return;
  int x = 0, y = 0, top = 0, left = 0;
  // Until the frame is known, where SDL says the window is proves nothing.
  bool framed = SDL_GetWindowBordersSize(sdl_->window.get(), &top, &left, nullptr, nullptr) == 0 &&
                (top > 0 || left > 0);
  --placeTries_;
  SDL_GetWindowPosition(sdl_->window.get(), &x, &y);
  if (!framed) return;
  if (x != wantedX_ || y != wantedY_) SDL_SetWindowPosition(sdl_->window.get(), wantedX_, wantedY_);
  placeTries_ = 0;
}

void SdlDevice::WantPosition(int x, int y) {
  placeTries_ = x == SDL_WINDOWPOS_CENTERED || y == SDL_WINDOWPOS_CENTERED ? 0 : kPlaceRetries;
  wantedX_ = x;
  wantedY_ = y;
}

void SdlDevice::NoteWindowPlace() {
  if (fullscreen_ || sdl_->window.get() == nullptr) return;
  windowPlace_ = WindowPlace();
}

SdlWindowPlace SdlDevice::WindowPlace() const {
  if (fullscreen_ || sdl_->window.get() == nullptr) return windowPlace_;
  SdlWindowPlace place = CurrentPlace(sdl_->window.get());
  if (!place.hasSize) return windowPlace_;
  bool asked = windowPlace_.hasPosition && place.w == windowPlace_.w && place.h == windowPlace_.h &&
               std::abs(place.x - windowPlace_.x) <= kPlaceSlack &&
               std::abs(place.y - windowPlace_.y) <= kPlaceSlack;
  return asked ? windowPlace_ : place;
}

void SdlDevice::ApplyMode() {
  if (sdl_->window.get() == nullptr) return;
  SettleFullscreen();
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
    int w = 0, h = 0, x = 0, y = 0;
    WindowedSize(&w, &h, false);
    WindowedPosition(w, h, &x, &y);
    SDL_SetWindowSize(sdl_->window.get(), w, h);
    SDL_SetWindowPosition(sdl_->window.get(), x, y);
    WantPosition(x, y);
  }
  Redraw();
}

void SdlDevice::ToggleFullscreen() {
  NoteWindowPlace();  // to come back to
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
