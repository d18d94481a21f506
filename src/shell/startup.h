#pragma once
#include <cstdint>

#include "platform/display.h"
#include "platform/types.h"

// Creates the window and display, sets up sound, loads every image and registers every tile,
// glyph and frame. Returns 1 when everything needed is in place, 0 after a fatal failure (the
// user has been told and the window destroyed).
int32_t StartUp(HINSTANCE hInstance, int32_t nCmdShow);

// The window and the display objects; 1 or 0. Shows nothing itself.
int32_t InitDisplay(HINSTANCE hInstance, int32_t nCmdShow);

// Releases the display, tells the user in a box owned by the window, destroys the window.
// Returns 0.
int32_t StartUpFailed(HWND window, const char* text);

// Releases what exists of the display objects. Safe to call twice.
void ReleaseDisplay();

// Colour-fills a whole surface with 0, repeated until it takes; a fill that keeps failing (a
// surface lost at that moment) is given up after FillRetryLimit tries rather than hang. 1 when
// filled, 0 when given up.
int32_t FillBlack(IDirectDrawSurface* surface);

// How often the colour fills of start-up and ClearScreen are tried before giving up.
constexpr int32_t FillRetryLimit = 1000;
