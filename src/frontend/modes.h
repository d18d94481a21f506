#pragma once
#include <cstdint>

// The program's mode and the frame dispatcher.
constexpr int32_t ModeStill = 0;      // a still picture waits for a key
constexpr int32_t ModePlay = 1;       // the game runs
constexpr int32_t ModeMenu = 2;       // a menu over the picture in SurfaceSlot 0
constexpr int32_t ModeNameEntry = 3;  // a name for the high-score table

extern int32_t GameMode;
extern int32_t InFrame;  // 1 while RunFrame is at work

// One frame of the current mode; called by the main loop.
void RunFrame();
// Told after every frame RunFrame ran (tools that watch a run count frames with it).
using FrameTraceFn = void (*)();
extern FrameTraceFn FrameTrace;

// The one way into the menus: 0 main menu, 1 exit confirmation, 2 in-game menu.
void EnterMenu(int32_t n);

// The ModePlay frame: update, camera, draw in ten layers, HUD, removal, flip.
void PlayFrame();
