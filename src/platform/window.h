// Windows, the message queue, message boxes, debug output, priorities, clocks and the joystick.
//
// One thread: the queue is filled from the current Device (keys, characters, focus, close
// requests) whenever PeekMessageA, GetMessageA or WaitMessage look at it. Device focus changes
// arrive as posted WM_ACTIVATEAPP; showing a window while the application has the focus sends
// WM_ACTIVATEAPP 1 to it at once. Typed characters arrive as posted WM_CHAR right after their
// key's WM_KEYDOWN, so TranslateMessage has nothing left to do. Every key, Alt and F10
// included, arrives as WM_KEYDOWN / WM_KEYUP (there are no system-key messages).
#pragma once

#include "platform/types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
};

// Joystick record: 13 words, 52 bytes.
struct JOYINFOEX {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwXpos;
  DWORD dwYpos;
  DWORD dwZpos;
  DWORD dwRpos;
  DWORD dwUpos;
  DWORD dwVpos;
  DWORD dwButtons;
  DWORD dwButtonNumber;
  DWORD dwPOV;
  DWORD dwReserved1;
  DWORD dwReserved2;
};
using LPJOYINFOEX = JOYINFOEX*;

// Window messages.
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_USER = 0x0400;

// Virtual-key codes.
constexpr int VK_BACK = 8;
constexpr int VK_TAB = 9;
constexpr int VK_RETURN = 13;
constexpr int VK_SHIFT = 16;
constexpr int VK_CONTROL = 17;
constexpr int VK_MENU = 18;
constexpr int VK_PAUSE = 19;
constexpr int VK_CAPITAL = 20;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_PRIOR = 33;
constexpr int VK_NEXT = 34;
constexpr int VK_END = 35;
constexpr int VK_HOME = 36;
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;
constexpr int VK_INSERT = 45;
constexpr int VK_DELETE = 46;
// '0'..'9' are 48..57 and 'A'..'Z' are 65..90, as their characters; keypad digit n is
// VK_NUMPAD0 + n.
constexpr int VK_NUMPAD0 = 96;
constexpr int VK_NUMPAD1 = 97;
constexpr int VK_NUMPAD2 = 98;
constexpr int VK_NUMPAD4 = 100;
constexpr int VK_NUMPAD6 = 102;
constexpr int VK_NUMPAD8 = 104;
constexpr int VK_MULTIPLY = 106;
constexpr int VK_ADD = 107;
constexpr int VK_SUBTRACT = 109;
constexpr int VK_DECIMAL = 110;
constexpr int VK_DIVIDE = 111;
constexpr int VK_F1 = 112;
constexpr int VK_F2 = 113;
constexpr int VK_F3 = 114;
constexpr int VK_F10 = 121;
constexpr int VK_F11 = 122;
constexpr int VK_F12 = 123;

// PeekMessageA
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// MessageBoxA
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONWARNING = 0x0030;
constexpr int IDOK = 1;

// Class and window styles, show commands.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// GetSystemMetrics
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// Stock icon and cursor numbers.
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDC_ARROW MAKEINTRESOURCEA(32512)

// Priorities. Requests are best effort: the layer never gives the thread real-time
// scheduling (a spinning real-time thread starves the desktop and the sound server).
constexpr DWORD REALTIME_PRIORITY_CLASS = 0x0100;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// Joystick
constexpr UINT JOYSTICKID1 = 0;
constexpr DWORD JOY_RETURNX = 0x0001;
constexpr DWORD JOY_RETURNY = 0x0002;
constexpr DWORD JOY_RETURNBUTTONS = 0x0080;
constexpr DWORD JOY_BUTTON1 = 0x0001;
constexpr DWORD JOY_BUTTON2 = 0x0002;
constexpr MMRESULT JOYERR_NOERROR = 0;
constexpr MMRESULT JOYERR_PARMS = 165;
constexpr MMRESULT JOYERR_UNPLUGGED = 167;

ATOM RegisterClassA(const WNDCLASSA* wc);
// Sends WM_CREATE to the window procedure before returning; nullptr when the class is unknown
// or WM_CREATE returned -1.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                     int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* param);
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL UpdateWindow(HWND hwnd);
HWND SetFocus(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// Sends WM_DESTROY (then WM_NCDESTROY) to the window procedure; its queued messages go.
BOOL DestroyWindow(HWND hwnd);
// WM_CLOSE destroys the window; everything else returns 0.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Nonzero when a message is waiting (filtered by window and message range; 0, 0 = all).
// Finding none lets the device idle: the headless clock advances 1 ms; SDL waits for input
// until the loop's deadline (below), or for at most 1 ms without one.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Blocks until a message is waiting and removes it; returns 0 for WM_QUIT.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
// Blocks until a new message arrives.
BOOL WaitMessage();
// Not Windows: the loop has nothing of its own to do before timeGetTime() reaches dueMs, so an
// idle PeekMessageA may wait until then (or until input comes) instead of returning at once.
// Holds until replaced or cleared.
void SetLoopDeadline(uint32_t dueMs);
void ClearLoopDeadline();
// WM_QUIT (wParam = exitCode) is retrieved once the queue holds nothing else.
void PostQuitMessage(int exitCode);
// Blocks until the box is closed; returns IDOK.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
// Recorded by the device; printed to stderr only when VORTANE_DEBUG is set.
void OutputDebugStringA(const char* text);
// nullptr hides the mouse pointer.
HCURSOR SetCursor(HCURSOR cursor);
HICON LoadIconA(HINSTANCE instance, const char* name);
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
int GetSystemMetrics(int index);
// nullptr or any name: the program's own module.
HMODULE GetModuleHandleA(const char* name);
HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();
// Best effort, never real-time; nonzero unless the device refuses (the headless device can be
// told to, for tests).
BOOL SetPriorityClass(HANDLE process, DWORD priorityClass);
BOOL SetThreadPriority(HANDLE thread, int priority);
// Milliseconds, unsigned 32-bit, wrapping; only differences mean anything.
DWORD timeGetTime();
// Milliseconds since the machine started.
DWORD GetTickCount();
void Sleep(DWORD ms);
MMRESULT joyGetPosEx(UINT joystickId, JOYINFOEX* info);

// False while the application lacks the focus (the audio mixer mutes then).
bool PlatformAppActive();
