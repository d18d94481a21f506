/*
 * Stands in for the game's device and turns a run into records that can be replayed. Device calls
 * pass through to the inner device, while the frame, sound and file hooks add what happens between
 * them. The hooks are plain functions without an object, so they reach the recorder through one
 * file-wide pointer that Begin sets and the destructor clears. Two flags and an idle count follow
 * the main loop's position and decide how clock reads and messages are stamped.
 */
#include "record/recorder.h"

#include <vector>

#include "frontend/modes.h"
#include "platform/files.h"
#include "platform/locations.h"
#include "platform/user_files.h"
#include "record/digest.h"
#include "shell/main_loop.h"
#include "sound/effects.h"

namespace rec {
namespace {

Recorder* active = nullptr;

}  // namespace

constexpr uint32_t kFlushEveryMs = 1000;

// files_ wraps whatever file access is current here, so construction must come before Begin
// installs files_ itself; otherwise it would forward to itself.
Recorder::Recorder(Device& inner, std::FILE* recording, std::FILE* trace, std::string program)
    : inner_(inner),
      writer_(recording),
      files_(CurrentUserFileIo(), writer_),
      program_(std::move(program)),
      traceFile_(trace),
      trace_(trace),
      origin_(inner.TimeMs()) {}

Recorder::~Recorder() {
  if (active == this) {
    FrameTrace = nullptr;
    SoundTrace = nullptr;
    FileOpened = nullptr;
    active = nullptr;
  }
  // files_ dies with this object, so the game must not keep pointing at it. An access someone else
  // has installed since is left in place.
  if (&CurrentUserFileIo() == &files_) SetUserFileIo(nullptr);
}

void Recorder::Begin() {
  writer_.Begin(program_, inner_.HasFocus(), std::nullopt);
  SetUserFileIo(&files_);
  active = this;
  FrameTrace = &Recorder::OnFrame;
  SoundTrace = &Recorder::OnSound;
  FileOpened = &Recorder::OnFileOpened;
}

void Recorder::End(int exitCode) {
  writer_.End(exitCode);
  if (traceFile_ != nullptr && std::fflush(traceFile_) != 0) flushFailed_ = true;
}

bool Recorder::Failed() const {
  return writer_.Failed() || trace_.Failed() || flushFailed_;
}

uint32_t Recorder::TimeMs() {
  uint32_t now = inner_.TimeMs();
  // Before the first poll a read belongs to the loop's start, and between a frame's end and the
  // next poll or idle pass to the time after that frame. Other reads are not written; FrameEnded
  // records the frame's start.
  if (!polled_) {
    writer_.StartClock(now - origin_);
  } else if (afterFrame_) {
    writer_.AfterFrame(now - origin_);
  }
  return now;
}

uint32_t Recorder::TickCountMs() {
  uint32_t ticks = inner_.TickCountMs();
  writer_.Tick(ticks);
  return ticks;
}

bool Recorder::PollEvent(DeviceEvent* ev) {
  polled_ = true;
  afterFrame_ = false;
  if (!inner_.PollEvent(ev)) return false;
  Message m;
  m.Frame = writer_.frames();
  m.Idle = idles_;
  m.Value = ev->value;
  switch (ev->type) {
    case DeviceEvent::kKeyDown:
      m.Kind = MessageKind::KeyDown;
      break;
    case DeviceEvent::kKeyUp:
      m.Kind = MessageKind::KeyUp;
      break;
    case DeviceEvent::kChar:
      m.Kind = MessageKind::Char;
      break;
    case DeviceEvent::kFocus:
      m.Kind = MessageKind::Focus;
      break;
    case DeviceEvent::kClose:
      m.Kind = MessageKind::Close;
      break;
    case DeviceEvent::kQuit:
      m.Kind = MessageKind::Quit;
      break;
    case DeviceEvent::kNone:
      return true;
  }
  writer_.Take(m);
  return true;
}

bool Recorder::OpenAudio(int wantedRate, AudioRenderFn fn, void* user, int* actualRate) {
  bool opened = inner_.OpenAudio(wantedRate, fn, user, actualRate);
  writer_.Sound(opened);
  return opened;
}

void Recorder::Digest(const char* name, const char* path) {
  if (!digested_.insert(name).second) return;
  std::string why;
  std::string sum = FileSha256(path, &why);
  // A name the recording cannot hold, or a file gone since it was opened, goes unchecked.
  bool plain = !sum.empty();
  // Bytes outside printable ASCII, spaces and slashes rule a name out.
  for (const char* c = name; *c != '\0' && plain; ++c) plain = *c > ' ' && *c < 127 && *c != '/';
  if (plain) writer_.Data({name, sum});
}

void Recorder::OnFileOpened(const char* name, const char* path) {
  if (active != nullptr) active->Digest(name, path);
}

void Recorder::FlushWhenDue() {
  std::optional<uint32_t> since = writer_.HeldSince();
  // Reads the inner clock directly so that this check leaves no record. With origin 5000 and a
  // line held since 200, the flush comes at clock 6200: 6200 - 5000 - 200 = 1000.
  if (since && inner_.TimeMs() - origin_ - *since >= kFlushEveryMs) writer_.Flush();
}

void Recorder::Idle() {
  afterFrame_ = false;
  ++idles_;
  FlushWhenDue();
  inner_.Idle();
}

void Recorder::WaitEvent() {
  afterFrame_ = false;
  writer_.Flush();  // the wait may be long, or the last
  inner_.WaitEvent();
}

void Recorder::FrameEnded() {
  uint32_t start = LastFrameTime - origin_;
  writer_.Frame(start, idles_);
  // Cleared only after Frame has taken the count, because messages are stamped with the passes
  // since the last frame.
  idles_ = 0;
  afterFrame_ = true;
  if (writer_.frames() % kCheckEvery == 0) writer_.Check(StateChecksum());
  // Menus, a game's end, the name entry: each change of mode is a point to be kept.
  if (GameMode != lastMode_) {
    writer_.Flush();
    lastMode_ = GameMode;
  }
  if (traceFile_ != nullptr) trace_.Frame(writer_.frames(), start);
}

void Recorder::OnFrame() {
  if (active != nullptr) active->FrameEnded();
}

void Recorder::OnSound(int32_t id, int32_t mode) {
  if (active != nullptr) active->trace_.Sound(id, mode);
}

}  // namespace rec
