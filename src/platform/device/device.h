// The one seam to the outside world: clocks, input events, presenting the palettized page,
// waiting for the display refresh, the audio stream, message boxes and debug output.
// Two implementations: SdlDevice (the game) and HeadlessDevice (tests and tools).
#pragma once

#include <cstdint>

#include "platform/types.h"

class FaultSource;
struct JOYINFOEX;

// Fills frameCount interleaved 16-bit stereo frames.
using AudioRenderFn = void (*)(void* user, int16_t* stereoFrames, int frameCount);

// The longest an idle wait lasts: a frame's gap and a little, should a deadline be far off.
constexpr int32_t kMaxIdleWaitMs = 32;

struct DeviceEvent {
  enum Type { kNone, kKeyDown, kKeyUp, kChar, kFocus, kClose, kQuit };
  Type type = kNone;
  int32_t value = 0;  // VK code, character code, focus 0/1, exit code
};

class Device {
 public:
  virtual ~Device();

  // Clocks: timeGetTime and GetTickCount, in milliseconds.
  virtual uint32_t TimeMs() = 0;
  virtual uint32_t TickCountMs() = 0;
  virtual void Sleep(uint32_t ms) = 0;

  // Next input event, without waiting; false when there is none.
  virtual bool PollEvent(DeviceEvent* ev) = 0;
  // PeekMessage found nothing.
  virtual void Idle() = 0;
  // Idle may wait for input until TimeMs() reaches dueMs (has), else as it always does.
  virtual void SetIdleDeadline(bool /*has*/, uint32_t /*dueMs*/) {}
  // Blocks until PollEvent has something.
  virtual void WaitEvent() = 0;
  virtual bool HasFocus() = 0;

  virtual void ScreenSize(int* width, int* height) = 0;
  // The display mode was set (true) or given up (false).
  virtual void SetDisplayActive(bool active) = 0;
  // Show the 640 x 480 page (pitch bytes per row) under the palette; when waitRefresh, at the
  // next 60 Hz refresh (Flip, SetEntries), else at once (writes to the primary surface).
  virtual void Present(const uint8_t* page, int pitch, const PALETTEENTRY* palette,
                       bool waitRefresh) = 0;
  virtual void ShowCursor(bool show) = 0;
  // The memory of a surface is about to be freed (a page Present was given may be in it).
  virtual void PageFreed(const uint8_t* /*memory*/) {}

  // 16-bit interleaved stereo; false when there is no audio device. The mixer's state is
  // guarded by LockAudio/UnlockAudio.
  virtual bool OpenAudio(int wantedRate, AudioRenderFn fn, void* user, int* actualRate) = 0;
  virtual void CloseAudio() = 0;
  virtual void LockAudio() = 0;
  virtual void UnlockAudio() = 0;

  // Blocks until the box is closed.
  virtual int MessageBox(HWND owner, const char* text, const char* caption, uint32_t type) = 0;
  virtual void DebugOutput(const char* text) = 0;
  virtual uint32_t Joystick(uint32_t id, JOYINFOEX* info) = 0;

  // The faults a test device injects (platform/device/faults.h); a real device has none.
  virtual FaultSource* Faults() { return nullptr; }
};

// Makes dev the current device and resets the platform state (windows and classes, the queue,
// the display objects, open files and GDI objects; registered resources stay). nullptr leaves
// no device installed.
void SetDevice(Device* dev);
// Never nullptr: with no device installed it reports the mistake and aborts.
Device* CurrentDevice();
// Frees and forgets every window, message, display object, file and GDI object.
void ResetPlatformState();
