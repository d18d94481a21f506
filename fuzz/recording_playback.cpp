// The playback of a recording: whatever a recording that reads holds, the game played from it
// on the headless device ends (by itself, at its cut or at the stop time) without a fault. Each
// playback runs in a child process of its own, since the game keeps its state in globals that
// one run leaves behind for the next; what breaks there breaks the parent's run.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "embedded_resources.h"
#include "frontend/modes.h"
#include "fuzz_support.h"
#include "platform/platform.h"
#include "platform/user_files.h"
#include "record/format.h"
#include "record/player.h"
#include "record/user_files.h"
#include "shell/main_loop.h"

namespace {

// Playbacks that would only take long: their cost grows with what they declare, not with
// anything the reader or the player could do about it.
constexpr size_t kMaxFrames = 3000;
constexpr uint32_t kMaxPlayMs = 120000;
constexpr uint64_t kMaxIdles = 200000;
// Past the recording's last frame, the run is stopped after this long.
constexpr uint32_t kRunOnMs = 2000;

class Host : public rec::PlaybackHost {
 public:
  explicit Host(HeadlessDevice& device) : dev_(device) {}
  void ShowTime(uint32_t ms, bool) override {
    if (ms > dev_.NowMs()) dev_.Advance(ms - dev_.NowMs());
  }
  bool Outside(DeviceEvent* ev) override { return dev_.PollEvent(ev); }
  void WaitOutside() override { dev_.WaitEvent(); }

 private:
  HeadlessDevice& dev_;
};

rec::Player* gPlayer = nullptr;
uint32_t gFrames = 0;

void OnFrame() {
  gPlayer->FrameEnded(++gFrames);
}

[[noreturn]] void Play(const rec::Recording& r) {
  if (chdir(FUZZ_GAME_DIR) != 0) _exit(0);
  HeadlessDevice& device = fuzz::Device();
  device.SetStopTime((r.FrameStart.empty() ? 0 : r.FrameStart.back()) + kRunOnMs);
  device.SetAudioRate(22050);
  Host host(device);
  rec::Player player(r, device, host);
  gPlayer = &player;
  rec::PlaybackFiles files(r);
  SetUserFileIo(&files);
  SetDevice(&player);
  RegisterEmbeddedResources();
  FrameTrace = OnFrame;
  char noCommandLine[] = "";
  WinMain(GetModuleHandleA(nullptr), nullptr, noCommandLine, SW_SHOWNORMAL);
  _exit(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  rec::Recording r;
  std::string error;
  if (!rec::ParseRecording(in, r, error, true)) return 0;
  uint64_t idles = 0;
  for (uint32_t i : r.FrameIdle) idles += i;
  for (const rec::Message& m : r.Messages) idles += m.Idle;
  if (r.FrameStart.size() > kMaxFrames || idles > kMaxIdles ||
      (!r.FrameStart.empty() && r.FrameStart.back() > kMaxPlayMs)) {
    return 0;
  }
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return 0;
  if (pid == 0) Play(r);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fuzz::Broken("a playback broke");
  return 0;
}
