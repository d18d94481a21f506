#include "record/player.h"

#include "platform/window.h"
#include "record/trace.h"

namespace rec {

Player::Player(const Recording& recording, Device& inner, PlaybackHost& host)
    : rec_(recording), inner_(inner), host_(host), focus_(recording.Focus) {}

void Player::Show(uint32_t ms, bool frameStart) {
  clock_ = ms;
  host_.ShowTime(ms, frameStart);
}

uint32_t Player::TimeMs() {
  if (!polled_) {
    if (nextStart_ < rec_.StartClock.size()) Show(rec_.StartClock[nextStart_++], false);
  } else if (afterFrame_ && nextAfter_ < rec_.AfterFrame.size() &&
             rec_.AfterFrame[nextAfter_].Frame == frames_) {
    Show(std::max(clock_, rec_.AfterFrame[nextAfter_++].Ms), false);
  }
  return clock_;
}

uint32_t Player::TickCountMs() {
  if (nextTick_ < rec_.Ticks.size()) return rec_.Ticks[nextTick_++];
  return rec_.Ticks.empty() ? clock_ : rec_.Ticks.back();
}

bool Player::MessageDue() const {
  if (next_ >= rec_.Messages.size()) return false;
  const Message& m = rec_.Messages[next_];
  return released_ || m.Frame < frames_ || (m.Frame == frames_ && idles_ >= m.Idle);
}

bool Player::PollEvent(DeviceEvent* ev) {
  polled_ = true;
  afterFrame_ = false;
  while (MessageDue()) {
    const Message& m = rec_.Messages[next_++];
    released_ = false;
    switch (m.Kind) {
      case MessageKind::KeyDown:
        *ev = {DeviceEvent::kKeyDown, m.Value};
        return true;
      case MessageKind::KeyUp:
        *ev = {DeviceEvent::kKeyUp, m.Value};
        return true;
      case MessageKind::Char:
        *ev = {DeviceEvent::kChar, m.Value};
        return true;
      case MessageKind::Focus:
        focus_ = m.Value != 0;
        *ev = {DeviceEvent::kFocus, m.Value};
        return true;
      case MessageKind::Close:
        *ev = {DeviceEvent::kClose, 0};
        return true;
      case MessageKind::Quit:
        *ev = {DeviceEvent::kQuit, m.Value};
        return true;
      case MessageKind::LoseSurfaces:
        host_.LoseSurfaces();
        break;
    }
  }
  // A recording cut short ends where it was cut: nothing after its last frame is known.
  if (!rec_.Ended && !stoppedAtCut_ && frames_ >= rec_.FrameStart.size() && AllTaken()) {
    stoppedAtCut_ = true;
    *ev = {DeviceEvent::kQuit, 0};
    return true;
  }
  return host_.Outside(ev);
}

void Player::Idle() {
  afterFrame_ = false;
  ++idles_;
  // Every pass of the recorded loop comes again, as its passes count (the title comes up on
  // the fourth, the music is refilled every 102nd); no time passes between them.
  bool waiting = (next_ < rec_.Messages.size() && rec_.Messages[next_].Frame <= frames_) ||
                 (frames_ < rec_.FrameIdle.size() && idles_ < rec_.FrameIdle[frames_]);
  if (waiting) return;
  if (frames_ >= rec_.FrameStart.size()) {
    // Past the recorded frames the clock creeps on, so that a stop comes.
    Show(clock_ + 1, false);
    return;
  }
  // The next frame is due. Should the game not take it, the clock creeps on, so that it does.
  Show(due_ ? clock_ + 1 : std::max(clock_, rec_.FrameStart[frames_]), !due_);
  due_ = true;
}

void Player::WaitEvent() {
  afterFrame_ = false;
  if (next_ < rec_.Messages.size()) {
    released_ = true;
    return;
  }
  host_.WaitOutside();
}

bool Player::OpenAudio(int wantedRate, AudioRenderFn fn, void* user, int* actualRate) {
  // The game finds the sound device as the recorded game did (a recording of the first
  // format does not say: then as this device has it).
  bool recorded = nextSound_ < rec_.Sound.size() ? rec_.Sound[nextSound_++]
                                                 : (rec_.Sound.empty() || rec_.Sound.back());
  if (rec_.Version >= 2 && !recorded) return false;
  audioReal_ = inner_.OpenAudio(wantedRate, fn, user, actualRate);
  if (rec_.Version < 2 || audioReal_) return audioReal_;
  // Heard then, silent here (allowed only by force): the game mixes into nothing.
  if (actualRate != nullptr) *actualRate = wantedRate > 0 ? wantedRate : 44100;
  return true;
}

void Player::CloseAudio() {
  if (audioReal_) inner_.CloseAudio();
  audioReal_ = false;
}

void Player::LockAudio() {
  if (audioReal_) inner_.LockAudio();
}

void Player::UnlockAudio() {
  if (audioReal_) inner_.UnlockAudio();
}

uint32_t Player::Joystick(uint32_t /*id*/, JOYINFOEX* /*info*/) {
  return JOYERR_UNPLUGGED;  // a controller's input was recorded as the keys it became
}

void Player::FrameEnded(uint32_t frames) {
  frames_ = frames;
  idles_ = 0;
  due_ = false;
  afterFrame_ = true;
  while (nextCheck_ < rec_.Checks.size() && rec_.Checks[nextCheck_].Frame < frames) ++nextCheck_;
  if (nextCheck_ < rec_.Checks.size() && rec_.Checks[nextCheck_].Frame == frames) {
    if (StateChecksum() == rec_.Checks[nextCheck_].Sum) {
      if (!mismatch_) lastMatch_ = frames;
    } else if (!mismatch_) {
      mismatch_ = frames;
      host_.Mismatch(frames);
    }
    ++nextCheck_;
  }
}

}  // namespace rec
