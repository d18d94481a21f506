// Recording a game while a person plays it. The recorder stands between the game and the real
// device: it passes every call on unchanged and writes down what the game could not have
// determined itself (the tick count and the clock values it read, the focus at start, the
// high-score file it found, and each message with the point of the run at which it was taken),
// plus a checksum of the game's state every kCheckEvery frames. Optionally it writes the
// per-frame trace as well.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/device/device.h"
#include "record/format.h"
#include "record/trace.h"

namespace rec {

constexpr uint32_t kCheckEvery = 100;

class Recorder : public Device {
 public:
  // recording and trace (may be nullptr) stay the caller's. At most one Recorder at a time.
  Recorder(Device& inner, std::FILE* recording, std::FILE* trace);
  ~Recorder() override;
  // Writes the recording's head and takes the game's frame and sound hooks. Call just before
  // SetDevice(this).
  void Begin();
  // Writes the end; call once WinMain has returned.
  void End();
  // A write failed.
  bool Failed() const;
  // Frames run so far.
  uint32_t Frames() const { return writer_.frames(); }

  uint32_t TimeMs() override;
  uint32_t TickCountMs() override;
  void Sleep(uint32_t ms) override { inner_.Sleep(ms); }
  bool PollEvent(DeviceEvent* ev) override;
  void Idle() override;
  void WaitEvent() override;
  void SetIdleDeadline(bool has, uint32_t dueMs) override { inner_.SetIdleDeadline(has, dueMs); }
  bool HasFocus() override { return inner_.HasFocus(); }
  void ScreenSize(int* width, int* height) override { inner_.ScreenSize(width, height); }
  void SetDisplayActive(bool active) override { inner_.SetDisplayActive(active); }
  void Present(const uint8_t* page, int pitch, const PALETTEENTRY* palette,
               bool waitRefresh) override {
    inner_.Present(page, pitch, palette, waitRefresh);
  }
  void ShowCursor(bool show) override { inner_.ShowCursor(show); }
  bool OpenAudio(int wantedRate, AudioRenderFn fn, void* user, int* actualRate) override {
    return inner_.OpenAudio(wantedRate, fn, user, actualRate);
  }
  void CloseAudio() override { inner_.CloseAudio(); }
  void LockAudio() override { inner_.LockAudio(); }
  void UnlockAudio() override { inner_.UnlockAudio(); }
  int MessageBox(HWND owner, const char* text, const char* caption, uint32_t type) override {
    return inner_.MessageBox(owner, text, caption, type);
  }
  void DebugOutput(const char* text) override { inner_.DebugOutput(text); }
  uint32_t Joystick(uint32_t id, JOYINFOEX* info) override { return inner_.Joystick(id, info); }
  FaultSource* Faults() override { return inner_.Faults(); }

 private:
  static void OnFrame();
  static void OnSound(int32_t id, int32_t mode);
  void FrameEnded();

  Device& inner_;
  RecordingWriter writer_;
  std::FILE* traceFile_;
  TraceWriter trace_;
  uint32_t origin_;          // the device's clock at the program's start
  bool polled_ = false;      // the loop has looked for messages
  bool afterFrame_ = false;  // a frame has ended and the loop has not looked for messages since
  uint32_t idles_ = 0;       // idle passes since the last frame
  bool flushFailed_ = false;
};

}  // namespace rec
