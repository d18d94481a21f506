#pragma once
#include <cstdint>

#include "platform/types.h"

// The held-key flags. A flag is 1 while its key is held (auto-repeat sets it again); a reader
// that wants one action per press clears it itself.
struct InputFlagSet {
  int32_t KeyUp;      // Up, numeric-keypad 8
  int32_t KeyDown;    // Down, numeric-keypad 2
  int32_t KeyLeft;    // Left, numeric-keypad 4
  int32_t KeyRight;   // Right, numeric-keypad 6
  int32_t KeyShift;   // Shift
  int32_t KeySpace;   // Space
  int32_t KeyReturn;  // Return
  int32_t KeyBack;    // Backspace
  int32_t KeyAlt;     // Alt
};
extern InputFlagSet InputFlags;

extern int32_t CharPending;    // 1 when a typed character waits for the name entry
extern int32_t PendingChar;    // wParam of the last WM_CHAR
extern int32_t EscapeLatch;    // 1 from an Escape key-down until its key-up
extern int32_t FatalPending;   // 1 once FatalError has been called
extern const char* FatalText;  // the text of the last FatalError

// The window procedure of the game's one window.
LRESULT WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Ends the program after an unrecoverable error: the window is asked to close, and the text is
// shown once the display has been released. The text must stay valid until the program ends.
void FatalError(const char* text);
