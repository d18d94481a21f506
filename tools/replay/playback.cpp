/*
 * Feeds a recording back through the device calls the game's loop makes. FrameEnded counts frames
 * and restarts the idle count; PollEvent and Idle compare these two counts with the stamps in the
 * recording to decide when a message or the next frame's start is due, and the clock calls hand
 * out recorded times in order. The indices into the recording only move forward, so one device
 * plays it once.
 */
#include "playback.h"

#include "record/trace.h"

namespace replay {

// Keeps a reference, so the recording must outlive the device.
PlaybackDevice::PlaybackDevice(const rec::Recording& recording)
    : rec_(recording), focus_(recording.Focus) {}

void PlaybackDevice::ShowTime(uint32_t ms) {
  // The game's clock takes ms even when the device's own is already ahead; that one only moves
  // forward.
  clock_ = ms;
  if (ms > NowMs()) Advance(ms - NowMs());
}

uint32_t PlaybackDevice::TimeMs() {
  // Before the first PollEvent each read takes the next start value. Later, values are taken only
  // between a frame's end and the next poll, idle or wait.
  if (!polled_) {
    if (nextStart_ < rec_.StartClock.size()) ShowTime(rec_.StartClock[nextStart_++]);
  } else if (afterFrame_ && nextAfter_ < rec_.AfterFrame.size() &&
             rec_.AfterFrame[nextAfter_].Frame == frames_) {
    ShowTime(rec_.AfterFrame[nextAfter_++].Ms);
  }
  return clock_;
}

uint32_t PlaybackDevice::TickCountMs() {
  if (rec_.Ticks.empty()) return HeadlessDevice::TickCountMs();
  if (nextTick_ < rec_.Ticks.size()) return rec_.Ticks[nextTick_++];
  return rec_.Ticks.back();
}

bool PlaybackDevice::MessageDue() const {
  if (next_ >= rec_.Messages.size()) return false;
  const rec::Message& m = rec_.Messages[next_];
  // A message stamped frame 5, idle 3 is due once three idle passes have followed frame 5, or when
  // a later frame has ended.
  return released_ || m.Frame < frames_ || (m.Frame == frames_ && idles_ >= m.Idle);
}

bool PlaybackDevice::PollEvent(DeviceEvent* ev) {
  polled_ = true;
  afterFrame_ = false;
  while (MessageDue()) {
    const rec::Message& m = rec_.Messages[next_++];
    // One wait releases one message; the next is held to its stamp again.
    released_ = false;
    switch (m.Kind) {
      case rec::MessageKind::KeyDown:
        *ev = {DeviceEvent::kKeyDown, m.Value};
        return true;
      case rec::MessageKind::KeyUp:
        *ev = {DeviceEvent::kKeyUp, m.Value};
        return true;
      case rec::MessageKind::Char:
        *ev = {DeviceEvent::kChar, m.Value};
        return true;
      case rec::MessageKind::Focus:
        focus_ = m.Value != 0;
        *ev = {DeviceEvent::kFocus, m.Value};
        return true;
      case rec::MessageKind::Close:
        *ev = {DeviceEvent::kClose, 0};
        return true;
      case rec::MessageKind::Quit:
        *ev = {DeviceEvent::kQuit, m.Value};
        return true;
      case rec::MessageKind::LoseSurfaces:
        LoseSurfacesNow();
        break;
    }
  }
  return HeadlessDevice::PollEvent(ev);
}

void PlaybackDevice::Idle() {
  afterFrame_ = false;
  ++idles_;
  // Every pass of the recorded loop comes again, as its passes count (the title comes up on
  // the fourth, the music is refilled every 102nd).
  bool waiting = (next_ < rec_.Messages.size() && rec_.Messages[next_].Frame <= frames_) ||
                 (frames_ < rec_.FrameIdle.size() && idles_ < rec_.FrameIdle[frames_]);
  // With a FrameIdle of 3, passes 1 and 2 wait; pass 3 shows the frame's start unless a message
  // stamped for this frame or earlier is left.
  if (waiting || frames_ >= rec_.FrameStart.size()) {
    HeadlessDevice::Idle();
    // Past the recorded frames the clock runs on as the headless device's does.
    if (!waiting) clock_ = std::max(clock_ + 1, NowMs());
    return;
  }
  // The next frame is due. Should the game not take it, the clock creeps on, so that it does.
  ShowTime(due_ ? clock_ + 1 : std::max(clock_, rec_.FrameStart[frames_]));
  due_ = true;
}

void PlaybackDevice::WaitEvent() {
  afterFrame_ = false;
  if (next_ < rec_.Messages.size()) {
    released_ = true;
    return;
  }
  HeadlessDevice::WaitEvent();
}

void PlaybackDevice::FrameEnded(uint32_t frames) {
  frames_ = frames;
  idles_ = 0;
  due_ = false;
  afterFrame_ = true;
  while (nextCheck_ < rec_.Checks.size() && rec_.Checks[nextCheck_].Frame < frames) ++nextCheck_;
  if (nextCheck_ < rec_.Checks.size() && rec_.Checks[nextCheck_].Frame == frames) {
    if (rec::StateChecksum() == rec_.Checks[nextCheck_].Sum) {
      // After the first mismatch lastMatch_ stays put, even if later sums agree.
      if (!mismatch_) lastMatch_ = frames;
    } else if (!mismatch_) {
      mismatch_ = frames;
    }
    ++nextCheck_;
  }
}

}  // namespace replay
