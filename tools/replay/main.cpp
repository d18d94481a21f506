// vortane-replay: runs the real program on the headless device from a script of timed input, or
// plays back a recording of a game, and writes screenshots, JSON dumps of the game's state, a
// per-frame trace and the mixed audio. The program's clock runs as the device defines it; the
// run itself never waits.
#include <unistd.h>

#include <cerrno>
#include <chrono>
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
#include "platform/locations.h"
#include "platform/window.h"
#include "playback.h"
#include "png_writer.h"
#include "record/check.h"
#include "record/format.h"
#include "record/player.h"
#include "record/trace.h"
#include "record/user_files.h"
#include "script.h"
#include "shell/main_loop.h"
#include "shell/wndproc.h"
#include "sound/effects.h"
#include "state_dump.h"
#include "video.h"

namespace fs = std::filesystem;

namespace {

// Without --until the run stops this long after the last scripted event, so that a program
// that never ends by itself cannot spin for ever.
constexpr uint32_t kDefaultRunOnMs = 10000;
// The headless mixer's rate: the rate of every sound and of the music ring, so the music passes
// through sample for sample.
constexpr int kAudioRate = 22050;

HeadlessDevice* gDevice = nullptr;
rec::Player* gPlayback = nullptr;
rec::TraceWriter* gTrace = nullptr;
uint32_t gTickStart = 0;
int64_t gFrames = 0;
// Lines placed by frame, each list in frame order.
std::vector<const replay::Event*> gFrameInputs;
std::vector<const replay::Event*> gFrameProbes;
size_t gNextInput = 0;
size_t gNextProbe = 0;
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

void WriteState(const std::string& path, bool ended, int32_t exitCode) {
  replay::RunRecord run = Record(ended, exitCode);
  run.TickStart = gTickStart;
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

// Input from the script, delivered at atMs (or as soon as the device next looks for it).
void Schedule(const replay::Event& e, uint32_t atMs) {
  switch (e.What) {
    case replay::Action::KeyDown:
      gDevice->KeyDown(atMs, e.Value);
      break;
    case replay::Action::KeyUp:
      gDevice->KeyUp(atMs, e.Value);
      break;
    case replay::Action::KeyPress:
      break;  // the parser splits a press into down and up
    case replay::Action::Char:
      gDevice->Char(atMs, e.Value);
      break;
    case replay::Action::Focus:
      gDevice->Focus(atMs, e.Value != 0);
      break;
    case replay::Action::Quit:
      gDevice->Close(atMs);
      break;
    case replay::Action::LoseSurfaces:
      gDevice->LoseSurfaces(atMs);
      break;
    case replay::Action::Shot:
    case replay::Action::State:
      break;
  }
}

void TakeProbe(const replay::Event& e, bool ended, int32_t exitCode) {
  if (e.What == replay::Action::Shot) {
    WriteShot(e.File);
  } else {
    WriteState(e.File, ended, exitCode);
  }
}

// The input lines of frame `frame` go in now: the loop takes every waiting message before it
// runs another frame.
void DeliverInputsFor(int64_t frame) {
  while (gNextInput < gFrameInputs.size() && gFrameInputs[gNextInput]->Frame <= frame) {
    Schedule(*gFrameInputs[gNextInput++], gDevice->NowMs());
  }
}

// After each frame: the trace line, the frame's state and shot lines, the periodic picture,
// then the input lines of the next frame.
void OnFrame() {
  ++gFrames;
  if (gPlayback) gPlayback->FrameEnded(static_cast<uint32_t>(gFrames));
  if (gTrace) gTrace->Frame(gFrames, LastFrameTime);
  while (gNextProbe < gFrameProbes.size() && gFrameProbes[gNextProbe]->Frame <= gFrames) {
    TakeProbe(*gFrameProbes[gNextProbe++], false, 0);
  }
  if (gShotsEvery && gFrames % gShotsEvery == 0) {
    char name[64];
    std::snprintf(name, sizeof name, "frame-%07lld.png", static_cast<long long>(gFrames));
    WriteShot((fs::path(gShotsDir) / name).string());
  }
  DeliverInputsFor(gFrames + 1);
}

// Every sound request is recorded, whether or not it sounds.
void OnSound(int32_t id, int32_t mode) {
  if (gDevice) gSounds.push_back({id, mode, gDevice->NowMs(), gFrames});
  if (gTrace) gTrace->Sound(id, mode);
}

// A folder of its own for a playback: links to the data files and the high-score file the
// recorded game found, so that the data folder's own table is never touched.
bool MakePlayFolder(const std::string& data, const rec::Recording& r, fs::path& folder,
                    std::string& error) {
  std::string pattern = (fs::temp_directory_path() / "vortane-play-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error = pattern + ": " + std::strerror(errno);
    return false;
  }
  folder = pattern;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(data, ec)) {
    std::string name = entry.path().filename().string();
    if (name == "high.scr" || name.ends_with(".tmp")) continue;
    fs::create_symlink(fs::absolute(entry.path()), folder / name, ec);
    if (ec) break;
  }
  if (ec) {
    error = data + ": " + ec.message();
    return false;
  }
  if (r.Scores) {
    std::ofstream out(folder / "high.scr", std::ios::binary);
    out.write(reinterpret_cast<const char*>(r.Scores->data()),
              static_cast<std::streamsize>(r.Scores->size()));
    if (!out) {
      error = (folder / "high.scr").string() + ": cannot write";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  replay::Options opt;
  std::string error;
  // Installed: the installed data files; in the build: the build's.
  std::string defaultData = InstalledDataDir(
      ExecutableDir(), {VORTANE_INSTALL_PREFIX, VORTANE_INSTALL_BINDIR, VORTANE_INSTALL_DATADIR});
  if (defaultData.empty() || !fs::exists(fs::path(defaultData) / "data1.ruk")) {
    defaultData = VORTANE_GAME_DIR;
  }
  if (!replay::ParseOptions(args, defaultData, opt, error)) {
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

  rec::Recording recording;
  const bool playing = !opt.Play.empty();
  if (playing) {
    if (!rec::ReadRecordingFile(opt.Play, recording, error, opt.Partial)) {
      std::fprintf(stderr, "vortane-replay: %s\n", error.c_str());
      return 2;
    }
    for (const replay::Event& e : events) {
      if (e.What != replay::Action::Shot && e.What != replay::Action::State) {
        std::fprintf(stderr,
                     "vortane-replay: %s: line %d: a recording brings its own input; with --play "
                     "a script holds only shot and state lines\n",
                     opt.Script.c_str(), e.Line);
        return 2;
      }
    }
  }

  // Every output path is taken from where the tool was started; the program runs in --data.
  for (replay::Event& e : events) e.File = Absolute(e.File);
  opt.Audio = Absolute(opt.Audio);
  opt.Trace = Absolute(opt.Trace);
  opt.Video = Absolute(opt.Video);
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
  std::FILE* traceFile = nullptr;
  if (!opt.Trace.empty()) {
    MakeParent(opt.Trace);
    traceFile = std::fopen(opt.Trace.c_str(), "wb");
    if (traceFile == nullptr) {
      std::fprintf(stderr, "vortane-replay: %s: %s\n", opt.Trace.c_str(), std::strerror(errno));
      return 2;
    }
  }
  fs::path playFolder;
  std::string runIn = opt.Data;
  if (playing) {
    if (!MakePlayFolder(opt.Data, recording, playFolder, error)) {
      std::fprintf(stderr, "vortane-replay: %s\n", error.c_str());
      if (!playFolder.empty()) fs::remove_all(playFolder);
      return 2;
    }
    runIn = playFolder.string();
  }
  if (chdir(runIn.c_str()) != 0) {
    std::fprintf(stderr, "vortane-replay: %s: %s\n", opt.Data.c_str(), std::strerror(errno));
    if (!playFolder.empty()) fs::remove_all(playFolder);
    return 2;
  }
  if (playing) {
    // A data file the game cannot find is named.
    FileLocations at;
    at.dataDirs = {"."};
    at.report = true;
    SetFileLocations(at);
    if (std::string note = rec::UncheckedNote(recording); !note.empty()) {
      std::fprintf(stderr, "vortane-replay: %s: %s\n", opt.Play.c_str(), note.c_str());
    }
    std::vector<std::string> differ =
        rec::MadeByDifferences(recording, std::string("vortane ") + VORTANE_VERSION, !opt.NoSound);
    for (const std::string& line : differ) {
      std::fprintf(stderr, "vortane-replay: %s: %s\n", opt.Play.c_str(), line.c_str());
    }
    if (!differ.empty() && !opt.Force) {
      std::fprintf(stderr,
                   "vortane-replay: %s was not made by this build and data (--force plays it)\n",
                   opt.Play.c_str());
      fs::remove_all(playFolder);
      return 2;
    }
    if (!differ.empty())
      std::fprintf(stderr, "vortane-replay: playing it all the same (--force)\n");
  }

  HeadlessDevice device;
  gDevice = &device;
  std::optional<replay::HeadlessHost> host;
  std::optional<rec::Player> player;
  // The game's own files as the recorded game found them (the first format: the play folder's).
  std::optional<rec::PlaybackFiles> files;
  if (playing) {
    host.emplace(device);
    player.emplace(recording, device, *host);
    if (recording.Version >= 2) {
      files.emplace(recording);
      SetUserFileIo(&*files);
    }
    gPlayback = &*player;
    gTickStart = recording.Ticks.empty() ? 0 : recording.Ticks.front();
  } else {
    gTickStart = opt.Ticks ? *opt.Ticks : MachineTicks();
  }
  device.SetStartTimes(0, gTickStart);
  device.SetAudioRate(kAudioRate);
  device.SetAudioAvailable(!opt.NoSound);
  device.CaptureAudio(!opt.Audio.empty() || !opt.Video.empty());
  // Pages are looked at only for shots: most frames need no copy of theirs.
  device.CopyPagesWhenAsked(true);
  rec::TraceWriter trace(traceFile);
  if (traceFile != nullptr) gTrace = &trace;

  // Without --until: 10 s after the last timed line, after 40 ms a frame up to the last frame
  // line, or after the recording's last frame.
  uint64_t lastEvent = 0;
  for (const replay::Event& e : events) {
    lastEvent = std::max<uint64_t>(lastEvent, e.ByFrame ? uint64_t{e.Frame} * 40 : e.Time);
  }
  if (playing && !recording.FrameStart.empty()) {
    lastEvent = std::max<uint64_t>(lastEvent, recording.FrameStart.back());
  }
  uint32_t stop =
      opt.Until
          ? *opt.Until
          : static_cast<uint32_t>(std::min<uint64_t>(lastEvent + kDefaultRunOnMs, UINT32_MAX));
  device.SetStopTime(stop);

  // Shots and dumps whose time or frame never comes are taken once the program has ended.
  std::vector<const replay::Event*> pending;
  for (const replay::Event& e : events) {
    bool probe = e.What == replay::Action::Shot || e.What == replay::Action::State;
    if (e.ByFrame) {
      (probe ? gFrameProbes : gFrameInputs).push_back(&e);
    } else if (probe) {
      pending.push_back(&e);
    } else {
      Schedule(e, e.Time);
    }
  }
  std::vector<bool> taken(pending.size(), false);
  for (size_t i = 0; i < pending.size(); ++i) {
    const replay::Event* e = pending[i];
    device.At(e->Time, [e, i, &taken] {
      taken[i] = true;
      TakeProbe(*e, false, 0);
    });
  }
  DeliverInputsFor(1);

  // The video: the page as shown at each of its frame times on the program clock, the sound
  // mixed up to then.
  std::optional<replay::VideoWriter> video;
  std::string videoError;
  size_t audioSent = 0;
  const auto wallStart = std::chrono::steady_clock::now();
  auto lastReport = wallStart;
  const uint32_t playLength =
      playing && !recording.FrameStart.empty() ? recording.FrameStart.back() : 0;
  auto sendAudio = [&] {
    const std::vector<int16_t>& pcm = device.CapturedAudio();
    size_t whole = pcm.size() & ~size_t{1};
    if (videoError.empty() && whole > audioSent &&
        !video->AddAudio(pcm.data() + audioSent, (whole - audioSent) / 2, videoError)) {
      return;
    }
    audioSent = whole;
  };
  std::function<void()> videoFrame = [&] {
    if (!videoError.empty()) return;
    sendAudio();
    replay::Rgb palette[256];
    const auto& pal = device.LatestPalette();
    for (int i = 0; i < 256; ++i) palette[i] = {pal[i].peRed, pal[i].peGreen, pal[i].peBlue};
    std::vector<uint8_t> page = device.LatestPage();
    page.resize(640 * 480, 0);
    if (!video->AddFrame(page.data(), palette, videoError)) return;
    int64_t next = video->Frames();
    device.At(static_cast<uint32_t>(next * 1000 / replay::VideoWriter::kFrameRate), videoFrame);
    auto now = std::chrono::steady_clock::now();
    if (now - lastReport >= std::chrono::seconds(5)) {
      lastReport = now;
      double wall = std::chrono::duration<double>(now - wallStart).count();
      std::fprintf(stderr, "vortane-replay: video: %.0f s of play", device.NowMs() / 1000.0);
      if (playLength > 0) {
        std::fprintf(stderr, " of %.0f (%.0f %%)", playLength / 1000.0,
                     100.0 * device.NowMs() / playLength);
      }
      std::fprintf(stderr, ", %.1f times real time\n", device.NowMs() / 1000.0 / wall);
    }
  };
  if (!opt.Video.empty()) {
    MakeParent(opt.Video);
    video.emplace();
    if (!video->Open(opt.Video, static_cast<int>(opt.Scale), kAudioRate, videoError)) {
      std::fprintf(stderr, "vortane-replay: %s\n", videoError.c_str());
      if (!playFolder.empty()) fs::remove_all(playFolder);
      return 2;
    }
    device.At(0, videoFrame);
  }

  if (playing) {
    SetDevice(&*player);
  } else {
    SetDevice(&device);
  }
  RegisterEmbeddedResources();
  FrameTrace = OnFrame;
  SoundTrace = OnSound;
  char noCommandLine[] = "";
  int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, noCommandLine, SW_SHOWNORMAL);
  // The real program ends with 1 after the game's "Fatal Error" box.
  const int programExit = FatalPending != 0 ? 1 : exitCode;
  SetUserFileIo(nullptr);

  for (size_t i = 0; i < pending.size(); ++i) {
    if (!taken[i]) TakeProbe(*pending[i], true, exitCode);
  }
  while (gNextProbe < gFrameProbes.size()) TakeProbe(*gFrameProbes[gNextProbe++], true, exitCode);
  if (video) {
    sendAudio();
    if (videoError.empty()) video->Finish(videoError);
    if (!videoError.empty()) {
      Fail(videoError);
    } else {
      double wall =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
      std::fprintf(stderr,
                   "vortane-replay: video: %lld frames, %.1f s of play in %.1f s: %.0f frames a "
                   "second, %.1f times real time\n",
                   static_cast<long long>(video->Frames()), device.NowMs() / 1000.0, wall,
                   video->Frames() / wall, device.NowMs() / 1000.0 / wall);
    }
    video.reset();
  }
  if (!opt.Audio.empty()) MakeParent(opt.Audio);
  if (!opt.Audio.empty() && !device.WriteWav(opt.Audio.c_str())) Fail(opt.Audio + ": cannot write");
  if (traceFile != nullptr && (std::fclose(traceFile) != 0 || trace.Failed())) {
    Fail(opt.Trace + ": cannot write");
  }
  std::fprintf(stderr, "vortane-replay: %s at %u ms after %lld frames (exit code %d)\n",
               device.StoppedByTime() ? "stopped" : "program ended", device.NowMs(),
               static_cast<long long>(gFrames), exitCode);

  bool differs = false;
  if (playing) {
    if (gPlayback->FirstMismatch()) {
      std::fprintf(stderr,
                   "vortane-replay: the game's state differs from the recording's checkpoint at "
                   "frame %u (the last that matched: frame %u)\n",
                   *gPlayback->FirstMismatch(), gPlayback->LastMatch());
      differs = true;
    } else if (recording.Ended && (device.StoppedByTime() || !gPlayback->AllTaken() ||
                                   gFrames != recording.EndFrames)) {
      std::fprintf(stderr,
                   "vortane-replay: the recorded game ended after %u frames, its playback %s "
                   "after %lld\n",
                   recording.EndFrames, device.StoppedByTime() ? "was stopped" : "ended",
                   static_cast<long long>(gFrames));
      differs = true;
    } else if (files && !files->Mismatch().empty()) {
      std::fprintf(stderr, "vortane-replay: %s\n", files->Mismatch().c_str());
      differs = true;
    } else if (recording.Ended && recording.ExitCode && *recording.ExitCode != programExit) {
      std::fprintf(stderr,
                   "vortane-replay: the recorded game exited with %d, its playback with %d\n",
                   *recording.ExitCode, programExit);
      differs = true;
    } else if (gPlayback->StoppedAtCut()) {
      std::fprintf(stderr,
                   "vortane-replay: the recording is cut short; played to its last frame, %u\n",
                   static_cast<uint32_t>(recording.FrameStart.size()));
    }
  }
  gDevice = nullptr;
  gPlayback = nullptr;
  gTrace = nullptr;
  SetDevice(nullptr);
  if (!playFolder.empty()) {
    std::error_code ec;
    fs::remove_all(playFolder, ec);
  }
  if (gFailures) return 1;
  return differs ? 3 : 0;
}
