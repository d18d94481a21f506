#pragma once
#include <cstdint>

#include "platform/types.h"

// The main loop's state. The window procedure writes AppActive, FrameLimit and ShowFrameRate;
// the loop and the frame read them.
extern int32_t AppActive;          // 1 while the application is active (WM_ACTIVATEAPP)
extern int32_t FrameLimit;         // 1: a frame only after more than 30 ms; 0: every idle pass
extern int32_t ShowFrameRate;      // 1: report the frame rate about once a second
extern int32_t RateFrameCount;     // frames since the last frame-rate report
extern uint32_t RateStartTime;     // timeGetTime of the last report
extern uint32_t LastFrameTime;     // timeGetTime at which the last frame began
extern int32_t MenuDelay;          // loop passes left before the title and main menu come up
extern int32_t MusicPollCount;     // active idle passes toward the next MusicService
extern uint32_t MusicServiceTime;  // timeGetTime of the last MusicService from the loop

// A frame begins once more than this has passed since the last began.
constexpr uint32_t FrameGapMs = 30;
// A frame refills the music when the passes have not for this long; the ring holds 6.8 s.
constexpr uint32_t MusicRefillGapMs = 250;

// Joystick 1, polled before every frame. Nothing in the game reads these: the keyboard drives
// the ship and the menus.
extern int32_t JoyX;       // -1, 0, +1
extern int32_t JoyY;       // -1, 0, +1
extern int32_t JoyButton;  // 0 or 1
extern int32_t JoySkip;    // polls left to skip after a failed one

// The whole life of the process: start-up, then the loop until WM_QUIT. Returns the quit
// message's wParam.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

// The loop after start-up: sets the clocks, then runs passes until WM_QUIT; returns its
// wParam.
int32_t MainLoop();

// One pass of the loop. Returns 1 to go on, 0 when WM_QUIT arrived (its wParam is then in
// *exitCode).
int32_t MainLoopPass(int32_t* exitCode);

// The joystick poll made before each frame.
void PollJoystick();
