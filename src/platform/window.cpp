/*
 * Plays the Windows window and message calls on top of the current Device. Pump turns device
 * events into posted messages, Take picks them out for PeekMessageA and GetMessageA, and
 * DispatchMessageA hands them to the window procedure through Send; creating, showing and
 * destroying a window call the procedure directly, past the queue. All of it shares one
 * WindowState, and a quit is kept there as a flag instead of a queued message. A class has to be
 * registered before a window of it can be created. Clocks, the joystick, message boxes and
 * sleeping are passed on to the device.
 */
#include "platform/window.h"

#include <strings.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/faults.h"
#include "platform/internal.h"

namespace {

struct WindowClass {
  std::string name;
  WNDPROC proc;
  UINT style;
};

// An HWND is the address of one of these. A destroyed window stays in the list with alive false,
// so its address is not handed out again and old handles still compare as dead until ResetWindows.
struct Window {
  WNDPROC proc = nullptr;
  bool alive = true;
  // Set while DestroyWindow sends its messages: the window still receives them, but gets no more
  // device input.
  bool destroying = false;
  bool visible = false;
  bool activated = false;
};

struct WindowState {
  std::vector<WindowClass> classes;
  std::vector<std::unique_ptr<Window>> windows;
  std::deque<MSG> queue;
  // WM_QUIT waits here instead of in queue, so it comes after the queued messages and clearing a
  // window's messages cannot drop it.
  bool quitPending = false;
  int quitCode = 0;
  HCURSOR cursor = nullptr;
  // Indexed by the low byte of the key code; tells a first press from an auto-repeat.
  bool keyDown[256] = {};
};

WindowState& State() {
  // Never destroyed: a device going away at exit still resets it.
  static auto* state = new WindowState;
  return *state;
}

// Atomic, so another thread can read it through PlatformAppActive while Pump changes it.
std::atomic<bool> appActive{true};

// Stand-in handles: only ever compared, never dereferenced.
char moduleTag;
char cursorTag;
char iconTag;

// Compares addresses without following hwnd, so an unknown handle gives nullptr. Destroyed windows
// are still found; Live leaves them out.
Window* Find(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  for (auto& w : State().windows) {
    if (reinterpret_cast<HWND>(w.get()) == hwnd) return w.get();
  }
  return nullptr;
}

Window* Live(HWND hwnd) {
  Window* w = Find(hwnd);
  return (w != nullptr && w->alive) ? w : nullptr;
}

// Calls the window procedure at once.
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Live(hwnd);
  if (w == nullptr || w->proc == nullptr) return 0;
  return w->proc(hwnd, msg, wParam, lParam);
}

// Device input goes to the newest live window.
HWND MainWindow() {
  auto& ws = State().windows;
  for (auto it = ws.rbegin(); it != ws.rend(); ++it) {
    if ((*it)->alive && !(*it)->destroying) return reinterpret_cast<HWND>(it->get());
  }
  return nullptr;
}

void Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MSG m = {};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = timeGetTime();
  State().queue.push_back(m);
}

// Moves what the device has into the queue.
void Pump() {
  DeviceEvent ev;
  while (platform::Dev().PollEvent(&ev)) {
    HWND main = MainWindow();
    switch (ev.type) {
      case DeviceEvent::kKeyDown: {
        int vk = ev.value & 0xFF;
        // lParam: repeat count 1; bit 30 says the key was already down (auto-repeat).
        LPARAM lp = 1 | (State().keyDown[vk] ? (LPARAM{1} << 30) : 0);
        // Kept up to date even with no window to tell, so that a window created later gets the
        // right repeat bit.
        State().keyDown[vk] = true;
        if (main != nullptr) Post(main, WM_KEYDOWN, static_cast<WPARAM>(ev.value), lp);
        break;
      }
      case DeviceEvent::kKeyUp: {
        State().keyDown[ev.value & 0xFF] = false;
        LPARAM lp = 1 | (LPARAM{1} << 30) | (LPARAM{1} << 31);
        if (main != nullptr) Post(main, WM_KEYUP, static_cast<WPARAM>(ev.value), lp);
        break;
      }
      case DeviceEvent::kChar:
        if (main != nullptr) Post(main, WM_CHAR, static_cast<WPARAM>(ev.value), 1);
        break;
      case DeviceEvent::kFocus:
        appActive = ev.value != 0;
        if (!appActive) {
          // The releases of keys held now may never be reported here; left set, the next press of
          // such a key would be marked as a repeat.
          for (bool& k : State().keyDown) k = false;
        }
        if (main != nullptr) Post(main, WM_ACTIVATEAPP, ev.value != 0 ? 1 : 0, 0);
        break;
      case DeviceEvent::kClose:
        if (main != nullptr) Post(main, WM_CLOSE, 0, 0);
        break;
      case DeviceEvent::kQuit:
        PostQuitMessage(ev.value);
        break;
      case DeviceEvent::kNone:
        break;
    }
  }
}

// A null hwnd matches messages of every window and lo = hi = 0 every message; otherwise both ends
// of the range count, so 0x0100 to 0x0101 takes key presses and releases but not WM_CHAR.
bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  if (hwnd != nullptr && m.hwnd != hwnd) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

// The first waiting message that passes the filter; WM_QUIT once nothing else waits.
bool Take(MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove) {
  auto& q = State().queue;
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (Matches(*it, hwnd, lo, hi)) {
      if (out != nullptr) *out = *it;
      if (remove) q.erase(it);
      return true;
    }
  }
  // The window filter is not applied to the quit, the message range is: a caller asking for
  // WM_KEYDOWN alone does not see it.
  if (State().quitPending && ((lo == 0 && hi == 0) || (WM_QUIT >= lo && WM_QUIT <= hi))) {
    if (out != nullptr) {
      *out = MSG{};
      out->message = WM_QUIT;
      out->wParam = static_cast<WPARAM>(State().quitCode);
      out->time = timeGetTime();
    }
    if (remove) State().quitPending = false;
    return true;
  }
  return false;
}

bool AnythingWaits() {
  return !State().queue.empty() || State().quitPending;
}

}  // namespace

namespace platform {

// Drops the windows without sending them WM_DESTROY; every handle given out before is invalid
// afterwards.
void ResetWindows() {
  WindowState& s = State();
  s.classes.clear();
  s.windows.clear();
  s.queue.clear();
  s.quitPending = false;
  s.quitCode = 0;
  s.cursor = nullptr;
  for (bool& k : s.keyDown) k = false;
  appActive = true;
}

void SyncFocus() {
  Device* dev = InstalledDevice();
  appActive = dev == nullptr || dev->HasFocus();
}

// Off when the variable is unset, empty or exactly "0"; other values, "00" included, switch it on.
bool DebugToStderr() {
  const char* v = std::getenv("VORTANE_DEBUG");
  return v != nullptr && v[0] != '\0' && !(v[0] == '0' && v[1] == '\0');
}

}  // namespace platform

bool PlatformAppActive() {
  return appActive;
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpfnWndProc == nullptr) return 0;
  auto& classes = State().classes;
  for (auto& c : classes) {
    if (strcasecmp(c.name.c_str(), wc->lpszClassName) == 0) return 0;  // already registered
  }
  classes.push_back({wc->lpszClassName, wc->lpfnWndProc, wc->style});
  return static_cast<ATOM>(0xC000 + classes.size());
}

HWND CreateWindowExA(DWORD /*exStyle*/, const char* className, const char* /*windowName*/,
                     DWORD style, int /*x*/, int /*y*/, int /*width*/, int /*height*/,
                     HWND /*parent*/, HMENU /*menu*/, HINSTANCE /*instance*/, void* /*param*/) {
  if (className == nullptr) return nullptr;
  const WindowClass* cls = nullptr;
  for (auto& c : State().classes) {
    if (strcasecmp(c.name.c_str(), className) == 0) cls = &c;
  }
  if (cls == nullptr) return nullptr;
  auto w = std::make_unique<Window>();
  // Copied now: the WM_CREATE handler may register a class, which can move the vector cls points
  // into.
  w->proc = cls->proc;
  HWND hwnd = reinterpret_cast<HWND>(w.get());
  // The window must be in the list before WM_CREATE, as Send looks it up there. Moving the
  // unique_ptr leaves the Window, and with it the handle, where it was.
  State().windows.push_back(std::move(w));
  if (Send(hwnd, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if ((style & WS_VISIBLE) != 0) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

BOOL ShowWindow(HWND hwnd, int cmdShow) {
  Window* w = Live(hwnd);
  if (w == nullptr) return FALSE;
  BOOL was = w->visible ? TRUE : FALSE;
  w->visible = cmdShow != SW_HIDE;
  // Showing the window activates the application: it hears so at once.
  if (w->visible && !w->activated && appActive) {
    // Set before sending, so a handler that calls ShowWindow again does not get a second
    // activation.
    w->activated = true;
    Send(hwnd, WM_ACTIVATEAPP, 1, 0);
  }
  return was;
}

BOOL UpdateWindow(HWND hwnd) {
  return Live(hwnd) != nullptr ? TRUE : FALSE;
}

HWND SetFocus(HWND hwnd) {
  HWND previous = MainWindow();
  if (Live(hwnd) == nullptr) return nullptr;
  return previous;
}

BOOL IsWindow(HWND hwnd) {
  return Live(hwnd) != nullptr ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND hwnd) {
  Window* w = Live(hwnd);
  if (w == nullptr || w->destroying) return FALSE;
  // A handler that calls DestroyWindow again gets FALSE instead of recursing. alive must stay true
  // until both messages are out, or Send would drop them.
  w->destroying = true;
  Send(hwnd, WM_DESTROY, 0, 0);
  Send(hwnd, WM_NCDESTROY, 0, 0);
  w->alive = false;
  // Cleared last, so that messages the handlers posted to the dying window go as well.
  auto& q = State().queue;
  for (auto it = q.begin(); it != q.end();) {
    it = (it->hwnd == hwnd) ? q.erase(it) : it + 1;
  }
  return TRUE;
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (msg == WM_CLOSE) DestroyWindow(hwnd);
  return 0;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null hwnd is accepted: the message can be retrieved, but DispatchMessageA reaches no
  // procedure with it.
  if (hwnd != nullptr && Live(hwnd) == nullptr) return FALSE;
  if (msg == WM_QUIT) {
    PostQuitMessage(static_cast<int>(wParam));
    return TRUE;
  }
  Post(hwnd, msg, wParam, lParam);
  return TRUE;
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  Pump();
  if (Take(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)) return TRUE;
  platform::Dev().Idle();
  return FALSE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  MSG local;
  // A null msg still needs somewhere to put the message, since the result depends on whether it is
  // WM_QUIT.
  MSG* out = msg != nullptr ? msg : &local;
  for (;;) {
    Pump();
    if (Take(out, hwnd, filterMin, filterMax, true)) return out->message == WM_QUIT ? 0 : 1;
    platform::Dev().WaitEvent();
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr) return FALSE;
  // Characters are posted with their key already (the device knows the typed text).
  return (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) return 0;
  return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL WaitMessage() {
  Pump();
  // A message already queued or a pending quit ends the wait at once. The device may wake without
  // one, hence the loop.
  while (!AnythingWaits()) {
    platform::Dev().WaitEvent();
    Pump();
  }
  return TRUE;
}

void SetLoopDeadline(uint32_t dueMs) {
  platform::Dev().SetIdleDeadline(true, dueMs);
}

void ClearLoopDeadline() {
  platform::Dev().SetIdleDeadline(false, 0);
}

void PostQuitMessage(int exitCode) {
  State().quitPending = true;
  State().quitCode = exitCode;
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  if (owner != nullptr && Find(owner) == nullptr) owner = nullptr;
  return platform::Dev().MessageBox(owner, text != nullptr ? text : "",
                                    caption != nullptr ? caption : "", type);
}

void OutputDebugStringA(const char* text) {
  if (text == nullptr) return;
  platform::Dev().DebugOutput(text);
  if (platform::DebugToStderr()) std::fputs(text, stderr);
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = State().cursor;
  State().cursor = cursor;
  platform::Dev().ShowCursor(cursor != nullptr);
  return previous;
}

HICON LoadIconA(HINSTANCE instance, const char* /*name*/) {
  // The program carries no icons of its own; only the stock ones exist.
  if (instance != nullptr) return nullptr;
  return reinterpret_cast<HICON>(&iconTag);
}

HCURSOR LoadCursorA(HINSTANCE instance, const char* /*name*/) {
  if (instance != nullptr) return nullptr;
  return reinterpret_cast<HCURSOR>(&cursorTag);
}

int GetSystemMetrics(int index) {
  int w = 0, h = 0;
  platform::Dev().ScreenSize(&w, &h);
  if (index == SM_CXSCREEN) return w;
  if (index == SM_CYSCREEN) return h;
  return 0;
}

HMODULE GetModuleHandleA(const char* /*name*/) {
  return reinterpret_cast<HMODULE>(&moduleTag);
}

HANDLE GetCurrentProcess() {
  // Pseudo handles are small negative numbers, as the platform defines them.
  return reinterpret_cast<HANDLE>(intptr_t{-1});  // NOLINT(performance-no-int-to-ptr)
}
HANDLE GetCurrentThread() {
  return reinterpret_cast<HANDLE>(intptr_t{-2});  // NOLINT(performance-no-int-to-ptr)
}

// Accepted without change: real-time scheduling of a spinning thread would starve the desktop.
BOOL SetPriorityClass(HANDLE /*process*/, DWORD /*priorityClass*/) {
  FaultSource* faults = platform::Dev().Faults();
  // A device without a fault source grants every request.
  return faults && faults->PriorityRefused() ? FALSE : TRUE;
}

BOOL SetThreadPriority(HANDLE /*thread*/, int /*priority*/) {
  FaultSource* faults = platform::Dev().Faults();
  return faults && faults->PriorityRefused() ? FALSE : TRUE;
}

DWORD timeGetTime() {
  return platform::Dev().TimeMs();
}
DWORD GetTickCount() {
  return platform::Dev().TickCountMs();
}
void Sleep(DWORD ms) {
  platform::Dev().Sleep(ms);
}

MMRESULT joyGetPosEx(UINT joystickId, JOYINFOEX* info) {
  if (info == nullptr) return JOYERR_PARMS;
  return platform::Dev().Joystick(joystickId, info);
}
