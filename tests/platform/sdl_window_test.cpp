// The SDL device's window mode, scaling, Alt+Enter and controllers, under SDL's dummy driver.
#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "fixture.h"
#include "platform/device/sdl.h"

namespace {

// The defaulted comparison lets whole message lists be compared with one EXPECT_EQ.
struct Got {
  UINT msg;
  WPARAM wParam;
  bool operator==(const Got&) const = default;
};
std::vector<Got> got;

// Keeps keyboard messages only, so activation and focus changes do not disturb the expected lists.
LRESULT Record(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR) got.push_back({msg, wParam});
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Pushing an event does not change SDL's own keyboard state, so a held Alt has to be stated in
// mod. A nonzero repeat marks the auto-repeat of a held key.
void PushKey(Uint32 type, SDL_Keycode sym, SDL_Scancode scan, Uint16 mod, int repeat = 0) {
  SDL_Event e = {};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = static_cast<Uint8>(repeat);
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scan;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

// The messages that arrived since the last call.
std::vector<Got> Drain() {
  // Gathers pending input, controller changes included, into SDL's queue before the messages are
  // read.
  SDL_PumpEvents();
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  std::vector<Got> out;
  // The swap leaves got empty, so the next call returns only what is new.
  out.swap(got);
  return out;
}

// Holds one device and its window for a test. Open is called by the test and not from SetUp,
// because each test chooses its own options.
class SdlWindow : public testing::Test {
 protected:
  void Open(const SdlOptions& options) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    dev = std::make_unique<SdlDevice>(options);
    ASSERT_TRUE(dev->Init()) << dev->Error();
    SetDevice(dev.get());
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &Record;
    wc.lpszClassName = "Vortane";
    RegisterClassA(&wc);
    hwnd = CreateWindowExA(0, "Vortane", "Vortane", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // Discards keyboard messages left from opening, so a test starts with an empty list.
    Drain();
  }
  void TearDown() override {
    // The current device is cleared before it is destroyed, so that no pointer to it is left
    // behind. Running this twice does no harm, which the scale test relies on.
    SetDevice(nullptr);
    dev.reset();
  }
  Uint32 Flags() const { return SDL_GetWindowFlags(dev->Window()); }
  // The desktop full-screen flag contains the plain full-screen bit, so a nonzero result means
  // either kind.
  bool IsFullscreen() const { return (Flags() & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }
  std::unique_ptr<SdlDevice> dev;
  HWND hwnd = nullptr;
};

TEST(SdlScale, PageRectForEachScale) {
  struct Case {
    int ww, wh, scale, x, y, w, h;
  };
  const int kFit = SdlDevice::kScaleFit;
  const int kAuto = SdlDevice::kScaleAuto;
  // At 1366x768 the fitted page takes the full height: 768*640/480 = 1024 wide, with x at
  // (1366-1024)/2 = 171. The automatic scale on the same size stays at a whole 1, giving 640x480
  // at 363,144. At 800x1000 the width decides instead, and 800*480/640 = 600 leaves 200 above and
  // below.
  const Case cases[] = {
      {1366, 768, kFit, 171, 0, 1024, 768}, {1920, 1080, kFit, 240, 0, 1440, 1080},
      {800, 1000, kFit, 0, 200, 800, 600},  {1366, 768, kAuto, 363, 144, 640, 480},
      {1920, 1080, 1, 640, 300, 640, 480},  {1920, 1080, 2, 320, 60, 1280, 960},
      {1920, 1080, 3, 320, 60, 1280, 960},  // too large for the window: the largest that fits
      {600, 200, 2, 167, 0, 266, 200},      // not even 1: as large as fits
  };
  for (const Case& c : cases) {
    int x, y, w, h;
    SdlDevice::PageRect(c.ww, c.wh, c.scale, &x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{c.x, c.y, c.w, c.h}))
        << c.ww << "x" << c.wh << " scale " << c.scale;
  }
}

TEST_F(SdlWindow, ScaleFitsByDefaultOnAScreenUnder960High) {
  Open(SdlOptions{false, SdlDevice::kScaleAuto, false, nullptr, {}});
  SDL_DisplayMode mode;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
  ASSERT_LT(mode.h, 960);  // the dummy driver's screen is 1024 x 768
  // The device has turned the automatic setting into a fitted one. PageRect given kScaleAuto keeps
  // to whole scales, so this choice is made outside it.
  EXPECT_EQ(dev->Scale(), SdlDevice::kScaleFit);
  // Called by hand so that the first device is gone before the second is made. The framework calls
  // it again after the test.
  TearDown();
  Open(SdlOptions{false, 1, false, nullptr, {}});
  // A scale asked for outright is kept, even on this small screen.
  EXPECT_EQ(dev->Scale(), 1);
}

TEST_F(SdlWindow, WindowIsResizableAndTheScaleSetsItsSize) {
  Open(SdlOptions{false, 1, false, nullptr, {}});
  EXPECT_FALSE(IsFullscreen());
  EXPECT_NE(Flags() & SDL_WINDOW_RESIZABLE, 0u);
  int w = 0, h = 0;
  SDL_GetWindowSize(dev->Window(), &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

TEST_F(SdlWindow, AltEnterSwitchesModesAndTheGameNeverSeesItsReturn) {
  // Collects each report of a mode change in order, so a doubled or missing report shows as well
  // as a wrong one.
  std::vector<bool> told;
  Open(SdlOptions{false, SdlDevice::kScaleAuto, false, nullptr,
                  [&](bool full) { told.push_back(full); }});
  PushKey(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_NONE);
  PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
  PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, 1);  // held: once only
  PushKey(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_NONE);
  // By now the modifier no longer says Alt, so the release can be held back only by remembering
  // that its press was. A stray WM_KEYUP for Return would fail the next check.
  PushKey(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);  // Alt let go first
  EXPECT_EQ(Drain(), (std::vector<Got>{{WM_KEYDOWN, VK_MENU}, {WM_KEYUP, VK_MENU}}));
  EXPECT_TRUE(dev->Fullscreen());
  EXPECT_TRUE(IsFullscreen());
  // One report for two key-down events: the repeat did not switch back.
  EXPECT_EQ(told, std::vector<bool>{true});

  // Losing the display and the focus and getting them back keeps the mode chosen.
  PushKey(SDL_KEYDOWN, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT);
  // The keypad's Enter and the right Alt work the same way, and this time the mode goes back to a
  // window.
  PushKey(SDL_KEYUP, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT);
  EXPECT_EQ(Drain(), std::vector<Got>{});
  EXPECT_FALSE(IsFullscreen());
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
  // Giving up the display and taking it back must not bring back the full screen that was left a
  // moment ago.
  dev->SetDisplayActive(false);
  dev->SetDisplayActive(true);
  SDL_Event w = {};
  w.type = SDL_WINDOWEVENT;
  w.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&w);
  w.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&w);
  // The messages are of no interest here, but reading them makes the device handle the two focus
  // events.
  Drain();
  EXPECT_FALSE(IsFullscreen());
  EXPECT_NE(Flags() & SDL_WINDOW_RESIZABLE, 0u);

  // Return on its own is still the game's.
  PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
  PushKey(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
  EXPECT_EQ(Drain(),
            (std::vector<Got>{{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13}, {WM_KEYUP, VK_RETURN}}));
}

TEST_F(SdlWindow, FullScreenStaysFullScreenAcrossALostDisplay) {
  Open(SdlOptions{true, SdlDevice::kScaleAuto, false, nullptr, {}});
  EXPECT_TRUE(IsFullscreen());
  dev->SetDisplayActive(false);
  EXPECT_FALSE(IsFullscreen());  // steps aside for message boxes
  dev->SetDisplayActive(true);
  EXPECT_TRUE(IsFullscreen());
}

TEST_F(SdlWindow, ControllerPlaysThroughTheKeys) {
  // The dummy driver's window never has the focus, without which SDL holds controllers back.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  Open(SdlOptions{false, SdlDevice::kScaleAuto, false, nullptr, {}});
  // Plugged in while the game runs.
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(index));
  // The test needs its own open handle, because the virtual button and axis calls take an opened
  // joystick.
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr);
  // Lets the device notice the new controller before the first button is pressed.
  Drain();
  auto button = [&](SDL_GameControllerButton b, bool down) {
    // A virtual button's state becomes an event only at the next update. Without an update after
    // each change, a press and its release would cancel out unseen.
    SDL_JoystickSetVirtualButton(stick, b, down ? 1 : 0);
    SDL_JoystickUpdate();
  };
  auto axis = [&](SDL_GameControllerAxis a, int value) {
    SDL_JoystickSetVirtualAxis(stick, a, static_cast<Sint16>(value));
    SDL_JoystickUpdate();
  };
  button(SDL_CONTROLLER_BUTTON_A, true);
  button(SDL_CONTROLLER_BUTTON_A, false);
  button(SDL_CONTROLLER_BUTTON_X, true);
  button(SDL_CONTROLLER_BUTTON_X, false);
  button(SDL_CONTROLLER_BUTTON_B, true);
  button(SDL_CONTROLLER_BUTTON_B, false);
  button(SDL_CONTROLLER_BUTTON_START, true);
  button(SDL_CONTROLLER_BUTTON_START, false);
  // B acts as a full Return, with the character 13 after the key press, just as the keyboard gives
  // it.
  EXPECT_EQ(Drain(), (std::vector<Got>{{WM_KEYDOWN, VK_SPACE},
                                       {WM_KEYUP, VK_SPACE},
                                       {WM_KEYDOWN, VK_SHIFT},
                                       {WM_KEYUP, VK_SHIFT},
                                       {WM_KEYDOWN, VK_RETURN},
                                       {WM_CHAR, 13},
                                       {WM_KEYUP, VK_RETURN},
                                       {WM_KEYDOWN, VK_ESCAPE},
                                       {WM_KEYUP, VK_ESCAPE}}));

  axis(SDL_CONTROLLER_AXIS_LEFTX, 8000);  // inside the dead zone
  EXPECT_EQ(Drain(), std::vector<Got>{});
  axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 31000);          // further the same way: nothing new
  button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);  // the d-pad the same way too
  // The stick returns to the centre while the d-pad is still down. A key shared by two controls is
  // released only when both have let go.
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  EXPECT_EQ(Drain(), (std::vector<Got>{{WM_KEYDOWN, VK_RIGHT}}));  // the d-pad still holds it
  button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  // Negative is up on this axis. Up from the stick and down from the d-pad are then held together,
  // as separate keys.
  axis(SDL_CONTROLLER_AXIS_LEFTY, -30000);
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  EXPECT_EQ(Drain(), (std::vector<Got>{{WM_KEYUP, VK_RIGHT},
                                       {WM_KEYDOWN, VK_UP},
                                       {WM_KEYDOWN, VK_LEFT},
                                       {WM_KEYDOWN, VK_DOWN}}));
  // Pulled out: whatever it held is let go.
  SDL_JoystickClose(stick);
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
  std::vector<Got> released = Drain();
  // The order of the releases is not part of the test, so they are sorted by key code: left 37, up
  // 38, down 40.
  std::sort(released.begin(), released.end(),
            [](const Got& a, const Got& b) { return a.wParam < b.wParam; });
  EXPECT_EQ(released,
            (std::vector<Got>{{WM_KEYUP, VK_LEFT}, {WM_KEYUP, VK_UP}, {WM_KEYUP, VK_DOWN}}));
}

}  // namespace
