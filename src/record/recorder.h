// Recording a game while a person plays it. The recorder stands between the game and the real
// device: it passes every call on unchanged and writes down what the game could not have
// determined itself (the tick count and the clock values it read, the focus at start, the
// high-score file it found, whether the sound device opened, and each message with the point of
// the run at which it was taken), what made the run (the program, a digest of each data file the
// game read), plus a checksum of the game's state every kCheckEvery frames. What it holds back
// for a fuller line is written within a second of play, and at once when the game waits, changes
// mode or loses the focus, so a crash loses at most a second. Optionally it writes the per-frame
// trace as well.
#pragma once

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "platform/device/device.h"
#include "record/format.h"
#include "record/trace.h"
#include "record/user_files.h"

namespace rec {

constexpr uint32_t kCheckEvery = 100;

class Recorder : public Device {
 public:
  // recording and trace (may be nullptr) stay the caller's. At most one Recorder at a time.
  // program: the name and version of what records ("vortane 1.0").
  Recorder(Device& inner, std::FILE* recording, std::FILE* trace, std::string program);
  ~Recorder() override;
  // Writes the recording's head, takes the game's frame and sound hooks and stands in front of
  // the game's own files. Call just before SetDevice(this).
  void Begin();
  // Writes the end with the program's exit code; call once WinMain has returned.
  void End(int exitCode);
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
  bool OpenAudio(int wantedRate, AudioRenderFn fn, void* user, int* actualRate) override;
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
  static void OnFileOpened(const char* name, const char* path);
  // The first read of each data file is where its digest goes into the recording.
  void Digest(const char* name, const char* path);
  static void OnSound(int32_t id, int32_t mode);
  void FrameEnded();
  // Writes out what is held back when it has waited a second.
  void FlushWhenDue();

  Device& inner_;
  RecordingWriter writer_;
  RecordingFiles files_;
  std::string program_;
  std::set<std::string> digested_;  // data files already in the recording
  int32_t lastMode_ = -1;
  std::FILE* traceFile_;
  TraceWriter trace_;
  uint32_t origin_;          // the device's clock at the program's start
  bool polled_ = false;      // the loop has looked for messages
  bool afterFrame_ = false;  // a frame has ended and the loop has not looked for messages since
  uint32_t idles_ = 0;       // idle passes since the last frame
  bool flushFailed_ = false;
};

}  // namespace rec
