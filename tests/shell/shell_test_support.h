#pragma once
// Shared by the shell and front-end tests: a headless device, a scratch folder holding a small
// but complete set of data files, and the reset of the globals the tests rely on. Tests share
// one process, so every test starts from ResetShellState.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "frontend/highscores.h"
#include "frontend/menus.h"
#include "frontend/modes.h"
#include "frontend/still.h"
#include "game/hud.h"
#include "game/objects.h"
#include "game/player.h"
#include "platform/device/headless.h"
#include "platform/display_objects.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "shell/wndproc.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "test_files.h"
#include "video/background.h"
#include "video/display.h"
#include "video/sprites.h"
#include "wav_builder.h"

namespace shelltest {

// Picture pixels are a function of position, so that tests can tell what was drawn where.
using PixelFn = std::function<uint8_t(int32_t x, int32_t y)>;

// The fixtures' palette is grey: entry i is grey level i, so every entry is unique and a picture
// under it keeps its pixel values.
inline testsupport::BmpBuilder GreyBmp(int32_t w, int32_t h, const PixelFn& pixel) {
  testsupport::BmpBuilder b =
      testsupport::BmpBuilder::Picture8(w, h, testsupport::GreyTable(), pixel);
  b.clrUsed = 256;
  return b;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(testsupport::WriteBytes(path, bytes)) << path;
}

inline void WriteBmp(const std::string& path, int32_t w, int32_t h, const PixelFn& pixel) {
  WriteBytes(path, GreyBmp(w, h, pixel).File());
}

// A short RIFF WAVE image, 16-bit stereo at 22,050 Hz, of silence.
inline std::vector<uint8_t> MakeWave(uint32_t dataBytes) {
  return testsupport::PcmWave(testsupport::PcmFormat(2, 22050, 16),
                              std::vector<uint8_t>(dataBytes, 0));
}

// Glyph cell colours of the fixture font sheet ("data6.ruk"): every pixel of glyph g is
// FontColor(font, g), never 0, so a drawn glyph is opaque and can be recognised on screen.
inline uint8_t FontColor(int32_t font, int32_t glyph) {
  return static_cast<uint8_t>(font == 0 ? 101 + glyph : 1 + glyph);
}

inline uint8_t FontSheetPixel(int32_t x, int32_t y) {
  if (y < 28) return FontColor(0, (y / 14) * 45 + x / 14);  // font 0, two rows of 45
  if (y < 42) return x < 14 ? FontColor(0, 91) : 200;       // font 0 "{"
  if (y < 170) return FontColor(1, ((y - 42) / 32) * 20 + x / 32);
  if (y < 202 && x < 11 * 32) return FontColor(1, 80 + x / 32);
  return 200;
}

// The full-screen pictures are flat in a colour of their own.
constexpr uint8_t TitleColor = 4;
constexpr uint8_t CreditsColor = 22;
constexpr uint8_t TableColor = 23;

// Writes every data file the game reads into dir (pictures, effects, music).
inline void WriteDataFiles(const std::string& dir) {
  auto flat = [](uint8_t v) { return [v](int32_t, int32_t) { return v; }; };
  WriteBmp(dir + "/data4.ruk", 640, 480, flat(TitleColor));
  WriteBmp(dir + "/data22.ruk", 640, 480, flat(CreditsColor));
  WriteBmp(dir + "/data23.ruk", 640, 480, flat(TableColor));
  WriteBmp(dir + "/data5.ruk", 640, 480, flat(5));
  WriteBmp(dir + "/data6.ruk", 640, 202, FontSheetPixel);
  WriteBmp(dir + "/data7.ruk", 640, 320, flat(7));
  WriteBmp(dir + "/data8.ruk", 640, 320, flat(8));
  WriteBmp(dir + "/data9.ruk", 534, 300, flat(9));
  WriteBmp(dir + "/data10.ruk", 600, 392, flat(10));
  WriteBmp(dir + "/data11.ruk", 144, 136, flat(11));
  for (int32_t n = 12; n <= 21; ++n) {
    WriteBytes(dir + "/data" + std::to_string(n) + ".ruk", MakeWave(400));
  }
  for (int32_t n = 1; n <= 3; ++n) {
    WriteBytes(dir + "/data" + std::to_string(n) + ".ruk", MakeWave(60000));
  }
}

// The program's own resources: the game palette (grey, as the pictures) and the music ring.
inline void RegisterProgramResources() {
  std::vector<uint8_t> palette = GreyBmp(640, 480, [](int32_t, int32_t) { return 0; }).Dib();
  RegisterResource("PALETTE", RT_BITMAP, palette.data(), palette.size());
  std::vector<uint8_t> music = MakeWave(600000);
  RegisterResource("MUSIC", "WAVE", music.data(), music.size());
}

// A folder of the test's own, made the current directory for the test's life.
using testsupport::ScratchDir;

// The headless device, which also notes whether the display mode was still held whenever a
// message box came up.
class TestDevice : public HeadlessDevice {
 public:
  int MessageBox(HWND owner, const char* text, const char* caption, uint32_t type) override {
    displayHeldAtBox.push_back(DisplayActive());
    return HeadlessDevice::MessageBox(owner, text, caption, type);
  }
  std::vector<bool> displayHeldAtBox;

  // The boxes shown, as "caption|text".
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const Box& b : MessageBoxes()) out.push_back(b.caption + "|" + b.text);
    return out;
  }
};

// Every global of the shell and front end (and the few of other units the tests lean on) back
// to its value at process start.
inline void ResetShellGlobals() {
  AppActive = 0;
  FrameLimit = 1;
  ShowFrameRate = 0;
  RateFrameCount = 0;
  RateStartTime = 0;
  LastFrameTime = 0;
  MenuDelay = 0;
  MusicPollCount = 0;
  MusicServiceTime = 0;
  JoyX = JoyY = JoyButton = JoySkip = 0;
  InputFlags = InputFlagSet{};
  CharPending = PendingChar = EscapeLatch = FatalPending = 0;
  FatalText = nullptr;
  GameMode = ModeStill;
  InFrame = 0;
  CurrentMenu = 0;
  MenuSelection = 0;
  StillLatch = 0;
  TextEntry = TextEntryState{};
  HighScoreFileAtLoad = UserFileContent{};
  HighScoreTableAtLoad.clear();
  DisplayState = DisplayObjects{};
  for (ImageRect& r : SpriteFrame) r = ImageRect{};
  for (auto& font : FontGlyph) {
    for (ImageRect& r : font) r = ImageRect{};
  }
  for (ImageRect& r : BkgTile) r = ImageRect{};
  ClearMessages();
  BkgBuffer = nullptr;  // freed with the old device's display objects
  SoundDisabled = 0;
  SoundTrace = nullptr;
  MusicSuspended = 0;
  Level = 0;
}

// The base of the tests that need the platform: a fresh headless device, a scratch folder with
// the data files as the current directory, and clean globals. TearDown destroys the window if
// it still stands, which shuts sound and display down the game's own way.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDevice(&dev);
    ResetShellGlobals();
    RegisterProgramResources();
    WriteDataFiles(dir.Path());
  }
  void TearDown() override {
    if (DisplayState.Window != nullptr && IsWindow(DisplayState.Window)) {
      DestroyWindow(DisplayState.Window);
    }
    MusicClose();
    SoundShutdown();
    ReleaseDisplay();
    SetDevice(nullptr);
  }

  // Runs the real start-up; the window's first messages (WM_ACTIVATEAPP) are handled too.
  void StartGameShell() {
    ASSERT_EQ(StartUp(nullptr, SW_SHOW), 1) << ::testing::PrintToString(dev.Boxes());
    DrainMessages();
  }

  // Handles every message waiting, without running frames.
  void DrainMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quitSeen = true;
        quitCode = static_cast<int32_t>(msg.wParam);
        continue;
      }
      DispatchMessageA(&msg);
    }
  }

  // The visible page and the back buffer, pixel by pixel.
  uint8_t Visible(int32_t x, int32_t y) const {
    return platform::Impl(DisplayState.Primary)
        ->Pixels()[y * platform::Impl(DisplayState.Primary)->Pitch() + x];
  }
  uint8_t Back(int32_t x, int32_t y) const {
    return platform::Impl(DisplayState.BackBuffer)
        ->Pixels()[y * platform::Impl(DisplayState.BackBuffer)->Pitch() + x];
  }
  void FillBack(uint8_t v) {
    DDBLTFX fx = {};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = v;
    DisplayState.BackBuffer->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
  }

  TestDevice dev;
  ScratchDir dir;
  bool quitSeen = false;
  int32_t quitCode = -1;
};

}  // namespace shelltest
