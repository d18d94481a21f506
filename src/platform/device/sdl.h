// The real device: a full-screen desktop window, or a resizable one, through SDL2; Alt+Enter
// switches between them and never reaches the game as Return. The 640 x 480 page is shown at
// 4:3 with black bars at the largest whole-number scale that fits, or as large as fits (on
// screens under 960 pixels high, or when asked), nearest-pixel, with vsync. Keys arrive as
// WM_KEYDOWN (auto-repeat included) / WM_KEYUP, text input as WM_CHAR (printable ASCII, plus
// 8 for Backspace and 13 for Return), focus as WM_ACTIVATEAPP, the close request as WM_CLOSE.
// Game controllers (plugged in at any time) arrive as the keys they stand for: the d-pad and
// the left stick as the arrows, A as Space and Return (it fires in play and chooses in menus),
// X as Shift, B and Start as Escape. Keys and buttons can be bound anew (key_actions.h); the
// game is sent the key messages they stand for, so a recording holds what the game took.
// The desktop keys (volumes, mute, screenshot) never reach the game.
// Audio: 16-bit stereo at 44,100 Hz (or what SDL gives), at most 1,024 frames per callback.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/device/pacer.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;

// A key.NAME=VALUE or pad.NAME=VALUE setting, and where it was read, for its warning.
struct SdlBinding {
  std::string name;
  std::string value;
  std::string where;
};

// A window's place: its inside's size and its top left corner, each when known.
struct SdlWindowPlace {
  int x = 0, y = 0, w = 0, h = 0;
  bool hasSize = false;
  bool hasPosition = false;
  bool operator==(const SdlWindowPlace&) const = default;
};

struct SdlOptions {
  bool fullscreen = true;
  // kScaleAuto: the largest whole scale, or kScaleFit on screens under 960 pixels high.
  int scale = -1;
  bool sound = true;
  // The window's icon, 64 x 64 pixels of 0xAARRGGBB, or none.
  const uint32_t* icon = nullptr;
  // Told the new mode after Alt+Enter.
  std::function<void(bool fullscreen)> onModeChange;
  // The player's levels over the game's own (0 to 100), and all sound off.
  int musicVolume = 100;
  int effectsVolume = 100;
  bool mute = false;
  // Whether a frame waits for the screen's refresh (where the renderer can).
  bool vsync = true;
  // Where the window was left last time; it opens there, made to fit the screen.
  SdlWindowPlace window;
  std::vector<SdlBinding> bindings;
  // Given the page and its palette when the screenshot key is pressed.
  std::function<void(const uint8_t* page, const PALETTEENTRY* palette)> onScreenshot;
};

class SdlDevice : public Device {
 public:
  static constexpr int kScaleAuto = -1;
  static constexpr int kScaleFit = 0;

  explicit SdlDevice(const SdlOptions& options);
  // fullscreen false: a 640 x 480 window (for tests).
  explicit SdlDevice(bool fullscreen = true);
  ~SdlDevice() override;
  // Opens video (and events); false with a reason in Error() when SDL cannot start, or when
  // SDL found no display but an off-screen driver nobody asked for.
  bool Init();
  const char* Error() const { return error_.c_str(); }
  // The last presented frame as ARGB8888 at the window's pixel size; false when unavailable.
  bool ReadPixels(std::vector<uint32_t>* pixels, int* width, int* height);
  // Where the page goes inside a window of the given size: at the largest whole scale that
  // fits (scale kScaleAuto), as large as fits at 4:3 (kScaleFit), or at scale N when it fits.
  static void PageRect(int windowW, int windowH, int scale, int* x, int* y, int* w, int* h);
  static void PageRect(int windowW, int windowH, int* x, int* y, int* w, int* h) {
    PageRect(windowW, windowH, kScaleAuto, x, y, w, h);
  }
  // The scale in force: the one asked for, with kScaleAuto settled by the screen's height.
  int Scale() const;
  // "texture" (the renderer scales), "surface" (drawn into the window's surface) or "xrender"
  // (the X server scales the page).
  const char* PresentPath() const;
  bool Fullscreen() const { return fullscreen_; }
  // What Alt+Enter does.
  void ToggleFullscreen();
  SDL_Window* Window() const;
  // SDL key code to VK code, 0 for keys the game has no code for.
  static int VirtualKey(int32_t sdlKeycode, int32_t sdlScancode);
  // The bindings that could not be taken, one line each (their defaults stay).
  const std::vector<std::string>& BindingWarnings() const { return bindingWarnings_; }
  int MusicVolume() const { return musicVolume_; }
  int EffectsVolume() const { return effectsVolume_; }
  bool Muted() const { return mute_; }
  // The window's place now when it is a window, else where it was last one (or the options').
  SdlWindowPlace WindowPlace() const;

  uint32_t TimeMs() override;
  uint32_t TickCountMs() override;
  void Sleep(uint32_t ms) override;
  bool PollEvent(DeviceEvent* ev) override;
  void Idle() override;
  void SetIdleDeadline(bool has, uint32_t dueMs) override;
  void WaitEvent() override;
  bool HasFocus() override { return focus_; }
  void ScreenSize(int* width, int* height) override;
  void SetDisplayActive(bool active) override;
  void Present(const uint8_t* page, int pitch, const PALETTEENTRY* palette,
               bool waitRefresh) override;
  void ShowCursor(bool show) override;
  bool OpenAudio(int wantedRate, AudioRenderFn fn, void* user, int* actualRate) override;
  void CloseAudio() override;
  void LockAudio() override;
  void UnlockAudio() override;
  int MessageBox(HWND owner, const char* text, const char* caption, uint32_t type) override;
  void DebugOutput(const char* text) override;
  uint32_t Joystick(uint32_t id, JOYINFOEX* info) override;

 private:
  static void AudioCallback(void* self, uint8_t* stream, int len);
  void Translate(const void* sdlEvent);
  // Window mode (sdl_window.cpp): the window's place and size for the mode, and switching.
  // tell: say on stderr when the scale asked for had to be lowered to fit the screen.
  void WindowedSize(int* w, int* h, bool tell) const;
  void WindowedPosition(int w, int h, int* x, int* y) const;
  // Makes the window, shown; full screen without SDL's wait for it where the window system
  // allows (fullscreenPending_ until SDL is told in SettleFullscreen).
  bool OpenWindow(int x, int y, int w, int h, uint32_t flags);
  void SettleFullscreen();
  void ApplyMode();
  // Alt+Enter: true when the event was the toggle's Return, which the game never sees.
  bool TakeAltEnter(const void* sdlEvent);
  // Keys (sdl_keys.cpp): the bindings, a key's meaning, the desktop keys' work.
  void BindKeys(const std::vector<SdlBinding>& bindings);
  // False when the key is not the game's (a desktop key, or a default bound elsewhere).
  bool TranslateKey(const void* sdlEvent);
  void DesktopKeyDown(int desktopKey);
  void ApplyLevels();
  // Whether a window of w x h, with its frame, fits the screen's usable area.
  bool FitsUsable(int w, int h) const;
  void NoteWindowPlace();
  // The window's inside is to be at x, y (or centred); SettlePosition, at each move the window
  // manager makes, sees to it until it is there.
  void WantPosition(int x, int y);
  void SettlePosition();
  // Controllers (sdl_pad.cpp).
  void OpenPads();
  void ClosePads();
  bool TranslatePad(const void* sdlEvent);
  void PadKey(int vk, bool down);
  void PadButton(int button, bool down);
  void PadDirection(int source, int axis, int value);
  // The present path (sdl_present.cpp): chooses the window's surface or a renderer and its
  // page texture, makes the texture again after the driver lost it, frees both.
  bool OpenPresent();
  // Whether the window's surface is tried before a renderer.
  static bool SurfaceFirst();
  bool OpenPath();
  bool OpenSurface();
  void ResetPresent();
  void ClosePresent();
  // The xrender path (sdl_xrender.cpp): the page and a scale on the X server, where it has
  // RENDER. ShowServer puts the changed page rows (all, and the bars, when whole) on the
  // screen; false when the server cannot scale to this window exactly, for the surface to.
  bool OpenServer();
  bool ShowServer(bool whole);
  bool ReadServer(std::vector<uint32_t>* pixels, int* width, int* height);
  // Draws the page and its bars into the back buffer; false when there is nothing to draw on.
  bool Draw(int* width, int* height);
  void Redraw();
  // Draws the changed rows (all, and the bars, when whole or the surface is new) into the
  // window's surface, noting them in rects_; true when it drew everything.
  bool DrawSurface(SDL_Surface* s, bool whole);
  // Puts page rows first to end (and any others marked) on the screen.
  void Show(int first, int end);

  // SDL's handles, in owners that free them (sdl_parts.h).
  struct Handles;
  std::unique_ptr<Handles> sdl_;
  bool fullscreen_;
  int scale_ = kScaleAuto;
  bool sound_ = true;
  const uint32_t* icon_ = nullptr;
  bool toldNoSound_ = false;
  std::function<void(bool)> onModeChange_;
  bool swallowReturnUp_ = false;
  bool videoUp_ = false;
  std::string error_;
  bool vsync_ = false;
  std::deque<DeviceEvent> pending_;
  bool focus_ = true;
  // The loop's next deadline (SetIdleDeadline), in TimeMs().
  bool hasDeadline_ = false;
  uint32_t deadlineMs_ = 0;
  // The page and palette on screen, the rows changed since, and their colours.
  enum { kTexturePath, kSurfacePath, kServerPath } path_ = kTexturePath;
  std::vector<uint32_t> lut_;
  std::vector<uint8_t> page_;
  std::vector<uint8_t> dirty_;
  std::vector<uint32_t> argb_;
  PALETTEENTRY palette_[256] = {};
  SDL_Surface* surface_ = nullptr;
  int surfaceW_ = 0;
  int surfaceH_ = 0;
  uint32_t format_ = 0;
  uint32_t surfaceLut_[256] = {};
  std::vector<SDL_Rect> rects_;
  // Once a frame that is not all black has gone out; the time it did, when asked for.
  bool pictureShown_ = false;
  // Full screen is what the window manager was asked for, but not yet what SDL knows: it
  // learns it at the first frame after the first picture that changes nothing.
  bool fullscreenPending_ = false;
  SystemRefreshSource clock_;
  FramePacer pacer_{&clock_};
  // Per source (d-pad, stick) and axis (x, y): -1, 0 or +1; and the arrow keys held for them.
  int padDir_[2][2] = {};
  bool padArrowDown_[4] = {};  // left, right, up, down
  // Bindings: per SDL key code, the action (kKeyActions index) or -1 for none; keys not in it
  // are sent as VirtualKey gives them. Per controller button, the actions it does.
  std::vector<std::pair<int32_t, int>> keyActions_;
  std::vector<std::vector<int>> buttonActions_;
  std::vector<std::string> bindingWarnings_;
  int musicVolume_ = 100;
  int effectsVolume_ = 100;
  bool mute_ = false;
  bool vsyncWanted_ = true;
  SdlWindowPlace windowPlace_;
  int wantedX_ = 0, wantedY_ = 0, placeTries_ = 0;
  std::function<void(const uint8_t*, const PALETTEENTRY*)> onScreenshot_;
  uint32_t audioDev_ = 0;
  AudioRenderFn audioFn_ = nullptr;
  void* audioUser_ = nullptr;
};
