#include "shell/wndproc.h"

#include "frontend/menus.h"
#include "frontend/modes.h"
#include "game/level.h"
#include "game/player.h"
#include "platform/window.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "sound/effects.h"
#include "video/display.h"

InputFlagSet InputFlags = {};
int32_t CharPending = 0;
int32_t PendingChar = 0;
int32_t EscapeLatch = 0;
int32_t FatalPending = 0;
const char* FatalText = nullptr;

namespace {

// The held-key flag of a virtual key, or none. Two keys share each direction.
int32_t* KeyFlag(WPARAM key) {
  switch (key) {
    case VK_UP:
    case VK_NUMPAD8:
      return &InputFlags.KeyUp;
    case VK_DOWN:
    case VK_NUMPAD2:
      return &InputFlags.KeyDown;
    case VK_LEFT:
    case VK_NUMPAD4:
      return &InputFlags.KeyLeft;
    case VK_RIGHT:
    case VK_NUMPAD6:
      return &InputFlags.KeyRight;
    case VK_SHIFT:
      return &InputFlags.KeyShift;
    case VK_SPACE:
      return &InputFlags.KeySpace;
    case VK_RETURN:
      return &InputFlags.KeyReturn;
    case VK_BACK:
      return &InputFlags.KeyBack;
    case VK_MENU:
      return &InputFlags.KeyAlt;
    default:
      return nullptr;
  }
}

void EscapeDown() {
  // Still held from before: auto-repeat does not act.
  if (EscapeLatch == 1) return;
  EscapeLatch = 1;
  if (GameMode == ModePlay) {
    SaveScreen();  // the frozen game is the in-game menu's backdrop
    EnterMenu(2);
  } else if (GameMode == ModeStill) {
    if (ShowImageFile("data4.ruk", 0) == 0) {
      // The game's own words for a missing title picture, caption and all (NOT-BUGS.md).
      MessageBoxA(nullptr, "BLA", "Average Framerate:", MB_OK);
    }
    EnterMenu(0);
  } else if (GameMode == ModeMenu && CurrentMenu == 0) {
    EnterMenu(1);
  } else if (GameMode == ModeMenu && CurrentMenu == 1) {
    EnterMenu(0);
  } else if (GameMode == ModeMenu && CurrentMenu == 2) {
    GameMode = ModePlay;
  }
}

void LevelKey(int32_t n) {
  // Level is 0 until the first game has started. Score and lives carry over to the new level:
  // a level select kept as it was (NOT-BUGS.md).
  if (Level != n && Level != 0) {
    EndLevel();
    StartLevel(n);
  }
}

void KeyDownMessage(WPARAM key) {
  if (int32_t* flag = KeyFlag(key)) *flag = 1;
  switch (key) {
    case VK_ESCAPE:
      EscapeDown();
      break;
    case VK_F1:
      LevelKey(1);
      break;
    case VK_F2:
      LevelKey(2);
      break;
    case VK_F3:
      LevelKey(3);
      break;
    default:
      break;
  }
}

void KeyUpMessage(WPARAM key) {
  if (int32_t* flag = KeyFlag(key)) *flag = 0;
  switch (key) {
    case VK_ESCAPE:
      if (EscapeLatch == 1) EscapeLatch = 0;
      break;
    case VK_F11:
      SoundPlay(SoundShot, PlayModeVoice);
      ShowFrameRate = ShowFrameRate == 1 ? 0 : 1;
      break;
    case VK_F12:
      SoundPlay(SoundShot, PlayModeVoice);
      FrameLimit = FrameLimit == 1 ? 0 : 1;
      break;
    default:
      break;
  }
}

}  // namespace

LRESULT WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      break;
    case WM_DESTROY:
      // Sound first, then the display; the fatal text is shown once exclusive mode is gone.
      SoundShutdown();
      ReleaseDisplay();
      if (FatalPending == 1) MessageBoxA(nullptr, FatalText, "Fatal Error", MB_OK);
      PostQuitMessage(0);
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_ACTIVATEAPP:
      AppActive = static_cast<int32_t>(wParam);
      break;
    case WM_SETCURSOR:
      SetCursor(nullptr);
      return 1;
    case WM_KEYDOWN:
      if (wParam >= 8 && wParam <= 114) KeyDownMessage(wParam);
      break;
    case WM_KEYUP:
      if (wParam >= 8 && wParam <= 123) KeyUpMessage(wParam);
      break;
    case WM_CHAR:
      CharPending = 1;
      PendingChar = static_cast<int32_t>(wParam);
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      // The mouse has no role in the game.
      return 1;
    default:
      break;
  }
  return DefWindowProcA(hWnd, message, wParam, lParam);
}

void FatalError(const char* text) {
  FatalPending = 1;
  FatalText = text;
  PostMessageA(DisplayState.Window, WM_CLOSE, 0, 0);
}
