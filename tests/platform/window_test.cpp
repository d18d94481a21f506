/*
 * Tests the window, message, clock and system calls on a headless device whose time is simulated.
 * A test posts messages or scripts input for a given millisecond, then reads the queue itself or
 * lets RunLoop do it, while Recorder adds each message it receives to the shared list seen. The
 * clock moves on when the program waits, sleeps or finds the queue empty, so scripted events
 * arrive at exact times without real delays.
 */
#include <string>
#include <vector>

#include "fixture.h"

namespace {

struct Seen {
  UINT msg;
  WPARAM wParam;
};
std::vector<Seen> seen;

// The exit code 7 shows that a run ended through WM_DESTROY. A run ended by the stop time returns
// 0 instead.
LRESULT Recorder(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  seen.push_back({msg, wParam});
  if (msg == WM_DESTROY) PostQuitMessage(7);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class WindowTest : public HeadlessTest {
 protected:
  // The base set-up comes first. The list is cleared each time because it outlives the single
  // test.
  void SetUp() override {
    HeadlessTest::SetUp();
    seen.clear();
  }
  // The main loop's way: peek without removing, then get, translate and dispatch.
  // Returns the exit code once WM_QUIT arrives.
  int RunLoop(int maxPasses = 100000) {
    // The limit turns a loop that never gets WM_QUIT into a result of -1 instead of a hang.
    for (int i = 0; i < maxPasses; ++i) {
      MSG m;
      if (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
        // GetMessageA returns 0 for WM_QUIT only after filling in m, so wParam holds the exit
        // code.
        if (!GetMessageA(&m, nullptr, 0, 0)) return static_cast<int>(m.wParam);
        TranslateMessage(&m);
        DispatchMessageA(&m);
      } else if (!PlatformAppActive()) {
        // Reached when the queue is empty and the application is inactive. An active one goes
        // round again, and each empty peek moves the clock by a millisecond, so scripted events
        // still come due.
        WaitMessage();
      }
    }
    return -1;
  }
};

TEST_F(WindowTest, CreationSendsCreateAndShowingActivates) {
  HWND hwnd = MakeWindow(&Recorder);
  ASSERT_NE(hwnd, nullptr);
  // Creation calls the procedure directly, with no message loop running. Just WM_CREATE is
  // expected, without the other messages Windows sends around it.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].msg, WM_CREATE);
  ShowWindow(hwnd, SW_SHOW);
  ShowWindow(hwnd, SW_SHOW);
  ASSERT_EQ(seen.size(), 2u);  // once, not per show
  EXPECT_EQ(seen[1].msg, WM_ACTIVATEAPP);
  EXPECT_EQ(seen[1].wParam, 1u);
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
}

TEST_F(WindowTest, PeekWithoutRemovingKeepsTheOrder) {
  HWND hwnd = MakeWindow(&Recorder);
  PostMessageA(hwnd, WM_USER + 1, 1, 0);
  PostMessageA(hwnd, WM_USER + 2, 2, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 1);  // still first
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 2);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  // A range filter skips what lies outside it.
  PostMessageA(hwnd, WM_USER + 1, 0, 0);
  PostMessageA(hwnd, WM_USER + 5, 0, 0);
  // WM_USER + 1 was posted first and would be returned here without the filter.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 5, WM_USER + 5, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 5);
}

TEST_F(WindowTest, CloseDestroysThenQuits) {
  HWND hwnd = MakeWindow(&Recorder);
  ShowWindow(hwnd, SW_SHOW);
  PostMessageA(hwnd, WM_USER, 0, 0);
  dev.Close(5);
  // Nothing in the test destroys the window itself. The close request reaches the default
  // handling, that destroys the window, and Recorder then posts the quit with 7.
  EXPECT_EQ(RunLoop(), 7);
  std::vector<UINT> order;
  // Picks out the three messages whose order matters and passes over the rest, such as the
  // activation.
  for (auto& e : seen) {
    if (e.msg == WM_USER || e.msg == WM_CLOSE || e.msg == WM_DESTROY) order.push_back(e.msg);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(dev.StoppedByTime());
  EXPECT_GE(dev.NowMs(), 5u);
}

TEST_F(WindowTest, QuitComesAfterWaitingMessages) {
  HWND hwnd = MakeWindow(&Recorder);
  // Posted before WM_USER yet delivered after it: the quit waits until no other message is left.
  PostQuitMessage(3);
  PostMessageA(hwnd, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER);
  EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(WindowTest, ScriptedInputArrivesAtItsTime) {
  HWND hwnd = MakeWindow(&Recorder);
  ShowWindow(hwnd, SW_SHOW);
  // Drops the creation and activation messages, so the six counted below are the scripted ones.
  seen.clear();
  dev.KeyDown(10, VK_MENU);
  dev.KeyDown(11, VK_MENU);  // auto-repeat
  dev.Char(12, 'a');
  dev.KeyUp(20, VK_MENU);
  dev.Focus(30, false);
  // From 30 to 1000 the application is inactive, and RunLoop waits instead of polling. The wait
  // has to jump to this event for the run to go on.
  dev.Focus(1000, true);
  dev.SetStopTime(2000);
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_TRUE(dev.StoppedByTime());
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].msg, WM_KEYDOWN);
  EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>(VK_MENU));
  EXPECT_EQ(seen[1].msg, WM_KEYDOWN);
  EXPECT_EQ(seen[2].msg, WM_CHAR);
  EXPECT_EQ(seen[2].wParam, static_cast<WPARAM>('a'));
  EXPECT_EQ(seen[3].msg, WM_KEYUP);
  EXPECT_EQ(seen[4].msg, WM_ACTIVATEAPP);
  EXPECT_EQ(seen[4].wParam, 0u);
  EXPECT_EQ(seen[5].msg, WM_ACTIVATEAPP);
  EXPECT_EQ(seen[5].wParam, 1u);
  EXPECT_TRUE(PlatformAppActive());
}

TEST_F(WindowTest, ClockMovesOnlyWhileWaitingOrSpinning) {
  MakeWindow(&Recorder);
  uint32_t t0 = timeGetTime();
  EXPECT_EQ(timeGetTime(), t0);
  MSG m;
  // Each peek that finds nothing costs one millisecond, so five make 5, and the sleep of 20 below
  // brings the total to 25.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(timeGetTime() - t0, 5u);
  Sleep(20);
  EXPECT_EQ(timeGetTime() - t0, 25u);
  // Waiting jumps straight to the next event.
  dev.KeyDown(500, VK_SPACE);
  WaitMessage();
  EXPECT_EQ(timeGetTime() - t0, 500u);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_KEYDOWN);
  // With nothing left to come, waiting ends the run instead of hanging.
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 0);
  EXPECT_TRUE(dev.StoppedByTime());
}

TEST_F(WindowTest, ClocksStartWhereToldAndWrap) {
  HeadlessDevice late;
  // The first clock starts 16 ms before it wraps, so 40 ms later it reads 24. Unsigned subtraction
  // still gives 40. The second clock has its own start and goes from 123456 to 123496.
  late.SetStartTimes(0xFFFFFFF0u, 123456u);
  SetDevice(&late);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
  EXPECT_EQ(GetTickCount(), 123456u);
  uint32_t before = timeGetTime();
  Sleep(40);
  uint32_t after = timeGetTime();
  EXPECT_LT(after, before);        // wrapped past 2^32
  EXPECT_EQ(after - before, 40u);  // differences still hold
  EXPECT_EQ(GetTickCount(), 123496u);
}

TEST_F(WindowTest, CallbacksRunAtTheirTimeInOrder) {
  std::vector<uint32_t> at;
  // Registered in the wrong order on purpose. Each callback must also see the clock at its own
  // time, 10 or 30, and not at the 50 where Advance ends.
  dev.At(30, [&] { at.push_back(dev.NowMs()); });
  dev.At(10, [&] { at.push_back(dev.NowMs()); });
  dev.Advance(50);
  EXPECT_EQ(at, (std::vector<uint32_t>{10, 30}));
}

TEST_F(WindowTest, MessageBoxesAndDebugOutputAreRecorded) {
  HWND hwnd = MakeWindow(&Recorder);
  // The box is answered with IDOK at once and kept with its text, caption and owner, so no test
  // stops to wait for a user.
  EXPECT_EQ(MessageBoxA(nullptr, "BLA", "No Voices!", MB_OK), IDOK);
  MessageBoxA(hwnd, "File missing. Please re-install all files.", "Vortane", MB_OK);
  OutputDebugStringA("handle is null\n");
  ASSERT_EQ(dev.MessageBoxes().size(), 2u);
  EXPECT_EQ(dev.MessageBoxes()[0].text, "BLA");
  EXPECT_EQ(dev.MessageBoxes()[0].caption, "No Voices!");
  EXPECT_EQ(dev.MessageBoxes()[0].owner, nullptr);
  EXPECT_EQ(dev.MessageBoxes()[1].owner, hwnd);
  EXPECT_EQ(dev.DebugLines(), std::vector<std::string>{"handle is null\n"});
}

TEST_F(WindowTest, PrioritiesAreGrantedUnlessRefused) {
  EXPECT_TRUE(SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS));
  EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL));
  // One switch refuses both the process and the thread priority.
  dev.SetPriorityRefused(true);
  EXPECT_FALSE(SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS));
  EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL));
}

TEST_F(WindowTest, CursorAndJoystick) {
  SetCursor(nullptr);
  EXPECT_FALSE(dev.CursorShown());
  JOYINFOEX j = {};
  j.dwSize = sizeof(j);
  j.dwFlags = JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS;
  // The structure is thirteen 4-byte fields, as in Win32. Callers put this size in dwSize.
  EXPECT_EQ(sizeof(JOYINFOEX), 52u);
  // No joystick is present until the script plugs one in, so the first query has to fail.
  EXPECT_NE(joyGetPosEx(JOYSTICKID1, &j), JOYERR_NOERROR);
  dev.SetJoystick(true, 100, 60000, JOY_BUTTON1);
  ASSERT_EQ(joyGetPosEx(JOYSTICKID1, &j), JOYERR_NOERROR);
  EXPECT_EQ(j.dwXpos, 100u);
  EXPECT_EQ(j.dwButtons, JOY_BUTTON1);
}

TEST_F(WindowTest, SettingTheDeviceForgetsWindowsAndQueue) {
  HWND hwnd = MakeWindow(&Recorder);
  PostMessageA(hwnd, WM_USER, 0, 0);
  HeadlessDevice other;
  SetDevice(&other);
  EXPECT_FALSE(IsWindow(hwnd));
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  WNDCLASSA wc = {};
  wc.lpfnWndProc = &Recorder;
  wc.lpszClassName = "Test";
  // Windows returns 0 when a class name is already registered, so a nonzero result shows that the
  // name is free again.
  EXPECT_NE(RegisterClassA(&wc), 0);  // the class is gone too
}

}  // namespace
