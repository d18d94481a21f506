/*
 * A device that runs the platform on simulated time, with no window, sound card or real waiting.
 * Scripted input and callbacks lie in a schedule sorted by time. Sleeps, idles, waits and
 * refreshes go through AdvanceTo, which moves the clock in steps, renders the audio up to each
 * step, then runs the callback due or queues the event for PollEvent. Presented pages, sound,
 * message boxes and debug text are kept in memory for inspection. Faults are set up as counts or
 * file names, which the Take methods answer from.
 */
#include "platform/device/headless.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/audio/sound_system.h"
#include "platform/internal.h"
#include "platform/window.h"

namespace {

constexpr int kPageW = 640;
constexpr int kPageH = 480;
constexpr int kChunkFrames = 1024;

// Points into path itself, so it lives no longer than path; a path without a slash is returned
// whole.
const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

// Low byte first whatever the host's byte order, as WAV files need.
void Put16(std::FILE* f, uint32_t v) {
  uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}
void Put32(std::FILE* f, uint32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                  static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

}  // namespace

HeadlessDevice::HeadlessDevice() : page_(static_cast<size_t>(kPageW) * kPageH, 0) {}

// The reset inside SetDevice still calls on the current device, so it has to run here, while the
// members exist. Another installed device is left alone.
HeadlessDevice::~HeadlessDevice() {
  if (platform::InstalledDevice() == this) SetDevice(nullptr);
}

// Offsets added to the simulated clock when it is read. Schedule and stop times do not include
// them. The sums wrap at 32 bits: a start of 0xFFFFFFF0 reads 16 after 32 ms.
void HeadlessDevice::SetStartTimes(uint32_t timeGetTimeStart, uint32_t tickCountStart) {
  timeStart_ = timeGetTimeStart;
  tickStart_ = tickCountStart;
}

void HeadlessDevice::SetStopTime(uint32_t ms) {
  hasStop_ = true;
  stopUs_ = uint64_t{ms} * 1000;
}

void HeadlessDevice::Advance(uint32_t ms) {
  AdvanceTo(nowUs_ + uint64_t{ms} * 1000);
}

void HeadlessDevice::Schedule(uint32_t atMs, DeviceEvent ev, std::function<void()> fn) {
  Scheduled s{uint64_t{atMs} * 1000, order_++, ev, std::move(fn)};
  // Entries for the same time keep the order they were scheduled in, since order_ breaks the tie.
  // AdvanceTo and the searches for the next input rely on this sorting.
  auto at = std::upper_bound(schedule_.begin(), schedule_.end(), s,
                             [](const Scheduled& a, const Scheduled& b) {
                               return a.atUs != b.atUs ? a.atUs < b.atUs : a.order < b.order;
                             });
  schedule_.insert(at, std::move(s));
}

void HeadlessDevice::KeyDown(uint32_t atMs, int vk) {
  Schedule(atMs, DeviceEvent{DeviceEvent::kKeyDown, vk}, nullptr);
}
void HeadlessDevice::KeyUp(uint32_t atMs, int vk) {
  Schedule(atMs, DeviceEvent{DeviceEvent::kKeyUp, vk}, nullptr);
}
void HeadlessDevice::Char(uint32_t atMs, int ch) {
  Schedule(atMs, DeviceEvent{DeviceEvent::kChar, ch}, nullptr);
}
void HeadlessDevice::Focus(uint32_t atMs, bool active) {
  Schedule(atMs, DeviceEvent{DeviceEvent::kFocus, active ? 1 : 0}, nullptr);
}
void HeadlessDevice::Close(uint32_t atMs) {
  Schedule(atMs, DeviceEvent{DeviceEvent::kClose, 0}, nullptr);
}
void HeadlessDevice::At(uint32_t atMs, std::function<void()> fn) {
  Schedule(atMs, DeviceEvent{}, std::move(fn));
}
void HeadlessDevice::LoseSurfaces(uint32_t atMs, int restoreFailures) {
  At(atMs, [this, restoreFailures] { LoseSurfacesNow(restoreFailures); });
}

void HeadlessDevice::LoseSurfacesNow(int restoreFailures) {
  // Set before the surfaces go, so that a restore tried at once already meets the failures. It
  // replaces what was left of an earlier count.
  restoreFailures_ = restoreFailures;
  platform::LoseAllSurfaces();
}

void HeadlessDevice::LoseSoundBuffer(IDirectSoundBuffer* buffer) {
  audio::LoseBuffer(buffer);
}

void HeadlessDevice::LoseSoundBuffers() {
  audio::LoseAllBuffers();
}

void HeadlessDevice::SetBlitterBusy(int calls) {
  blitterBusy_ = std::max(calls, 0);
}
void HeadlessDevice::FailReads(int count) {
  readFailures_ = std::max(count, 0);
}
void HeadlessDevice::FailReadsOf(const char* fileName) {
  // Only the base name is kept, so the file fails in whichever directory it is opened.
  if (fileName != nullptr) failingFiles_.emplace_back(BaseName(fileName));
}
void HeadlessDevice::SetJoystick(bool present, uint32_t x, uint32_t y, uint32_t buttons) {
  joyPresent_ = present;
  joyX_ = x;
  joyY_ = y;
  joyButtons_ = buttons;
}

void HeadlessDevice::AdvanceTo(uint64_t us) {
  // What falls due on the way happens at its own time, in order. A callback may wait itself;
  // the clock then only moves on from where it took it.
  while (!schedule_.empty() && schedule_.front().atUs <= us) {
    // Taken out of the schedule before it runs: the callback may schedule more or advance the
    // clock itself, which changes schedule_ and must not find this entry again.
    Scheduled s = std::move(schedule_.front());
    schedule_.erase(schedule_.begin());
    // Audio is rendered up to the entry's time first, so a sound the callback starts begins at
    // that moment and not earlier.
    if (s.atUs > nowUs_) {
      nowUs_ = s.atUs;
      RenderAudio();
    }
    // Focus changes when the event falls due, before the program has polled it.
    if (s.event.type == DeviceEvent::kFocus) focus_ = s.event.value != 0;
    if (s.fn) {
      s.fn();
    } else {
      ready_.push_back(s.event);
    }
  }
  if (us > nowUs_) {
    nowUs_ = us;
    RenderAudio();
  }
  // quitSent_ lets the stop queue a single quit, behind the events already waiting.
  if (hasStop_ && nowUs_ >= stopUs_ && !quitSent_) {
    quitSent_ = true;
    stopped_ = true;
    ready_.push_back(DeviceEvent{DeviceEvent::kQuit, 0});
  }
}

void HeadlessDevice::RenderAudio() {
  if (audioFn_ == nullptr) return;
  // Counted from the start of the stream, not added up per step, so rounding never builds up: at
  // 44100 Hz 1 ms gives 44 frames, but ten such steps give 441, not 440.
  uint64_t total = (nowUs_ - audioStartUs_) * static_cast<uint64_t>(audioRate_) / 1000000;
  while (audioFramesDone_ < total) {
    int n = static_cast<int>(std::min<uint64_t>(total - audioFramesDone_, kChunkFrames));
    scratch_.assign(static_cast<size_t>(n) * 2, 0);
    {
      // The mutex is recursive, so a thread that holds LockAudio can still advance the clock.
      std::lock_guard<std::recursive_mutex> lock(audioMutex_);
      audioFn_(audioUser_, scratch_.data(), n);
    }
    if (captureAudio_) captured_.insert(captured_.end(), scratch_.begin(), scratch_.end());
    audioFramesDone_ += static_cast<uint64_t>(n);
  }
}

uint32_t HeadlessDevice::TimeMs() {
  return timeStart_ + NowMs();
}
uint32_t HeadlessDevice::TickCountMs() {
  return tickStart_ + NowMs();
}
void HeadlessDevice::Sleep(uint32_t ms) {
  Advance(ms);
}

bool HeadlessDevice::PollEvent(DeviceEvent* ev) {
  AdvanceTo(nowUs_);  // anything due now
  if (ready_.empty()) return false;
  *ev = ready_.front();
  ready_.erase(ready_.begin());
  return true;
}

void HeadlessDevice::Idle() {
  ++idles_;
  // Without a deadline to follow, each idle moves the clock 1 ms, so a polling loop makes
  // progress.
  if (!followDeadlines_ || !hasDeadline_) {
    AdvanceTo(nowUs_ + 1000);
    return;
  }
  // The device's own clock, not TimeMs(): a playback's answers to the game are not drawn here.
  int32_t left =
      std::min(static_cast<int32_t>(deadlineMs_ - (timeStart_ + NowMs())), kMaxIdleWaitMs);
  // The unsigned difference read as signed survives the clock's wrap: clock 0xFFFFFFFE and
  // deadline 3 leave 5 ms. At zero or less the deadline is reached and the clock stays put.
  if (left <= 0) return;
  // Counted from the start of the current millisecond: at 5300 us with 2 ms left the wait ends at
  // 7000 us, not 7300.
  uint64_t due = (nowUs_ / 1000 + static_cast<uint64_t>(left)) * 1000;
  // Input wakes the wait, as it does the SDL device's.
  for (const Scheduled& s : schedule_) {
    // Entries with a callback are not input; they run on the way without ending the wait.
    if (!s.fn) {
      due = std::min(due, std::max(s.atUs, nowUs_));
      break;
    }
  }
  AdvanceTo(due);
}

void HeadlessDevice::SetIdleDeadline(bool has, uint32_t dueMs) {
  hasDeadline_ = has;
  deadlineMs_ = dueMs;
}

void HeadlessDevice::WaitEvent() {
  AdvanceTo(nowUs_);
  while (ready_.empty()) {
    uint64_t target = UINT64_MAX;
    for (const Scheduled& s : schedule_) {
      if (!s.fn) {
        target = s.atUs;
        break;
      }
    }
    if (hasStop_ && !quitSent_) target = std::min(target, stopUs_);
    if (target == UINT64_MAX) {
      // Nothing will ever come: end the run rather than hang.
      AdvanceTo(schedule_.empty() ? nowUs_ : schedule_.back().atUs);
      // The callbacks just run may have brought input, and then the run goes on.
      if (!ready_.empty()) break;
      quitSent_ = true;
      stopped_ = true;
      ready_.push_back(DeviceEvent{DeviceEvent::kQuit, 0});
      break;
    }
    AdvanceTo(std::max(target, nowUs_));
  }
}

void HeadlessDevice::ScreenSize(int* width, int* height) {
  // A screen just the size of the page.
  *width = 640;
  *height = 480;
}

void HeadlessDevice::Present(const uint8_t* page, int pitch, const PALETTEENTRY* palette,
                             bool waitRefresh) {
  if (waitRefresh) {
    // The next 1/60 s boundary strictly after now.
    uint64_t k = nowUs_ * 60 / 1000000 + 1;
    // Rounded up, or the clock would stick: from 0 the boundary is 16667 us, and the next k is 2.
    // At 16666 us k would come out as 1 again.
    AdvanceTo((k * 1000000 + 59) / 60);
    ++refreshWaits_;
  }
  // Palette and page are read after the wait, so changes made by callbacks on the way are in the
  // picture.
  std::memcpy(palette_.data(), palette, sizeof(PALETTEENTRY) * 256);
  ++presents_;
  // Only the pointer is kept here, which saves the copy for pages nobody looks at; LatestPage or
  // PageFreed makes it later.
  if (copyWhenAsked_ && !onPresent_) {
    pendingPage_ = page;
    pendingPitch_ = pitch;
    return;
  }
  // Drops an older page still pending, which LatestPage would otherwise copy over this one.
  pendingPage_ = nullptr;
  CopyPage(page, pitch);
  if (onPresent_) onPresent_(page_.data(), palette_.data());
}

void HeadlessDevice::CopyPage(const uint8_t* page, int pitch) const {
  for (int y = 0; y < kPageH; ++y) {
    std::memcpy(&page_[static_cast<size_t>(y) * kPageW], page + static_cast<ptrdiff_t>(y) * pitch,
                kPageW);
  }
}

const std::vector<uint8_t>& HeadlessDevice::LatestPage() const {
  // The presented page stays as it was until the next present or until its memory goes.
  if (pendingPage_ != nullptr) {
    CopyPage(pendingPage_, pendingPitch_);
    pendingPage_ = nullptr;
  }
  return page_;
}

void HeadlessDevice::PageFreed(const uint8_t* memory) {
  // Last chance to copy the pending page while its memory is still valid.
  if (pendingPage_ != nullptr && pendingPage_ == memory) LatestPage();
}

bool HeadlessDevice::OpenAudio(int wantedRate, AudioRenderFn fn, void* user, int* actualRate) {
  if (!audioAvailable_ || fn == nullptr) return false;
  std::lock_guard<std::recursive_mutex> lock(audioMutex_);
  // A rate already set wins over the wanted one and is kept for later openings.
  if (audioRate_ <= 0) audioRate_ = wantedRate > 0 ? wantedRate : 44100;
  audioFn_ = fn;
  audioUser_ = user;
  audioStartUs_ = nowUs_;
  audioFramesDone_ = 0;
  if (actualRate != nullptr) *actualRate = audioRate_;
  return true;
}

void HeadlessDevice::CloseAudio() {
  std::lock_guard<std::recursive_mutex> lock(audioMutex_);
  audioFn_ = nullptr;
  audioUser_ = nullptr;
}

void HeadlessDevice::LockAudio() {
  audioMutex_.lock();
}
void HeadlessDevice::UnlockAudio() {
  audioMutex_.unlock();
}

bool HeadlessDevice::WriteWav(const char* path) const {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  const uint32_t rate = static_cast<uint32_t>(audioRate_ > 0 ? audioRate_ : 44100);
  const uint32_t bytes = static_cast<uint32_t>(captured_.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // The size after this field: 4 bytes for WAVE, 24 for the format chunk and 8 for the data
  // chunk's header, then the samples.
  Put32(f, 36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  Put32(f, 16);
  Put16(f, 1);  // PCM
  Put16(f, 2);
  Put32(f, rate);
  // Bytes per second at 4 bytes a stereo frame: 176400 at 44100 Hz.
  Put32(f, rate * 4);
  Put16(f, 4);
  Put16(f, 16);
  std::fwrite("data", 1, 4, f);
  Put32(f, bytes);
  for (int16_t s : captured_) Put16(f, static_cast<uint16_t>(s));
  // Buffered bytes may reach the disk only now, so closing can still fail.
  return std::fclose(f) == 0;
}

int HeadlessDevice::MessageBox(HWND owner, const char* text, const char* caption,
                               uint32_t /*type*/) {
  // Recorded and answered with OK at once; no simulated time passes.
  boxes_.push_back(Box{text, caption, owner, NowMs()});
  if (platform::DebugToStderr()) std::fprintf(stderr, "[box] %s: %s\n", caption, text);
  return IDOK;
}

void HeadlessDevice::DebugOutput(const char* text) {
  debug_.emplace_back(text);
}

uint32_t HeadlessDevice::Joystick(uint32_t id, JOYINFOEX* info) {
  if (id != JOYSTICKID1 || !joyPresent_) return JOYERR_UNPLUGGED;
  info->dwXpos = joyX_;
  info->dwYpos = joyY_;
  info->dwButtons = joyButtons_;
  return JOYERR_NOERROR;
}

bool HeadlessDevice::TakeBlitterBusy() {
  if (blitterBusy_ <= 0) return false;
  --blitterBusy_;
  return true;
}

bool HeadlessDevice::TakeRestoreFailure() {
  if (restoreFailures_ <= 0) return false;
  --restoreFailures_;
  return true;
}

bool HeadlessDevice::TakeReadFailure(const char* fileName) {
  // Counted failures come first and hit whichever file is read next, even one without a name.
  // Files named in failingFiles_ fail every time, whatever the case of their letters.
  if (readFailures_ > 0) {
    --readFailures_;
    return true;
  }
  if (fileName == nullptr) return false;
  const char* base = BaseName(fileName);
  for (const std::string& f : failingFiles_) {
    if (strcasecmp(f.c_str(), base) == 0) return true;
  }
  return false;
}
