// The real program: the game on SDL2, with the desktop's command line, settings and folders.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "desktop/options.h"
#include "desktop/screenshot.h"
#include "desktop/settings.h"
#include "embedded_resources.h"
#include "platform/device/sdl.h"
#include "platform/locations.h"
#include "record/recorder.h"
#include "record/watch.h"
#include "shell/main_loop.h"
#include "shell/wndproc.h"

namespace {

// The data files: --data DIR, the current folder, the install's data folder, $XDG_DATA_DIRS.
FileLocations Locate(const Options& options) {
  FileLocations at;
  char cwd[4096];
  at.dataDirs =
      DataSearchDirs(options.dataDir, getcwd(cwd, sizeof(cwd)) != nullptr ? cwd : ".",
                     {VORTANE_INSTALL_PREFIX, VORTANE_INSTALL_BINDIR, VORTANE_INSTALL_DATADIR});
  at.userDir = UserDataDir();
  if (at.userDir.empty()) at.userDir = at.dataDirs.front();  // no home: beside the data
  at.report = true;
  return at;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string text;
  switch (ParseOptions(argc, argv, &options, &text)) {
    case ParseResult::kExit:
      std::fputs(text.c_str(), stdout);
      return 0;
    case ParseResult::kError:
      std::fprintf(stderr, "vortane: %s\nTry 'vortane --help' for the options.\n", text.c_str());
      return 2;
    case ParseResult::kRun:
      break;
  }
  SetFileLocations(Locate(options));

  // The command line wins over the saved settings for this run; what the player changes while
  // playing (Alt+Enter, the window, the volume keys) is saved.
  std::string settingsPath = UserConfigDir();
  if (!settingsPath.empty()) settingsPath += "/vortane.conf";
  Settings settings;
  std::vector<std::string> warnings;
  bool canSave = !settingsPath.empty() && LoadSettings(settingsPath, &settings, &warnings);
  for (const std::string& w : warnings) std::fprintf(stderr, "vortane: %s\n", w.c_str());
  SdlOptions sdl;
  sdl.fullscreen = options.fullscreen.value_or(settings.fullscreen.value_or(true));
  sdl.scale = options.scale.value_or(settings.scale.value_or(SdlDevice::kScaleAuto));
  sdl.sound = !options.noSound;
  sdl.icon = kVortaneIcon;
  sdl.musicVolume = options.musicVolume.value_or(settings.musicVolume.value_or(kMaxVolume));
  sdl.effectsVolume = options.effectsVolume.value_or(settings.effectsVolume.value_or(kMaxVolume));
  sdl.mute = options.mute.value_or(settings.mute.value_or(false));
  sdl.vsync = options.vsync.value_or(settings.vsync.value_or(true));
  if (settings.windowW && settings.windowH) {
    sdl.window.w = *settings.windowW;
    sdl.window.h = *settings.windowH;
    sdl.window.hasSize = true;
  }
  if (settings.windowX && settings.windowY) {
    sdl.window.x = *settings.windowX;
    sdl.window.y = *settings.windowY;
    sdl.window.hasPosition = true;
  }
  for (const SettingsBinding& b : settings.bindings)
    sdl.bindings.push_back({b.name, b.value, b.where});
  sdl.onScreenshot = [](const uint8_t* page, const PALETTEENTRY* palette) {
    std::string dir = ScreenshotDir();
    std::string path, error;
    if (dir.empty()) {
      std::fprintf(stderr, "vortane: no folder for screenshots (HOME is not set)\n");
    } else if (SaveScreenshot(dir, page, 640, 480, 640, palette, &path, &error)) {
      std::fprintf(stderr, "vortane: screenshot %s\n", path.c_str());
    } else {
      std::fprintf(stderr, "vortane: %s\n", error.c_str());
    }
  };
  SdlDevice* playing = nullptr;
  // Takes what the player changed since the start into the settings; true when anything did.
  const SdlOptions started = sdl;
  auto takeChanges = [&]() {
    bool changed = false;
    auto take = [&](auto now, auto then, auto* field) {
      if (now == then) return;
      *field = now;
      changed = true;
    };
    take(playing->MusicVolume(), started.musicVolume, &settings.musicVolume);
    take(playing->EffectsVolume(), started.effectsVolume, &settings.effectsVolume);
    take(playing->Muted(), started.mute, &settings.mute);
    SdlWindowPlace place = playing->WindowPlace();
    if (place.hasSize && !(place == started.window)) {
      settings.windowW = place.w;
      settings.windowH = place.h;
      if (place.hasPosition) {
        settings.windowX = place.x;
        settings.windowY = place.y;
      }
      changed = true;
    }
    return changed;
  };
  auto save = [&]() {
    std::string error;
    if (canSave && !SaveSettings(settingsPath, settings, &error)) {
      std::fprintf(stderr, "vortane: %s\n", error.c_str());
    }
  };
  sdl.onModeChange = [&](bool fullscreen) {
    settings.fullscreen = fullscreen;
    takeChanges();
    save();
  };

  // The recording and the trace are opened first, so that a bad path costs no start-up.
  std::FILE* recording = nullptr;
  std::FILE* trace = nullptr;
  for (auto [path, file] :
       {std::pair{&options.recordFile, &recording}, {&options.traceFile, &trace}}) {
    if (path->empty()) continue;
    *file = std::fopen(path->c_str(), "wb");
    if (*file == nullptr) {
      std::fprintf(stderr, "vortane: %s: %s\n", path->c_str(), std::strerror(errno));
      return 1;
    }
  }

  // The name this build gives itself in its recordings.
  std::string program = VersionText();
  program.pop_back();
  // --play: the recording is read before a window opens.
  std::optional<rec::Watch> watch;
  if (!options.playFile.empty()) {
    watch.emplace();
    if (!watch->Load(options.playFile, options.force, program, sdl.sound)) return 2;
  }

  SdlDevice device(sdl);
  playing = &device;
  for (const std::string& w : device.BindingWarnings()) {
    std::fprintf(stderr, "vortane: %s\n", w.c_str());
  }
  if (!device.Init()) {
    std::fprintf(stderr, "vortane: cannot open the display: %s\n", device.Error());
    return 1;
  }
  if (watch) {
    RegisterEmbeddedResources();
    return watch->Run(device);
  }
  // With --record the recorder stands between the game and the device.
  std::optional<rec::Recorder> recorder;
  if (recording != nullptr) {
    recorder.emplace(device, recording, trace, program);
    recorder->Begin();
    SetDevice(&*recorder);
  } else {
    SetDevice(&device);
  }
  RegisterEmbeddedResources();
  int code = WinMain(nullptr, nullptr, nullptr, 1);
  // The game's "Fatal Error" box has been shown; the shell still hears of the failure.
  if (FatalPending != 0) code = 1;
  if (takeChanges()) save();
  if (recorder) {
    recorder->End(code);
    SetDevice(nullptr);
    bool failed = recorder->Failed() || std::fclose(recording) != 0;
    if (trace != nullptr && std::fclose(trace) != 0) failed = true;
    if (failed) std::fprintf(stderr, "vortane: the recording could not be written whole\n");
  }
  return code;
}
