// The whole game on the SDL device (dummy video driver) played with a controller alone: from
// the main menu into a game, flying, firing, and into the in-game menu.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "embedded_resources.h"
#include "frontend/menus.h"
#include "frontend/modes.h"
#include "game/player.h"
#include "platform/device/sdl.h"
#include "platform/locations.h"
#include "platform/window.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "shell/wndproc.h"
#include "video/display.h"

namespace {

namespace fs = std::filesystem;

// Runs main-loop passes until done() holds or ms of real time have gone; done()'s last answer.
bool RunUntil(const std::function<bool()>& done, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  int32_t code = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    if (MainLoopPass(&code) == 0) return done();
  }
  return done();
}

TEST(ControllerPlay, MenuIntoAGameFlyFireAndTheInGameMenu) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // The dummy driver's window never has the focus, without which SDL holds controllers back.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  fs::path user = fs::path(testing::TempDir()) / ("vortane_pad_" + std::to_string(getpid()));
  SetFileLocations({{VORTANE_GAME_DIR}, user.string(), false});
  SdlOptions options;
  options.fullscreen = false;
  options.sound = false;
  SdlDevice dev(options);
  ASSERT_TRUE(dev.Init()) << dev.Error();
  SetDevice(&dev);
  RegisterEmbeddedResources();
  ASSERT_NE(StartUp(nullptr, 1), 0);

  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  ASSERT_NE(pad, nullptr);
  auto hold = [&](SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(pad, b, down ? 1 : 0);
  };
  auto press = [&](SDL_GameControllerButton b) {
    hold(b, true);
    RunUntil([] { return false; }, 100);
    hold(b, false);
  };

  ASSERT_TRUE(RunUntil([] { return GameMode == ModeMenu && CurrentMenu == 0; }, 5000));
  EXPECT_EQ(MenuSelection, 0);     // "Start Game"
  press(SDL_CONTROLLER_BUTTON_A);  // A chooses
  ASSERT_TRUE(RunUntil([] { return GameMode == ModePlay; }, 10000)) << "mode " << GameMode;

  // The stick pushed to the left: the ship speeds up that way.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32000);
  EXPECT_TRUE(RunUntil([] { return VelX < 0; }, 3000)) << "VelX " << VelX;
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
  // A fires.
  hold(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_TRUE(RunUntil([] { return FireCooldown > 0; }, 3000));
  hold(SDL_CONTROLLER_BUTTON_A, false);
  // Start is Escape: the in-game menu.
  press(SDL_CONTROLLER_BUTTON_START);
  EXPECT_TRUE(RunUntil([] { return GameMode == ModeMenu && CurrentMenu == 2; }, 3000))
      << "mode " << GameMode << " menu " << CurrentMenu;
  // B backs out of it, as Escape does (once Start's release has been taken).
  RunUntil([] { return false; }, 100);
  press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_TRUE(RunUntil([] { return GameMode == ModePlay; }, 3000)) << "mode " << GameMode;

  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
  PostMessageA(DisplayState.Window, WM_CLOSE, 0, 0);
  RunUntil([] { return false; }, 2000);
  SetDevice(nullptr);
  SetFileLocations(FileLocations{});
  fs::remove_all(user);
}

}  // namespace
