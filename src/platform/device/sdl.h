// The real device: a full-screen desktop window through SDL2. The 640 x 480 page is shown at
// 4:3 with black bars at the largest whole-number scale that fits (nearest-pixel filtering;
// a fractional scale only on screens smaller than 640 x 480), with vsync. Keys arrive as
// WM_KEYDOWN (auto-repeat included) / WM_KEYUP, text input as WM_CHAR (printable ASCII, plus
// 8 for Backspace and 13 for Return), focus as WM_ACTIVATEAPP, the close request as WM_CLOSE.
// Audio: 16-bit stereo at 44,100 Hz (or what SDL gives), at most 1,024 frames per callback.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/device/device.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct _SDL_GameController;

class SdlDevice : public Device {
 public:
  // fullscreen false: a 640 x 480 window (for tests).
  explicit SdlDevice(bool fullscreen = true);
  ~SdlDevice() override;
  // Opens video (and events); false with a reason in Error() when SDL cannot start.
  bool Init();
  const char* Error() const { return error_.c_str(); }
  // The last presented frame as ARGB8888 at the window's pixel size; false when unavailable.
  bool ReadPixels(std::vector<uint32_t>* pixels, int* width, int* height);
  // Where the page goes inside the window, for a window of the given size.
  static void PageRect(int windowW, int windowH, int* x, int* y, int* w, int* h);
  // SDL key code to VK code, 0 for keys the game has no code for.
  static int VirtualKey(int32_t sdlKeycode, int32_t sdlScancode);

  uint32_t TimeMs() override;
  uint32_t TickCountMs() override;
  void Sleep(uint32_t ms) override;
  bool PollEvent(DeviceEvent* ev) override;
  void Idle() override;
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
  // The present path (sdl_present.cpp): makes the renderer and its page texture, makes the
  // texture again after the driver lost it, frees both.
  bool OpenPresent();
  void ResetPresent();
  void ClosePresent();
  // Draws the page and its bars into the back buffer; false when there is nothing to draw on.
  bool Draw(int* width, int* height);
  void Redraw();

  bool fullscreen_;
  bool videoUp_ = false;
  std::string error_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool vsync_ = false;
  uint64_t lastPresentUs_ = 0;
  std::deque<DeviceEvent> pending_;
  bool focus_ = true;
  std::vector<uint32_t> lut_;
  std::vector<uint8_t> page_;
  std::vector<uint32_t> argb_;
  PALETTEENTRY palette_[256] = {};
  _SDL_GameController* pad_ = nullptr;
  uint32_t audioDev_ = 0;
  AudioRenderFn audioFn_ = nullptr;
  void* audioUser_ = nullptr;
};
