// The SDL device's window mode, scaling, Alt+Enter, controllers and key bindings, under SDL's
// dummy driver.
#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "fixture.h"
#include "platform/audio/mixer.h"
#include "platform/device/sdl.h"

namespace {

struct Got {
  UINT msg;
  WPARAM wParam;
  // Lets whole vectors of messages be compared in one EXPECT_EQ, order and length included.
  bool operator==(const Got&) const = default;
};
std::vector<Got> got;

LRESULT Record(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Keeps just the key and character messages, so that focus changes and window upkeep don't have
  // to appear in the expected lists.
  if (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR) got.push_back({msg, wParam});
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The modifiers travel in the event itself: pushing an event doesn't change SDL's own keyboard
// state, so a held Alt has to be given in mod with each key.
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
  // Gathers what SDL has pending, such as controller changes, before the message loop runs. Tests
  // also call Drain for this effect alone, since pushed events do nothing to the device until the
  // loop takes them.
  SDL_PumpEvents();
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  std::vector<Got> out;
  // The swap leaves got empty, so messages are handed out once and the next call starts afresh.
  out.swap(got);
  return out;
}

// scale is a whole number, kScaleFit or kScaleAuto. Without onModeChange the std::function stays
// empty.
SdlOptions Options(bool fullscreen, int scale, std::function<void(bool)> onModeChange = nullptr) {
  SdlOptions o;
  o.fullscreen = fullscreen;
  o.scale = scale;
  o.sound = false;
  o.onModeChange = std::move(onModeChange);
  return o;
}

// Holds one device and one window for a test. Each test calls Open with its own options, since
// SetUp could not know them; TearDown runs by itself at the end and may also be called earlier to
// open a second device.
class SdlWindow : public testing::Test {
 protected:
  // Must return void, because the ASSERT macros leave the function with a plain return.
  void Open(const SdlOptions& options) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    dev = std::make_unique<SdlDevice>(options);
    ASSERT_TRUE(dev->Init()) << dev->Error();
    // The device is made current before the window is created, the order the other device tests
    // keep too.
    SetDevice(dev.get());
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &Record;
    wc.lpszClassName = "Vortane";
    RegisterClassA(&wc);
    hwnd = CreateWindowExA(0, "Vortane", "Vortane", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // Throws away what start-up produced, so a test's first Drain returns only what the test
    // caused.
    Drain();
  }
  void TearDown() override {
    // The device is uninstalled before it is destroyed, so the current device never points at a
    // dead object. A second call finds dev empty and does no harm.
    SetDevice(nullptr);
    dev.reset();
  }
  Uint32 Flags() const { return SDL_GetWindowFlags(dev->Window()); }
  // Asks SDL instead of the device's own record. SDL_WINDOW_FULLSCREEN_DESKTOP contains the plain
  // full-screen bit, so either kind of full screen counts.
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
  // Fitting 1366 x 768: the height limits, 768 / 480 = 1.6, so the width is 1024 and the left bar
  // (1366 - 1024) / 2 = 171. In 800 x 1000 the width limits instead: 600 high, with 200 above. At
  // 1366 x 768 a request for 3 is not cut down to 1 but fitted, while a request for 1 is kept at
  // 640 x 480.
  const Case cases[] = {
      {1366, 768, kFit, 171, 0, 1024, 768}, {1920, 1080, kFit, 240, 0, 1440, 1080},
      {800, 1000, kFit, 0, 200, 800, 600},  {1366, 768, kAuto, 171, 0, 1024, 768},
      {1920, 1080, 1, 640, 300, 640, 480},  {1920, 1080, 2, 320, 60, 1280, 960},
      {1920, 1080, 3, 320, 60, 1280, 960},  // too large for the window: the largest that fits
      {600, 200, 2, 167, 0, 266, 200},      // not even 1: as large as fits
      {1366, 768, 3, 171, 0, 1024, 768},    // only 1 of the 3 asked for: as large as fits
      {1366, 768, 1, 363, 144, 640, 480},   // 1 asked for, 1 given
  };
  for (const Case& c : cases) {
    int x, y, w, h;
    SdlDevice::PageRect(c.ww, c.wh, c.scale, &x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{c.x, c.y, c.w, c.h}))
        << c.ww << "x" << c.wh << " scale " << c.scale;
  }
}

TEST_F(SdlWindow, ScaleFitsByDefaultOnAScreenUnder960High) {
  Open(Options(false, SdlDevice::kScaleAuto));
  SDL_DisplayMode mode;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
  // 960 is twice the page's 480 rows. On a lower screen the only whole scale is 1, which is when
  // the automatic choice becomes a fit. The check states that premise, so a dummy screen of
  // another size fails here and not in the next line.
  ASSERT_LT(mode.h, 960);  // the dummy driver's screen is 1024 x 768
  EXPECT_EQ(dev->Scale(), SdlDevice::kScaleFit);
  // Called by hand so that a second device can be opened in the same test, to show that a scale
  // asked for outright is kept on the same screen.
  TearDown();
  Open(Options(false, 1));
  EXPECT_EQ(dev->Scale(), 1);
}

TEST_F(SdlWindow, WindowIsResizableAndTheScaleSetsItsSize) {
  Open(Options(false, 1));
  EXPECT_FALSE(IsFullscreen());
  EXPECT_NE(Flags() & SDL_WINDOW_RESIZABLE, 0u);
  int w = 0, h = 0;
  SDL_GetWindowSize(dev->Window(), &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

TEST_F(SdlWindow, AltEnterSwitchesModesAndTheGameNeverSeesItsReturn) {
  // Records each call, so the checks cover how often the callback ran as well as what it was told.
  std::vector<bool> told;
  Open(Options(false, SdlDevice::kScaleAuto, [&](bool full) { told.push_back(full); }));
  PushKey(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_NONE);
  PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
  PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, 1);  // held: once only
  PushKey(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_NONE);
  // This key-up carries no Alt, yet it must be swallowed because its key-down was. Otherwise the
  // game would get the release of a key it never saw pressed.
  PushKey(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);  // Alt let go first
  EXPECT_EQ(Drain(), (std::vector<Got>{{WM_KEYDOWN, VK_MENU}, {WM_KEYUP, VK_MENU}}));
  EXPECT_TRUE(dev->Fullscreen());
  EXPECT_TRUE(IsFullscreen());
  // A single entry: had the repeat counted as another press, the mode would have switched back and
  // told would hold two.
  EXPECT_EQ(told, std::vector<bool>{true});

  // Losing the display and the focus and getting them back keeps the mode chosen.
  PushKey(SDL_KEYDOWN, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT);
  // The keypad's Enter with the right Alt switches just as the main Return with the left one does,
  // this time back to a window.
  PushKey(SDL_KEYUP, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT);
  EXPECT_EQ(Drain(), std::vector<Got>{});
  EXPECT_FALSE(IsFullscreen());
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
  // The device has been full screen once and is now a window, so coming back must restore the
  // latest choice and not the earlier one.
  dev->SetDisplayActive(false);
  dev->SetDisplayActive(true);
  SDL_Event w = {};
  w.type = SDL_WINDOWEVENT;
  w.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&w);
  w.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&w);
  // The result is not needed; the call makes the device act on the focus events before the flags
  // are read.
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
  Open(Options(true, SdlDevice::kScaleAuto));
  EXPECT_TRUE(IsFullscreen());
  // Leaving full screen here must not change the remembered mode, or the next call would have
  // nothing to go back to.
  dev->SetDisplayActive(false);
  EXPECT_FALSE(IsFullscreen());  // steps aside for message boxes
  dev->SetDisplayActive(true);
  EXPECT_TRUE(IsFullscreen());
}

TEST_F(SdlWindow, ControllerPlaysThroughTheKeys) {
  // The dummy driver's window never has the focus, without which SDL holds controllers back.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  Open(Options(false, SdlDevice::kScaleAuto));
  // Plugged in while the game runs.
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(index));
  // The test's own handle, used to work the virtual stick.
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr);
  // Lets the device take in the new controller before the first button moves; without it the early
  // presses could go unheard.
  Drain();
  auto button = [&](SDL_GameControllerButton b, bool down) {
    // Setting a virtual button only stores its state; SDL_JoystickUpdate turns the change into an
    // event. Without an update between them, a press and its release would cancel out.
    SDL_JoystickSetVirtualButton(stick, b, down ? 1 : 0);
    SDL_JoystickUpdate();
  };
  auto axis = [&](SDL_GameControllerAxis a, int value) {
    SDL_JoystickSetVirtualAxis(stick, a, static_cast<Sint16>(value));
    SDL_JoystickUpdate();
  };
  button(SDL_CONTROLLER_BUTTON_A, true);
  button(SDL_CONTROLLER_BUTTON_A, false);
  // X gives Shift. B and Start each give Escape, which is why that pair appears twice in the
  // expected list.
  button(SDL_CONTROLLER_BUTTON_X, true);
  button(SDL_CONTROLLER_BUTTON_X, false);
  button(SDL_CONTROLLER_BUTTON_B, true);
  button(SDL_CONTROLLER_BUTTON_B, false);
  button(SDL_CONTROLLER_BUTTON_START, true);
  button(SDL_CONTROLLER_BUTTON_START, false);
  // A fires in play and chooses in menus, where Space does nothing; B backs out as Escape.
  EXPECT_EQ(Drain(), (std::vector<Got>{{WM_KEYDOWN, VK_SPACE},
                                       {WM_KEYDOWN, VK_RETURN},
                                       {WM_CHAR, 13},
                                       {WM_KEYUP, VK_SPACE},
                                       {WM_KEYUP, VK_RETURN},
                                       {WM_KEYDOWN, VK_SHIFT},
                                       {WM_KEYUP, VK_SHIFT},
                                       {WM_KEYDOWN, VK_ESCAPE},
                                       {WM_KEYUP, VK_ESCAPE},
                                       {WM_KEYDOWN, VK_ESCAPE},
                                       {WM_KEYUP, VK_ESCAPE}}));

  axis(SDL_CONTROLLER_AXIS_LEFTX, 8000);  // inside the dead zone
  EXPECT_EQ(Drain(), std::vector<Got>{});
  axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 31000);          // further the same way: nothing new
  button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);  // the d-pad the same way too
  // Two sources hold the right arrow by now. Centring the stick removes one, so no WM_KEYUP may
  // come until the d-pad lets go as well; that release opens the next list.
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  EXPECT_EQ(Drain(), (std::vector<Got>{{WM_KEYDOWN, VK_RIGHT}}));  // the d-pad still holds it
  button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  // SDL's vertical axis grows downwards, so a negative value is up.
  axis(SDL_CONTROLLER_AXIS_LEFTY, -30000);
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  EXPECT_EQ(Drain(), (std::vector<Got>{{WM_KEYUP, VK_RIGHT},
                                       {WM_KEYDOWN, VK_UP},
                                       {WM_KEYDOWN, VK_LEFT},
                                       {WM_KEYDOWN, VK_DOWN}}));
  // Pulled out: whatever it held is let go.
  SDL_JoystickClose(stick);
  // Up is still held by the stick, and left and down by the d-pad, so three releases are due.
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
  std::vector<Got> released = Drain();
  // The order in which held keys are let go is not part of the rule, so they are sorted by code:
  // left 37, up 38, down 40.
  std::sort(released.begin(), released.end(),
            [](const Got& a, const Got& b) { return a.wParam < b.wParam; });
  EXPECT_EQ(released,
            (std::vector<Got>{{WM_KEYUP, VK_LEFT}, {WM_KEYUP, VK_UP}, {WM_KEYUP, VK_DOWN}}));
}

// A full press with no modifier and no text event, so a letter key brings no WM_CHAR of its own.
void Press(SDL_Keycode sym, SDL_Scancode scan) {
  PushKey(SDL_KEYDOWN, sym, scan, KMOD_NONE);
  PushKey(SDL_KEYUP, sym, scan, KMOD_NONE);
}

TEST_F(SdlWindow, BoundKeysSendTheGameTheirActionsAndBadBindingsKeepTheDefaults) {
  SdlOptions o = Options(false, 1);
  // Each entry is an action, the keys for it and the place it was written, which the warnings
  // quote. A comma separates keys, as in "Escape,Keypad 0", but a lone comma names the comma key
  // itself. Fire and turn are chosen to overlap: turn takes Space, fire's old key, while fire
  // moves to X.
  o.bindings = {{"key.fire", "x", "vortane.conf:1"},    {"key.turn", "space", "vortane.conf:2"},
                {"key.up", "W", "vortane.conf:3"},      {"key.down", "spcae", "vortane.conf:4"},
                {"key.jump", "j", "vortane.conf:5"},    {"key.level1", "", "vortane.conf:6"},
                {"key.menu", "Escape,Keypad 0", "c:7"}, {"key.confirm", ",", "c:8"}};
  Open(o);
  // An ASSERT, since the lines below index the first three warnings. They come in the order of the
  // bindings.
  ASSERT_EQ(dev->BindingWarnings().size(), 3u);
  EXPECT_NE(dev->BindingWarnings()[0].find("vortane.conf:4: key.down: no key is named \"spcae\""),
            std::string::npos)
      << dev->BindingWarnings()[0];
  EXPECT_NE(dev->BindingWarnings()[1].find("vortane.conf:5: key.jump: no such key"),
            std::string::npos)
      << dev->BindingWarnings()[1];
  EXPECT_NE(dev->BindingWarnings()[2].find("vortane.conf:6: key.level1"), std::string::npos);

  // The game still gets its own codes whatever key is pressed: X arrives as VK_SPACE, and Space as
  // VK_SHIFT.
  Press(SDLK_x, SDL_SCANCODE_X);            // fire
  Press(SDLK_SPACE, SDL_SCANCODE_SPACE);    // turn
  Press(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);  // turn's old key: nothing now
  Press(SDLK_w, SDL_SCANCODE_W);            // up
  Press(SDLK_UP, SDL_SCANCODE_UP);          // up's old keys: nothing now
  Press(SDLK_KP_8, SDL_SCANCODE_KP_8);
  Press(SDLK_DOWN, SDL_SCANCODE_DOWN);  // the bad binding left it as it was
  Press(SDLK_F1, SDL_SCANCODE_F1);      // and the empty one
  // Num Lock off: the keypad key reports Insert, and is bound by its place all the same.
  Press(SDLK_INSERT, SDL_SCANCODE_KP_0);
  Press(SDLK_COMMA, SDL_SCANCODE_COMMA);
  EXPECT_EQ(Drain(), (std::vector<Got>{{WM_KEYDOWN, VK_SPACE},
                                       {WM_KEYUP, VK_SPACE},
                                       {WM_KEYDOWN, VK_SHIFT},
                                       {WM_KEYUP, VK_SHIFT},
                                       {WM_KEYDOWN, VK_UP},
                                       {WM_KEYUP, VK_UP},
                                       {WM_KEYDOWN, VK_DOWN},
                                       {WM_KEYUP, VK_DOWN},
                                       {WM_KEYDOWN, VK_F1},
                                       {WM_KEYUP, VK_F1},
                                       {WM_KEYDOWN, VK_ESCAPE},
                                       {WM_KEYUP, VK_ESCAPE},
                                       {WM_KEYDOWN, VK_RETURN},
                                       {WM_CHAR, 13},
                                       {WM_KEYUP, VK_RETURN}}));
}

TEST_F(SdlWindow, DesktopKeysSetTheLevelsAndTakeScreenshotsUnseenByTheGame) {
  SdlOptions o = Options(false, 1);
  o.musicVolume = 50;
  o.effectsVolume = 95;
  std::vector<std::vector<uint8_t>> shots;
  o.onScreenshot = [&](const uint8_t* page, const PALETTEENTRY*) {
    // Copies the bytes, so the later comparison doesn't depend on how long the page pointer stays
    // valid.
    shots.emplace_back(page, page + 640 * 480);
  };
  Open(o);
  // One voice of the effects at full scale shows the level the mix gets.
  audio::Voice voice;
  // One stereo frame, looped, so each render reads the same sample however often level is called.
  const int16_t kSample[2] = {10000, 10000};
  voice.data = reinterpret_cast<const uint8_t*>(kSample);
  voice.frames = 1;
  voice.channels = 2;
  voice.playing = voice.looping = true;
  // The mixer runs at the voice's own rate, so resampling cannot alter the value. Declared after
  // voice, it is destroyed before it.
  audio::Mixer mixer(22050);
  voice.rate = 22050;
  mixer.Attach(&voice);
  // Renders a single frame and returns its left sample.
  auto level = [&] {
    int16_t out[2];
    mixer.Render(out, 1, true);
    return out[0];
  };
  // The gain is the square of the level: 0.95 * 0.95 = 0.9025, so 10000 becomes 9025, give or take
  // one for rounding. Nothing here hands the device's level to this mixer, so it has to arrive
  // through state the two share.
  EXPECT_NEAR(level(), 10000 * 0.95 * 0.95, 1);

  Press(SDLK_F5, SDL_SCANCODE_F5);  // music quieter
  Press(SDLK_F8, SDL_SCANCODE_F8);  // effects louder, to the top and no further
  Press(SDLK_F8, SDL_SCANCODE_F8);
  // Shows that the game saw none of the keys, and is also what makes the device handle them, so it
  // comes before the levels are read.
  EXPECT_EQ(Drain(), std::vector<Got>{});
  EXPECT_EQ(dev->MusicVolume(), 40);
  // A step is 10, so 95 would become 105 and is held at 100; the second press changes nothing.
  EXPECT_EQ(dev->EffectsVolume(), 100);
  EXPECT_EQ(level(), 10000);
  Press(SDLK_F9, SDL_SCANCODE_F9);
  EXPECT_EQ(Drain(), std::vector<Got>{});
  EXPECT_TRUE(dev->Muted());
  EXPECT_EQ(level(), 0);
  Press(SDLK_F7, SDL_SCANCODE_F7);  // a level key ends the mute
  EXPECT_EQ(Drain(), std::vector<Got>{});
  EXPECT_FALSE(dev->Muted());
  // The mute left the stored level at 100, so one step down gives 90, and 0.9 * 0.9 of 10000 is
  // 8100.
  EXPECT_NEAR(level(), 10000 * 0.9 * 0.9, 1);
  Press(SDLK_F6, SDL_SCANCODE_F6);
  EXPECT_EQ(Drain(), std::vector<Got>{});
  EXPECT_EQ(dev->MusicVolume(), 50);

  std::vector<uint8_t> page(640 * 480, 7);
  PALETTEENTRY palette[256] = {};
  // Gives the device a page to hand to onScreenshot when F10 is handled.
  dev->Present(page.data(), 640, palette, false);
  Press(SDLK_F10, SDL_SCANCODE_F10);
  EXPECT_EQ(Drain(), std::vector<Got>{});
  ASSERT_EQ(shots.size(), 1u);
  // The callback gets the page's own palette indices at 640 x 480, not the scaled picture.
  EXPECT_EQ(shots[0], page);
}

TEST_F(SdlWindow, ControllerButtonsCanBeBoundAnew) {
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SdlOptions o = Options(false, 1);
  // Three of these take effect. The binding of turn to the d-pad is refused, so X keeps Shift, as
  // the expected messages show.
  o.bindings = {{"pad.fire", "rightshoulder", "c:1"},
                {"pad.menu", "y", "c:2"},
                {"pad.turn", "dpup", "c:3"},
                {"pad.mute", "back", "c:4"}};
  Open(o);
  ASSERT_EQ(dev->BindingWarnings().size(), 1u);  // the d-pad stays the arrows
  EXPECT_NE(dev->BindingWarnings()[0].find("c:3: pad.turn"), std::string::npos);
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr);
  // The controller has to be known to the device before the loop below presses anything.
  Drain();
  for (SDL_GameControllerButton b :
       {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_B,
        SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_BACK}) {
    SDL_JoystickSetVirtualButton(stick, b, 1);
    SDL_JoystickUpdate();
    SDL_JoystickSetVirtualButton(stick, b, 0);
    SDL_JoystickUpdate();
  }
  // By default A sends both Space and Return; with fire moved to the shoulder, only its Return is
  // left. Back is pressed last and sends no message, because mute is handled by the device.
  EXPECT_EQ(Drain(), (std::vector<Got>{{WM_KEYDOWN, VK_RETURN},  // A still chooses
                                       {WM_CHAR, 13},
                                       {WM_KEYUP, VK_RETURN},
                                       {WM_KEYDOWN, VK_SPACE},  // the shoulder fires
                                       {WM_KEYUP, VK_SPACE},
                                       {WM_KEYDOWN, VK_ESCAPE},  // Y is the menu, B nothing
                                       {WM_KEYUP, VK_ESCAPE},
                                       {WM_KEYDOWN, VK_SHIFT},
                                       {WM_KEYUP, VK_SHIFT}}));
  EXPECT_TRUE(dev->Muted());
  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
}

}  // namespace
