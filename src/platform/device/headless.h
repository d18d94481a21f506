// A device for tests and tools. Nothing real happens: the clock advances only when the program
// waits or spins, input is scripted, every presented page is captured, and faults can be
// injected. Constructing it does not install it: call SetDevice(&dev) (which resets the
// platform state, see device.h).
//
// The clock (program time, in milliseconds since construction, kept exactly in microseconds):
// - a PeekMessageA that finds no message: +1 ms; with FollowDeadlines, to the loop's deadline
//   as the SDL device waits for it (or to the next scripted event, if sooner);
// - WaitMessage / a GetMessageA that must wait: to the next scripted event (or the stop time);
// - Flip, and SetEntries on the palette attached to the primary: to the next 1/60 s boundary;
// - Sleep(n): +n ms.
// timeGetTime = timeStart + program time, GetTickCount = tickStart + program time (both
// wrapping at 2^32). As time passes, audio is rendered through the AudioRenderFn for exactly
// the elapsed time (fractions of a frame carried), on the calling thread, and callbacks and
// surface losses whose time has come run, in time order.
//
// Stopping: once program time reaches the stop time, the queue delivers WM_QUIT (wParam 0) as
// its next message and StoppedByTime() is true. WaitMessage with nothing left scheduled and no
// stop time also stops the run this way (rather than hang).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/device/faults.h"

class IDirectSoundBuffer;

class HeadlessDevice : public Device, public FaultSource {
 public:
  struct Box {
    std::string text;
    std::string caption;
    HWND owner;  // nullptr for none
    uint32_t atMs;
  };
  using PresentFn = std::function<void(const uint8_t* page640x480, const PALETTEENTRY* palette)>;

  HeadlessDevice();
  ~HeadlessDevice() override;

  // Clock.
  void SetStartTimes(uint32_t timeGetTimeStart, uint32_t tickCountStart);
  uint32_t NowMs() const { return static_cast<uint32_t>(nowUs_ / 1000); }
  uint64_t NowUs() const { return nowUs_; }
  // Advances the clock as a wait would (audio, callbacks, losses).
  void Advance(uint32_t ms);
  void SetStopTime(uint32_t ms);
  bool StoppedByTime() const { return stopped_; }
  uint64_t RefreshWaits() const { return refreshWaits_; }
  // Idle waits as the SDL device does, up to the loop's deadline, instead of 1 ms.
  void FollowDeadlines(bool on) { followDeadlines_ = on; }
  uint64_t IdleCount() const { return idles_; }

  // Scripted input at program times (delivered in time order, then in the order scripted).
  void KeyDown(uint32_t atMs, int vk);
  void KeyUp(uint32_t atMs, int vk);
  void Char(uint32_t atMs, int ch);
  void Focus(uint32_t atMs, bool active);  // WM_ACTIVATEAPP 1/0, PlatformAppActive
  void Close(uint32_t atMs);               // WM_CLOSE to the window
  void At(uint32_t atMs, std::function<void()> fn);
  // Every surface is lost at atMs; the next `restoreFailures` Restore calls fail.
  void LoseSurfaces(uint32_t atMs, int restoreFailures = 0);

  // Faults, from now on.
  void LoseSurfacesNow(int restoreFailures = 0);
  // Sound buffers lost, as after a device reset, until restored: one, or every one there is.
  void LoseSoundBuffer(IDirectSoundBuffer* buffer);
  void LoseSoundBuffers();
  void SetBlitterBusy(int calls);          // the next `calls` blitter calls: DDERR_WASSTILLDRAWING
  void FailReads(int count);               // the next `count` reads fail
  void FailReadsOf(const char* fileName);  // every read of that file (base name, any case)
  void SetPriorityRefused(bool refused) { priorityRefused_ = refused; }
  void SetJoystick(bool present, uint32_t x, uint32_t y, uint32_t buttons);

  // Pages: each present (writes to the primary, Flip, SetEntries on its palette).
  void OnPresent(PresentFn fn) { onPresent_ = std::move(fn); }
  const std::vector<uint8_t>& LatestPage() const;  // 640 x 480 indices
  // A present only notes where its page is; LatestPage copies it from there when asked, or
  // when its memory is about to go (a tool that seldom looks saves a copy a frame).
  void CopyPagesWhenAsked(bool on) { copyWhenAsked_ = on; }
  const std::array<PALETTEENTRY, 256>& LatestPalette() const { return palette_; }
  uint64_t PresentCount() const { return presents_; }
  bool DisplayActive() const { return displayActive_; }
  bool CursorShown() const { return cursorShown_; }

  // Message boxes (answered IDOK at once) and debug output.
  const std::vector<Box>& MessageBoxes() const { return boxes_; }
  const std::vector<std::string>& DebugLines() const { return debug_; }

  // Audio: 44,100 Hz unless set before OpenAudio (0: the rate OpenAudio asks for); with
  // SetAudioAvailable(false) there is no audio device and OpenAudio fails.
  void SetAudioRate(int rate) { audioRate_ = rate; }
  void SetAudioAvailable(bool available) { audioAvailable_ = available; }
  void CaptureAudio(bool on) { captureAudio_ = on; }
  const std::vector<int16_t>& CapturedAudio() const { return captured_; }  // interleaved
  bool WriteWav(const char* path) const;
  bool AudioOpen() const { return audioFn_ != nullptr; }

  // Device
  uint32_t TimeMs() override;
  uint32_t TickCountMs() override;
  void Sleep(uint32_t ms) override;
  bool PollEvent(DeviceEvent* ev) override;
  void Idle() override;
  void SetIdleDeadline(bool has, uint32_t dueMs) override;
  void WaitEvent() override;
  bool HasFocus() override { return focus_; }
  void ScreenSize(int* width, int* height) override;
  void SetDisplayActive(bool active) override { displayActive_ = active; }
  void Present(const uint8_t* page, int pitch, const PALETTEENTRY* palette,
               bool waitRefresh) override;
  void ShowCursor(bool show) override { cursorShown_ = show; }
  void PageFreed(const uint8_t* memory) override;
  bool OpenAudio(int wantedRate, AudioRenderFn fn, void* user, int* actualRate) override;
  void CloseAudio() override;
  void LockAudio() override;
  void UnlockAudio() override;
  int MessageBox(HWND owner, const char* text, const char* caption, uint32_t type) override;
  void DebugOutput(const char* text) override;
  uint32_t Joystick(uint32_t id, JOYINFOEX* info) override;
  FaultSource* Faults() override { return this; }
  bool PriorityRefused() override { return priorityRefused_; }
  bool TakeBlitterBusy() override;
  bool TakeRestoreFailure() override;
  bool TakeReadFailure(const char* fileName) override;

 private:
  struct Scheduled {
    uint64_t atUs;
    uint64_t order;
    DeviceEvent event;  // kNone: run fn instead
    std::function<void()> fn;
  };
  void Schedule(uint32_t atMs, DeviceEvent ev, std::function<void()> fn);
  void AdvanceTo(uint64_t us);
  void RenderAudio();

  uint64_t nowUs_ = 0;
  uint32_t timeStart_ = 0;
  uint32_t tickStart_ = 0;
  bool hasStop_ = false;
  uint64_t stopUs_ = 0;
  bool stopped_ = false;
  bool quitSent_ = false;
  uint64_t refreshWaits_ = 0;
  bool followDeadlines_ = false;
  bool hasDeadline_ = false;
  uint32_t deadlineMs_ = 0;
  uint64_t idles_ = 0;
  uint64_t order_ = 0;
  std::vector<Scheduled> schedule_;  // sorted by (atUs, order)
  std::vector<DeviceEvent> ready_;   // due events, not yet polled
  bool focus_ = true;

  int blitterBusy_ = 0;
  int restoreFailures_ = 0;
  int readFailures_ = 0;
  std::vector<std::string> failingFiles_;
  bool priorityRefused_ = false;
  bool joyPresent_ = false;
  uint32_t joyX_ = 32767, joyY_ = 32767, joyButtons_ = 0;

  PresentFn onPresent_;
  void CopyPage(const uint8_t* page, int pitch) const;
  // The page, copied; or where it is, while pendingPage_ is not nullptr.
  mutable std::vector<uint8_t> page_;
  mutable const uint8_t* pendingPage_ = nullptr;
  int pendingPitch_ = 0;
  bool copyWhenAsked_ = false;
  std::array<PALETTEENTRY, 256> palette_ = {};
  uint64_t presents_ = 0;
  bool displayActive_ = false;
  bool cursorShown_ = true;

  std::vector<Box> boxes_;
  std::vector<std::string> debug_;

  std::recursive_mutex audioMutex_;
  int audioRate_ = 44100;
  bool audioAvailable_ = true;
  AudioRenderFn audioFn_ = nullptr;
  void* audioUser_ = nullptr;
  uint64_t audioFramesDone_ = 0;
  uint64_t audioStartUs_ = 0;
  bool captureAudio_ = false;
  std::vector<int16_t> captured_;
  std::vector<int16_t> scratch_;
};
