// The real program: the game on SDL2, with the desktop's command line, settings and folders.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "desktop/options.h"
#include "desktop/settings.h"
#include "embedded_resources.h"
#include "platform/device/sdl.h"
#include "platform/locations.h"
#include "record/recorder.h"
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

  // The command line wins over the saved settings, and only Alt+Enter changes them.
  std::string settingsPath = UserConfigDir();
  if (!settingsPath.empty()) settingsPath += "/vortane.conf";
  Settings settings;
  std::string warning;
  if (!settingsPath.empty() && !LoadSettings(settingsPath, &settings, &warning)) {
    std::fprintf(stderr, "vortane: %s\n", warning.c_str());
  }
  SdlOptions sdl;
  sdl.fullscreen = options.fullscreen.value_or(settings.fullscreen.value_or(true));
  sdl.scale = options.scale.value_or(settings.scale.value_or(SdlDevice::kScaleAuto));
  sdl.sound = !options.noSound;
  sdl.icon = kVortaneIcon;
  sdl.onModeChange = [&](bool fullscreen) {
    settings.fullscreen = fullscreen;
    std::string error;
    if (!settingsPath.empty() && !SaveSettings(settingsPath, settings, &error)) {
      std::fprintf(stderr, "vortane: %s\n", error.c_str());
    }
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

  SdlDevice device(sdl);
  if (!device.Init()) {
    std::fprintf(stderr, "vortane: cannot open the display: %s\n", device.Error());
    return 1;
  }
  // With --record the recorder stands between the game and the device.
  std::optional<rec::Recorder> recorder;
  if (recording != nullptr) {
    recorder.emplace(device, recording, trace);
    recorder->Begin();
    SetDevice(&*recorder);
  } else {
    SetDevice(&device);
  }
  RegisterEmbeddedResources();
  int code = WinMain(nullptr, nullptr, nullptr, 1);
  if (recorder) {
    recorder->End();
    SetDevice(nullptr);
    bool failed = recorder->Failed() || std::fclose(recording) != 0;
    if (trace != nullptr && std::fclose(trace) != 0) failed = true;
    if (failed) std::fprintf(stderr, "vortane: the recording could not be written whole\n");
  }
  // The game's "Fatal Error" box has been shown; the shell still hears of the failure.
  return FatalPending != 0 ? 1 : code;
}
