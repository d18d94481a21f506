#include "shell/main_loop.h"

#include <cstdio>

#include "frontend/menus.h"
#include "frontend/modes.h"
#include "game/hud.h"
#include "platform/window.h"
#include "shell/startup.h"
#include "sound/music.h"
#include "video/display.h"

int32_t AppActive = 0;
int32_t FrameLimit = 1;
int32_t ShowFrameRate = 0;
int32_t RateFrameCount = 0;
uint32_t RateStartTime = 0;
uint32_t LastFrameTime = 0;
int32_t MenuDelay = 0;
int32_t MusicPollCount = 0;
uint32_t MusicServiceTime = 0;

int32_t JoyX = 0;
int32_t JoyY = 0;
int32_t JoyButton = 0;
int32_t JoySkip = 0;

namespace {

// Reduces a joystick axis to -1, 0 or +1.
int32_t JoyAxis(DWORD pos) {
  if (pos < 0x4000) return -1;
  if (pos > 0xBFFF) return 1;
  return 0;
}

// The frame-rate report: the bare number, kept here since the message line is rendered from
// it once, when posted.
char RateText[16];

}  // namespace

void PollJoystick() {
  if (JoySkip > 0) {
    JoySkip -= 1;
    JoyX = 0;
    JoyY = 0;
    JoyButton = 0;
    return;
  }
  JOYINFOEX info = {};
  info.dwSize = 52;
  info.dwFlags = JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS;
  if (joyGetPosEx(JOYSTICKID1, &info) == JOYERR_NOERROR) {
    JoyX = JoyAxis(info.dwXpos);
    JoyY = JoyAxis(info.dwYpos);
    JoyButton = (info.dwButtons & JOY_BUTTON1) != 0 ? 1 : 0;
  } else {
    // No joystick: leave it alone for a while instead of asking every frame.
    JoySkip = 30;
    JoyX = 0;
    JoyY = 0;
    JoyButton = 0;
  }
}

int32_t MainLoopPass(int32_t* exitCode) {
  // The title and main menu come up on the fourth pass, frames run or not.
  if (MenuDelay > 0) {
    MenuDelay -= 1;
    if (MenuDelay == 0) {
      if (ShowImageFile("data4.ruk", 0) == 0) {
        // The game's own words for a missing title picture, caption and all (NOT-BUGS.md).
        MessageBoxA(nullptr, "BLA", "Average Framerate:", MB_OK);
      }
      MusicSuspended = 0;
      EnterMenu(0);
      GameMode = ModeMenu;
    }
  }

  // At most one message per pass, and never a frame while messages wait.
  MSG msg = {};
  if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
      *exitCode = static_cast<int32_t>(msg.wParam);
      return 0;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return 1;
  }

  if (AppActive == 0) {
    WaitMessage();
    return 1;
  }

  uint32_t now = timeGetTime();
  bool framed = false;
  if (now - LastFrameTime > FrameGapMs || FrameLimit == 0) {
    framed = true;
    LastFrameTime = timeGetTime();
    int32_t elapsed = static_cast<int32_t>(LastFrameTime - RateStartTime);
    PollJoystick();
    RunFrame();
    RateFrameCount += 1;
    if (elapsed > 1000 && ShowFrameRate == 1) {
      // Wide product: a long run unlimited would overflow 32 bits.
      int32_t rate = static_cast<int32_t>(static_cast<int64_t>(RateFrameCount) * 1000 / elapsed);
      RateStartTime = timeGetTime();
      RateFrameCount = 0;
      std::snprintf(RateText, sizeof(RateText), "%d", rate);
      ShowMessage(RateText);
    }
  }

  // Nothing of the loop's own is due before the next frame; unlimited, every pass is one. The
  // title's four passes come at once, as ever, before the first frame is due.
  if (FrameLimit != 0 && MenuDelay == 0) {
    SetLoopDeadline(LastFrameTime + FrameGapMs + 1);
  } else {
    ClearLoopDeadline();
  }

  // The music ring is refilled from here, every 102nd active idle pass, and by a frame that
  // begins a while after the last refill: a loop that sleeps to its frames passes only once or
  // twice a frame. Both read only pass counts and frame times, which a recording holds, so a
  // playback refills where the game did.
  int32_t polls = MusicPollCount;
  MusicPollCount += 1;
  if (polls > 100) {
    MusicPollCount = 0;
    MusicServiceTime = LastFrameTime;
    MusicService();
  } else if (framed && LastFrameTime - MusicServiceTime >= MusicRefillGapMs) {
    MusicServiceTime = LastFrameTime;
    MusicService();
  }
  return 1;
}

int32_t MainLoop() {
  RateStartTime = timeGetTime();
  LastFrameTime = timeGetTime();
  MusicServiceTime = LastFrameTime;
  int32_t exitCode = 0;
  while (MainLoopPass(&exitCode) != 0) {
  }
  return exitCode;
}

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  (void)hPrevInstance;
  (void)lpCmdLine;
  // Start-up has told the user why; a failed start ends with 1.
  if (StartUp(hInstance, nCmdShow) == 0) return 1;
  // A refused priority is told with the sound's "No Voices!" box, and the game goes on
  // (NOT-BUGS.md).
  if (SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS) == 0) {
    MessageBoxA(nullptr, "BLA", "No Voices!", MB_OK);
  }
  if (SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL) == 0) {
    MessageBoxA(nullptr, "BLA", "No Voices!", MB_OK);
  }
  return MainLoop();
}
