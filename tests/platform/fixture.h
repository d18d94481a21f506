// A headless device installed for each test, and a display set up the way the game does it.
#pragma once

#include <gtest/gtest.h>

#include "platform/device/headless.h"
#include "platform/display_objects.h"
#include "platform/platform.h"

// Default window procedure for MakeWindow, for tests that need a window but don't look at its
// messages.
inline LRESULT PassToDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The device is a member, so each test starts with a new one. TearDown uninstalls it before the
// member is destroyed, which keeps the platform from holding a dangling pointer.
class HeadlessTest : public testing::Test {
 protected:
  void SetUp() override { SetDevice(&dev); }
  void TearDown() override { SetDevice(nullptr); }

  HWND MakeWindow(WNDPROC proc = &PassToDefault) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "Test";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "Test", "Test", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                           nullptr);
  }

  HeadlessDevice dev;
};

class DisplayTest : public HeadlessTest {
 protected:
  // The order matters: SetDisplayMode fails until the window has been given exclusive mode. A
  // failed ASSERT here makes the test framework skip the test body.
  void SetUp() override {
    HeadlessTest::SetUp();
    hwnd = MakeWindow();
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 8), DD_OK);
    DDSURFACEDESC d = {};
    d.dwSize = sizeof(d);
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    d.dwBackBufferCount = 1;
    ASSERT_EQ(dd->CreateSurface(&d, &primary, nullptr), DD_OK);
    DDSCAPS caps = {DDSCAPS_BACKBUFFER};
    ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
  }

  // Returns null after a failed creation, since EXPECT doesn't stop the test; ASSERT can't be used
  // in a function that returns a value. The caller holds the reference.
  IDirectDrawSurface* Offscreen(int w, int h) {
    DDSURFACEDESC d = {};
    d.dwSize = sizeof(d);
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    d.dwWidth = static_cast<DWORD>(w);
    d.dwHeight = static_cast<DWORD>(h);
    IDirectDrawSurface* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
    return s;
  }

 public:
  // Reads storage directly, past locks, lost surfaces and the busy blitter. Coordinates are not
  // checked. These helpers are public so that free functions can call them too.
  static uint8_t At(IDirectDrawSurface* s, int x, int y) {
    return platform::Impl(s)->Pixels()[static_cast<size_t>(y) * platform::Impl(s)->Pitch() + x];
  }
  static void Put(IDirectDrawSurface* s, int x, int y, uint8_t v) {
    platform::Impl(s)->Pixels()[static_cast<size_t>(y) * platform::Impl(s)->Pitch() + x] = v;
  }
  // Unlike Put, this is a real blit: it can be refused, and on the primary it presents.
  static void Fill(IDirectDrawSurface* s, uint8_t v) {
    DDBLTFX fx = {};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = v;
    ASSERT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
  }
  // Every pixel of the surface, row by row.
  static std::vector<uint8_t> Snapshot(IDirectDrawSurface* s) {
    // Goes by width and not pitch, so padding bytes never affect a comparison.
    std::vector<uint8_t> v;
    for (int y = 0; y < platform::Impl(s)->Height(); ++y) {
      for (int x = 0; x < platform::Impl(s)->Width(); ++x) v.push_back(At(s, x, y));
    }
    return v;
  }

 protected:
  // There is no TearDown for these. What a test leaves unreleased goes when the base class changes
  // the device.
  HWND hwnd = nullptr;
  IDirectDraw* dd = nullptr;
  IDirectDrawSurface* primary = nullptr;
  IDirectDrawSurface* back = nullptr;
};
