// Playing a recording back on the headless device. The game's clock shows the recorded values
// at the points where the game read it in the recorded run: the loop's start, the start of each
// frame and the frame-rate report; between them it stands still, so no frame starts early. A
// frame becomes due once every message taken before it in the recorded run has been handed
// over; each message waits for as many idle passes of the loop after its frame as it did then.
// The device's own clock (audio, timed script lines) follows, never falling behind it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/device/headless.h"
#include "record/format.h"

namespace replay {

class PlaybackDevice : public HeadlessDevice {
 public:
  explicit PlaybackDevice(const rec::Recording& recording);

  // Frame `frames` has just ended (the game's frame hook).
  void FrameEnded(uint32_t frames);
  // The first checkpoint that did not match: its frame, and the last one that did (0: none).
  std::optional<uint32_t> FirstMismatch() const { return mismatch_; }
  uint32_t LastMatch() const { return lastMatch_; }
  // Every recorded message has been handed over.
  bool AllTaken() const { return next_ >= rec_.Messages.size(); }

  uint32_t TimeMs() override;
  uint32_t TickCountMs() override;
  bool PollEvent(DeviceEvent* ev) override;
  void Idle() override;
  void WaitEvent() override;
  bool HasFocus() override { return focus_; }

 private:
  bool MessageDue() const;
  // The game's clock moves to ms; the device's own clock follows.
  void ShowTime(uint32_t ms);

  const rec::Recording& rec_;
  uint32_t frames_ = 0;
  uint32_t idles_ = 0;
  size_t next_ = 0;  // next message
  size_t nextAfter_ = 0;
  size_t nextTick_ = 0;
  size_t nextStart_ = 0;
  size_t nextCheck_ = 0;
  bool polled_ = false;
  bool afterFrame_ = false;
  bool due_ = false;       // the next frame's start has been shown
  bool released_ = false;  // the loop waits: the next message comes whatever its stamp
  bool focus_;
  uint32_t clock_ = 0;
  std::optional<uint32_t> mismatch_;
  uint32_t lastMatch_ = 0;
};

}  // namespace replay
