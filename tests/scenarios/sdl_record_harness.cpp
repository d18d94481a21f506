// The real program with a recorder, as `vortane --record` runs it, for the recording tests: on
// the SDL device with key events pushed into SDL's queue from a plan at real-time intervals, or
// on the headless device from a replay script. Writes the recording, the per-frame trace and a
// final state dump.
//
//   record_harness --record FILE --trace FILE --state FILE --sdl PLAN
//   record_harness --record FILE --trace FILE --state FILE --headless SCRIPT --ticks N [--no-sound]
//
// A plan has one step a line: "wait MS", "mode M" (wait until the game is in mode M),
// "frames N" (wait until N more frames have run), "down KEY", "up KEY", "text TEXT" (SDL text
// input), "repeat M KEY [S]" (KEY down again and again, as a held key repeats, at irregular
// intervals until the game is in mode M; given S, for at most S seconds, then on to the next
// step), "quit" (SDL's quit event).
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "embedded_resources.h"
#include "frontend/modes.h"
#include "platform/device/headless.h"
#include "platform/device/sdl.h"
#include "platform/window.h"
#include "record/recorder.h"
#include "script.h"
#include "shell/main_loop.h"
#include "state_dump.h"

namespace {

std::atomic<int32_t> gMode{-1};
std::atomic<int64_t> gFrames{0};
FrameTraceFn gRecorderHook = nullptr;

void OnFrame() {
  gRecorderHook();
  gMode = GameMode;
  ++gFrames;
}

// Says which step did not come, and where the game was instead.
void NeverCame(const std::string& what) {
  std::fprintf(stderr, "record_harness: %s never came (mode %d after %lld frames)\n", what.c_str(),
               static_cast<int>(gMode), static_cast<long long>(gFrames));
}

// Waits until done(); false when the game stands still for a minute or runs 20000 frames
// without getting there (ten times what any step takes). Counted in frames, not seconds, so that
// a slow, loaded machine only makes the wait longer.
template <typename Done>
bool WaitUntil(Done done, const std::string& what) {
  const int64_t start = gFrames;
  int64_t seen = start;
  auto lastFrame = std::chrono::steady_clock::now();
  while (!done()) {
    auto now = std::chrono::steady_clock::now();
    if (gFrames != seen) {
      seen = gFrames;
      lastFrame = now;
    }
    if (seen - start > 20000 || now - lastFrame > std::chrono::seconds(60)) {
      NeverCame(what);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

SDL_Keycode SdlKey(const std::string& name) {
  const std::pair<const char*, SDL_Keycode> keys[] = {
      {"Up", SDLK_UP},         {"Down", SDLK_DOWN},      {"Left", SDLK_LEFT},
      {"Right", SDLK_RIGHT},   {"Return", SDLK_RETURN},  {"Space", SDLK_SPACE},
      {"Escape", SDLK_ESCAPE}, {"Back", SDLK_BACKSPACE}, {"Shift", SDLK_LSHIFT},
      {"F11", SDLK_F11},       {"F12", SDLK_F12},
  };
  for (const auto& [n, k] : keys) {
    if (name == n) return k;
  }
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
    return static_cast<SDL_Keycode>(name[0]);
  return SDLK_UNKNOWN;
}

void Push(const SDL_Event& e) {
  SDL_Event copy = e;
  SDL_PushEvent(&copy);
}

// Runs the plan against the running game; false when a step cannot be done.
bool RunPlan(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string verb, arg;
    words >> verb;
    std::getline(words, arg);
    if (!arg.empty() && arg[0] == ' ') arg.erase(0, 1);
    if (verb.empty() || verb[0] == '#') continue;
    if (verb == "wait") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(arg)));
    } else if (verb == "mode") {
      int32_t mode = std::stoi(arg);
      if (!WaitUntil([&] { return gMode == mode; }, "mode " + arg)) return false;
    } else if (verb == "frames") {
      int64_t until = gFrames + std::stoi(arg);
      if (!WaitUntil([&] { return gFrames >= until; }, "frame " + std::to_string(until))) {
        return false;
      }
    } else if (verb == "down" || verb == "up" || verb == "repeat") {
      std::string key = arg;
      int32_t until = -1;
      int seconds = 0;
      if (verb == "repeat") {
        std::istringstream parts(arg);
        parts >> until >> key >> seconds;
      }
      SDL_Event e{};
      e.type = verb != "up" ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.state = verb != "up" ? SDL_PRESSED : SDL_RELEASED;
      e.key.repeat = verb == "repeat" ? 1 : 0;
      e.key.keysym.sym = SdlKey(key);
      e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
      if (e.key.keysym.sym == SDLK_UNKNOWN) return false;
      if (verb != "repeat") {
        Push(e);
        continue;
      }
      static std::mt19937 rng(7);
      auto end =
          std::chrono::steady_clock::now() + std::chrono::seconds(seconds > 0 ? seconds : 240);
      while (gMode != until) {
        if (std::chrono::steady_clock::now() > end) {
          if (seconds > 0) break;
          NeverCame("mode " + std::to_string(until));
          return false;
        }
        Push(e);
        int ms = std::uniform_int_distribution<int>(20, 300)(rng);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      }
    } else if (verb == "text") {
      SDL_Event e{};
      e.type = SDL_TEXTINPUT;
      std::snprintf(e.text.text, sizeof e.text.text, "%s", arg.c_str());
      Push(e);
    } else if (verb == "quit") {
      SDL_Event e{};
      e.type = SDL_QUIT;
      Push(e);
    } else {
      std::fprintf(stderr, "record_harness: bad plan line \"%s\"\n", line.c_str());
      return false;
    }
  }
  return true;
}

std::string Arg(int argc, char** argv, const char* name) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == name) return argv[i + 1];
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  std::string recordPath = Arg(argc, argv, "--record"), tracePath = Arg(argc, argv, "--trace");
  std::string statePath = Arg(argc, argv, "--state"), plan = Arg(argc, argv, "--sdl");
  std::string script = Arg(argc, argv, "--headless");
  std::FILE* recording = std::fopen(recordPath.c_str(), "wb");
  std::FILE* trace = std::fopen(tracePath.c_str(), "wb");
  if (recording == nullptr || trace == nullptr || statePath.empty()) {
    std::fprintf(stderr, "record_harness: bad command line\n");
    return 2;
  }

  SdlDevice sdl(false);
  HeadlessDevice headless;
  Device* device = &headless;
  uint32_t ticks = 0;
  if (!plan.empty()) {
    if (!sdl.Init()) {
      std::fprintf(stderr, "record_harness: %s\n", sdl.Error());
      return 2;
    }
    device = &sdl;
  } else {
    std::ifstream in(script);
    std::vector<replay::Event> events;
    std::string error;
    uint32_t parsed = 0;
    if (!in || !replay::ParseScript(in, events, error) ||
        !replay::ParseNumber(Arg(argc, argv, "--ticks"), parsed)) {
      std::fprintf(stderr, "record_harness: %s: %s\n", script.c_str(), error.c_str());
      return 2;
    }
    ticks = parsed;
    headless.SetStartTimes(0, ticks);
    // No sound device, as a machine without one, or `vortane --no-sound`.
    for (int i = 1; i < argc; ++i) {
      if (std::string(argv[i]) == "--no-sound") headless.SetAudioAvailable(false);
    }
    uint32_t last = 0;
    for (const replay::Event& e : events) {
      last = std::max(last, e.Time);
      if (e.What == replay::Action::KeyDown) headless.KeyDown(e.Time, e.Value);
      if (e.What == replay::Action::KeyUp) headless.KeyUp(e.Time, e.Value);
      if (e.What == replay::Action::Char) headless.Char(e.Time, e.Value);
      if (e.What == replay::Action::Focus) headless.Focus(e.Time, e.Value != 0);
      if (e.What == replay::Action::Quit) headless.Close(e.Time);
    }
    headless.SetStopTime(last + 10000);
  }

  rec::Recorder recorder(*device, recording, trace, std::string("vortane ") + VORTANE_VERSION);
  recorder.Begin();
  gRecorderHook = FrameTrace;
  FrameTrace = OnFrame;
  SetDevice(&recorder);
  RegisterEmbeddedResources();

  std::atomic<bool> planOk{true};
  std::thread planner;
  if (!plan.empty()) {
    planner = std::thread([&] {
      planOk = RunPlan(plan);
      if (!planOk) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        Push(quit);
      }
    });
  }
  int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
  if (planner.joinable()) planner.join();
  recorder.End(exitCode);
  SetDevice(nullptr);

  replay::RunRecord run;
  run.Frames = recorder.Frames();
  run.Ended = true;
  run.ExitCode = exitCode;
  run.TickStart = ticks;
  std::ofstream(statePath) << replay::DumpState(run).dump(1) << '\n';
  bool failed = recorder.Failed() || std::fclose(recording) != 0 || std::fclose(trace) != 0;
  if (failed) std::fprintf(stderr, "record_harness: a write failed\n");
  return failed || !planOk ? 1 : exitCode;
}
