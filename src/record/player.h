// Playing a recording back. The player stands between the game and a device, as the recorder
// did: the game's clock shows the recorded values at the points where the game read it in the
// recorded run (the loop's start, the start of each frame, the frame-rate report) and stands
// still in between, so no frame starts early; a frame becomes due once every message taken
// before it has been handed over and as many idle passes of the loop have gone by as then.
// There is one clock: the host is told each time it moves, and moves its own with it (the
// replay tool's headless clock, with its audio and timed lines; the window's pace).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/device/device.h"
#include "record/format.h"

namespace rec {

// Where a playback is shown.
class PlaybackHost {
 public:
  virtual ~PlaybackHost() = default;
  // The recorded clock has moved on to ms; frameStart: to the start of the next frame.
  virtual void ShowTime(uint32_t ms, bool frameStart) = 0;
  // An event from outside the recording for the game (a quit that ends the playback), or false.
  virtual bool Outside(DeviceEvent* ev) = 0;
  // The game waits and the recording holds nothing more for it: wait for the outside.
  virtual void WaitOutside() = 0;
  // A checkpoint differs from the recording (once, at the first).
  virtual void Mismatch(uint32_t /*frame*/) {}
  // Every surface lost, as the recorded run's device lost them (the headless device's doing).
  virtual void LoseSurfaces() {}
};

class Player : public Device {
 public:
  // recording and the others stay the caller's. inner presents, plays the sound and shows boxes.
  Player(const Recording& recording, Device& inner, PlaybackHost& host);

  // Frame `frames` has just ended (from the game's frame hook).
  void FrameEnded(uint32_t frames);
  // The first checkpoint that did not match: its frame, and the last one that did (0: none).
  std::optional<uint32_t> FirstMismatch() const { return mismatch_; }
  uint32_t LastMatch() const { return lastMatch_; }
  // Every recorded message has been handed over.
  bool AllTaken() const { return next_ >= rec_.Messages.size(); }
  // A recording without its end: its last frame ran, and the playback stopped there.
  bool StoppedAtCut() const { return stoppedAtCut_; }
  uint32_t Clock() const { return clock_; }

  uint32_t TimeMs() override;
  uint32_t TickCountMs() override;
  void Sleep(uint32_t /*ms*/) override {}  // the clock reads after it tell how long it took
  bool PollEvent(DeviceEvent* ev) override;
  void Idle() override;
  void WaitEvent() override;
  bool HasFocus() override { return focus_; }
  void ScreenSize(int* width, int* height) override { inner_.ScreenSize(width, height); }
  void SetDisplayActive(bool active) override { inner_.SetDisplayActive(active); }
  // Never waits for a refresh: only the recorded clock moves time on.
  void Present(const uint8_t* page, int pitch, const PALETTEENTRY* palette, bool) override {
    inner_.Present(page, pitch, palette, false);
  }
  void ShowCursor(bool show) override { inner_.ShowCursor(show); }
  void PageFreed(const uint8_t* memory) override { inner_.PageFreed(memory); }
  bool OpenAudio(int wantedRate, AudioRenderFn fn, void* user, int* actualRate) override;
  void CloseAudio() override;
  void LockAudio() override;
  void UnlockAudio() override;
  int MessageBox(HWND owner, const char* text, const char* caption, uint32_t type) override {
    return inner_.MessageBox(owner, text, caption, type);
  }
  void DebugOutput(const char* text) override { inner_.DebugOutput(text); }
  uint32_t Joystick(uint32_t id, JOYINFOEX* info) override;

 private:
  bool MessageDue() const;
  void Show(uint32_t ms, bool frameStart);

  const Recording& rec_;
  Device& inner_;
  PlaybackHost& host_;
  uint32_t frames_ = 0;
  uint32_t idles_ = 0;
  size_t next_ = 0;  // next message
  size_t nextAfter_ = 0;
  size_t nextTick_ = 0;
  size_t nextStart_ = 0;
  size_t nextCheck_ = 0;
  size_t nextSound_ = 0;
  bool polled_ = false;
  bool afterFrame_ = false;
  bool due_ = false;       // the next frame's start has been shown
  bool released_ = false;  // the loop waits: the next message comes whatever its stamp
  bool focus_;
  bool audioReal_ = false;  // the inner device's sound is open
  bool stoppedAtCut_ = false;
  uint32_t clock_ = 0;
  std::optional<uint32_t> mismatch_;
  uint32_t lastMatch_ = 0;
};

}  // namespace rec
