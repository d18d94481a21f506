// vortane-replay: runs the real program on the headless device from a script of timed input and
// writes screenshots, JSON dumps of the game's state and the mixed audio. The program's clock
// runs as the device defines it; the run itself never waits.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "embedded_resources.h"
#include "frontend/modes.h"
#include "options.h"
#include "platform/device/headless.h"
#include "platform/window.h"
#include "png_writer.h"
#include "script.h"
#include "shell/main_loop.h"
#include "sound/effects.h"
#include "state_dump.h"

namespace fs = std::filesystem;

namespace {

// Without --until the run stops this long after the last scripted event, so that a program
// that never ends by itself cannot spin for ever.
constexpr uint32_t kDefaultRunOnMs = 10000;
// The headless mixer's rate: the rate of every sound and of the music ring, so the music passes
// through sample for sample.
constexpr int kAudioRate = 22050;

HeadlessDevice* gDevice = nullptr;
int64_t gFrames = 0;
uint32_t gShotsEvery = 0;
std::string gShotsDir;
std::vector<replay::SoundRecord> gSounds;
int gFailures = 0;  // outputs that could not be written

void Fail(const std::string& what) {
  std::fprintf(stderr, "vortane-replay: %s\n", what.c_str());
  ++gFailures;
}

// Outputs may name folders that do not exist yet.
void MakeParent(const std::string& path) {
  std::error_code ec;
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
}

// The visible page as the device last presented it, or a black page before the first.
void WriteShot(const std::string& path) {
  MakeParent(path);
  replay::Rgb palette[256];
  const auto& pal = gDevice->LatestPalette();
  for (int i = 0; i < 256; ++i) palette[i] = {pal[i].peRed, pal[i].peGreen, pal[i].peBlue};
  std::vector<uint8_t> page = gDevice->LatestPage();
  page.resize(640 * 480, 0);
  std::string error;
  if (!replay::WriteIndexedPng(path, page.data(), 640, 480, 640, palette, error)) Fail(error);
}

replay::RunRecord Record(bool ended, int32_t exitCode) {
  replay::RunRecord r;
  r.Time = gDevice->NowMs();
  r.Frames = gFrames;
  r.Ended = ended;
  r.ExitCode = exitCode;
  r.StoppedByTime = gDevice->StoppedByTime();
  for (const auto& b : gDevice->MessageBoxes())
    r.MessageBoxes.push_back({b.text, b.caption, b.atMs});
  r.DebugOutput = gDevice->DebugLines();
  r.Sounds = gSounds;
  r.HavePalette = true;
  const auto& pal = gDevice->LatestPalette();
  for (int i = 0; i < 256; ++i) r.Palette[i] = {pal[i].peRed, pal[i].peGreen, pal[i].peBlue};
  return r;
}

void WriteState(const std::string& path, bool ended, int32_t exitCode, uint32_t tickStart) {
  replay::RunRecord run = Record(ended, exitCode);
  run.TickStart = tickStart;
  nlohmann::ordered_json j = replay::DumpState(run);
  MakeParent(path);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << j.dump(1) << '\n';
  out.close();
  if (!out) Fail(path + ": cannot write");
}

// Milliseconds since the machine started, as the real GetTickCount would give.
uint32_t MachineTicks() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                               static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  return fs::absolute(fs::path(path)).lexically_normal().string();
}

}  // namespace

namespace {

// Frames are counted, and screenshots taken every N frames, as each frame ends.
void OnFrame() {
  ++gFrames;
  if (gShotsEvery && gFrames % gShotsEvery == 0) {
    char name[64];
    std::snprintf(name, sizeof name, "frame-%07lld.png", static_cast<long long>(gFrames));
    WriteShot((fs::path(gShotsDir) / name).string());
  }
}

// Every sound request is recorded, whether or not it sounds.
void OnSound(int32_t id, int32_t mode) {
  if (gDevice) gSounds.push_back({id, mode, gDevice->NowMs(), gFrames});
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  replay::Options opt;
  std::string error;
  if (!replay::ParseOptions(args, VORTANE_GAME_DIR, opt, error)) {
    std::fprintf(stderr, "vortane-replay: %s\n%s", error.c_str(), replay::Usage());
    return 2;
  }
  if (opt.Help) {
    std::fputs(replay::Usage(), stdout);
    return 0;
  }

  std::vector<replay::Event> events;
  if (!opt.Script.empty()) {
    std::ifstream in(opt.Script);
    if (!in) {
      std::fprintf(stderr, "vortane-replay: cannot read %s\n", opt.Script.c_str());
      return 2;
    }
    if (!replay::ParseScript(in, events, error)) {
      std::fprintf(stderr, "vortane-replay: %s: %s\n", opt.Script.c_str(), error.c_str());
      return 2;
    }
  }

  // Every output path is taken from where the tool was started; the program runs in --data.
  for (replay::Event& e : events) e.File = Absolute(e.File);
  opt.Audio = Absolute(opt.Audio);
  gShotsEvery = opt.ShotsEvery;
  gShotsDir = Absolute(opt.ShotsDir);
  if (gShotsEvery) {
    std::error_code ec;
    fs::create_directories(gShotsDir, ec);
    if (ec) {
      std::fprintf(stderr, "vortane-replay: %s: %s\n", gShotsDir.c_str(), ec.message().c_str());
      return 2;
    }
  }
  if (chdir(opt.Data.c_str()) != 0) {
    std::fprintf(stderr, "vortane-replay: %s: %s\n", opt.Data.c_str(), std::strerror(errno));
    return 2;
  }

  const uint32_t tickStart = opt.Ticks ? *opt.Ticks : MachineTicks();
  HeadlessDevice device;
  gDevice = &device;
  device.SetStartTimes(0, tickStart);
  device.SetAudioRate(kAudioRate);
  device.CaptureAudio(!opt.Audio.empty());

  uint32_t lastEvent = 0;
  for (const replay::Event& e : events) lastEvent = std::max(lastEvent, e.Time);
  uint32_t stop =
      opt.Until
          ? *opt.Until
          : (lastEvent > UINT32_MAX - kDefaultRunOnMs ? UINT32_MAX : lastEvent + kDefaultRunOnMs);
  device.SetStopTime(stop);

  // Shots and dumps whose time never comes are taken once the program has ended.
  std::vector<const replay::Event*> pending;
  for (const replay::Event& e : events) {
    switch (e.What) {
      case replay::Action::KeyDown:
        device.KeyDown(e.Time, e.Value);
        break;
      case replay::Action::KeyUp:
        device.KeyUp(e.Time, e.Value);
        break;
      case replay::Action::KeyPress:
        break;  // the parser splits a press into down and up
      case replay::Action::Char:
        device.Char(e.Time, e.Value);
        break;
      case replay::Action::Focus:
        device.Focus(e.Time, e.Value != 0);
        break;
      case replay::Action::Quit:
        device.Close(e.Time);
        break;
      case replay::Action::LoseSurfaces:
        device.LoseSurfaces(e.Time);
        break;
      case replay::Action::Shot:
      case replay::Action::State:
        pending.push_back(&e);
        break;
    }
  }
  std::vector<bool> taken(pending.size(), false);
  for (size_t i = 0; i < pending.size(); ++i) {
    const replay::Event* e = pending[i];
    device.At(e->Time, [e, i, &taken, tickStart] {
      taken[i] = true;
      if (e->What == replay::Action::Shot) {
        WriteShot(e->File);
      } else {
        WriteState(e->File, false, 0, tickStart);
      }
    });
  }

  SetDevice(&device);
  RegisterEmbeddedResources();
  FrameTrace = OnFrame;
  SoundTrace = OnSound;
  char noCommandLine[] = "";
  int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, noCommandLine, SW_SHOWNORMAL);

  for (size_t i = 0; i < pending.size(); ++i) {
    if (taken[i]) continue;
    if (pending[i]->What == replay::Action::Shot) {
      WriteShot(pending[i]->File);
    } else {
      WriteState(pending[i]->File, true, exitCode, tickStart);
    }
  }
  if (!opt.Audio.empty()) MakeParent(opt.Audio);
  if (!opt.Audio.empty() && !device.WriteWav(opt.Audio.c_str())) Fail(opt.Audio + ": cannot write");
  std::fprintf(stderr, "vortane-replay: %s at %u ms after %lld frames (exit code %d)\n",
               device.StoppedByTime() ? "stopped" : "program ended", device.NowMs(),
               static_cast<long long>(gFrames), exitCode);
  gDevice = nullptr;
  return gFailures ? 1 : 0;
}
