/*
 * Tests SdlDevice in two ways: its static mappings from SDL keys to virtual-key codes and from
 * window size to page rectangle, and a running device under SDL's dummy drivers. Pictures go from
 * an 8-bit page through a palette and are read back with ReadPixels, reached once through
 * DirectDraw calls and once by calling Present directly. Input goes from pushed SDL events through
 * PeekMessageA and DispatchMessageA to Record, which adds to the shared got list. Tests that use
 * the Win32 calls install the device with SetDevice after Init and take it out again before the
 * local device is destroyed.
 */
#include "platform/device/sdl.h"

#include <SDL.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "fixture.h"

namespace {

// The game's window, as start-up makes it, with the given window procedure.
HWND OpenGameWindow(WNDPROC proc) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = "Vortane";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "Vortane", "Vortane", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                         nullptr, nullptr);
}

TEST(SdlKeys, EveryKeyTheGameReadsHasItsCode) {
  struct Key {
    SDL_Keycode sym;
    SDL_Scancode scan;
    int vk;
  };
  // Both the symbol and the scancode matter: SDLK_DOWN gives 40 from the arrow key but 98 from the
  // keypad's 2. Left and right Shift or Alt share one code, as do the two Enter keys.
  const Key keys[] = {
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16},
      {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16},
      {SDLK_LALT, SDL_SCANCODE_LALT, 18},
      {SDLK_RALT, SDL_SCANCODE_RALT, 18},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
      {SDLK_UP, SDL_SCANCODE_UP, 38},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
      {SDLK_KP_2, SDL_SCANCODE_KP_2, 98},
      {SDLK_KP_4, SDL_SCANCODE_KP_4, 100},
      {SDLK_KP_6, SDL_SCANCODE_KP_6, 102},
      {SDLK_KP_8, SDL_SCANCODE_KP_8, 104},
      {SDLK_F1, SDL_SCANCODE_F1, 112},
      {SDLK_F2, SDL_SCANCODE_F2, 113},
      {SDLK_F3, SDL_SCANCODE_F3, 114},
      {SDLK_F10, SDL_SCANCODE_F10, 121},
      {SDLK_F11, SDL_SCANCODE_F11, 122},
      {SDLK_F12, SDL_SCANCODE_F12, 123},
      {SDLK_a, SDL_SCANCODE_A, 'A'},
      {SDLK_z, SDL_SCANCODE_Z, 'Z'},
      {SDLK_0, SDL_SCANCODE_0, '0'},
      {SDLK_9, SDL_SCANCODE_9, '9'},
      // Keypad keys by position even when Num Lock is off and they report arrows.
      {SDLK_DOWN, SDL_SCANCODE_KP_2, 98},
  };
  for (const Key& k : keys) {
    EXPECT_EQ(SdlDevice::VirtualKey(k.sym, k.scan), k.vk) << SDL_GetKeyName(k.sym);
  }
}

TEST(SdlPage, LargestWholeScaleWithBars) {
  struct Case {
    int ww, wh, x, y, w, h;
  };
  // For 1920 x 1080 the width holds three pages and the height two, so the scale is 2: 1280 x 960,
  // with bars of (1920 - 1280) / 2 = 320 and (1080 - 960) / 2 = 60. For 600 x 200 the height
  // limits: 200 * 640 / 480 is 266 rounded down, and (600 - 266) / 2 = 167.
  const Case cases[] = {
      {640, 480, 0, 0, 640, 480},       {1920, 1080, 320, 60, 1280, 960},
      {2560, 1440, 320, 0, 1920, 1440}, {1280, 1024, 0, 32, 1280, 960},
      {800, 600, 0, 0, 800, 600},  // under twice the page: as large as fits, not 1x
      {320, 240, 0, 0, 320, 240},  // smaller: fractional
      {600, 200, 167, 0, 266, 200},
  };
  for (const Case& c : cases) {
    int x, y, w, h;
    SdlDevice::PageRect(c.ww, c.wh, &x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{c.x, c.y, c.w, c.h}))
        << c.ww << "x" << c.wh;
  }
}

TEST(SdlDummy, PresentsThePageThroughThePalette) {
  // SDL picks its drivers from these variables as it starts video and audio, so they must be set
  // before Init.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlDevice dev(false);
  ASSERT_TRUE(dev.Init()) << dev.Error();
  SetDevice(&dev);
  HWND hwnd = OpenGameWindow(&PassToDefault);
  ASSERT_NE(hwnd, nullptr);
  IDirectDraw* dd = nullptr;
  ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
  ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  ASSERT_EQ(dd->SetDisplayMode(640, 480, 8), DD_OK);
  DDSURFACEDESC d = {};
  d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  d.dwBackBufferCount = 1;
  IDirectDrawSurface* primary = nullptr;
  ASSERT_EQ(dd->CreateSurface(&d, &primary, nullptr), DD_OK);
  DDSCAPS caps = {DDSCAPS_BACKBUFFER};
  IDirectDrawSurface* back = nullptr;
  ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
  PALETTEENTRY e[256] = {};
  // Red and blue, so that a swap of the channel order on the way to the pixels would fail the
  // checks below.
  e[1] = {255, 0, 0, 0};
  e[2] = {0, 0, 255, 0};
  IDirectDrawPalette* pal = nullptr;
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, e, &pal, nullptr), DD_OK);
  primary->SetPalette(pal);
  DDBLTFX fx = {};
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = 1;
  ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
  // Right and bottom are exclusive: this covers columns 600 to 639 and rows 440 to 479, which
  // makes row 439 the last one outside it.
  RECT corner = {600, 440, 640, 480};
  fx.dwFillColor = 2;
  ASSERT_EQ(back->Blt(&corner, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
  // Both fills went to the back buffer; the flip is what brings them to the front, where
  // ReadPixels can find them.
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);

  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(dev.ReadPixels(&px, &w, &h));
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  // The mask drops the top byte, so the test says nothing about what the device leaves there.
  EXPECT_EQ(px[0] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(px[static_cast<size_t>(479) * w + 639] & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(px[static_cast<size_t>(439) * w + 639] & 0xFFFFFF, 0xFF0000u);

  // The dummy audio driver plays through the render function, on its own thread, until the
  // device is closed.
  struct Count {
    // Atomic because the audio thread adds to it while the test's thread polls it.
    std::atomic<int> frames{0};
    static void Render(void* u, int16_t* out, int n) {
      static_cast<Count*>(u)->frames += n;
      // n counts stereo frames, so the buffer holds 2 * n samples: 100 frames are 200 writes.
      for (int i = 0; i < 2 * n; ++i) out[i] = 0;
    }
  } count;
  int rate = 0;
  ASSERT_TRUE(CurrentDevice()->OpenAudio(44100, &Count::Render, &count, &rate));
  EXPECT_GT(rate, 0);
  // The deadline turns a driver that never calls Render into a failed check instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (count.frames == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GT(count.frames, 0) << "no frames rendered within 10 s";
  CurrentDevice()->LockAudio();  // no render runs while the lock is held
  // Read after the lock is taken, so a render that was under way has already been counted.
  const int locked = count.frames;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(count.frames, locked);
  CurrentDevice()->UnlockAudio();
  CurrentDevice()->CloseAudio();
  // Taken after CloseAudio returns, since renders between the unlock and the close are legitimate.
  // Later ones would use count after this test has left it behind.
  const int closed = count.frames;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(count.frames, closed);
  dd->Release();
  DestroyWindow(hwnd);
  SetDevice(nullptr);
}

TEST(SdlDummy, FullScreenShowsThePageCentredWithBlackBars) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SdlDevice dev(true);
  ASSERT_TRUE(dev.Init()) << dev.Error();
  SDL_Rect screen;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0) << SDL_GetError();
  std::vector<uint8_t> page(640 * 480, 1);
  // The first and last pixels differ from the rest, so the corners of the scaled page can be found
  // to the pixel.
  page[0] = 2;
  page[640 * 480 - 1] = 2;
  PALETTEENTRY pal[256] = {};
  pal[1] = {255, 0, 0, 0};
  pal[2] = {0, 0, 255, 0};
  dev.Present(page.data(), 640, pal, false);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(dev.ReadPixels(&px, &w, &h));
  ASSERT_EQ(w, screen.w);
  ASSERT_EQ(h, screen.h);
  int x, y, pw, ph;
  // Worked out from the size read back, so the checks hold whatever size the dummy screen has.
  SdlDevice::PageRect(w, h, dev.Scale(), &x, &y, &pw, &ph);
  auto at = [&](int ax, int ay) { return px[static_cast<size_t>(ay) * w + ax] & 0xFFFFFF; };
  EXPECT_EQ(at(x, y), 0x0000FFu);
  EXPECT_EQ(at(x + pw - 1, y + ph - 1), 0x0000FFu);
  EXPECT_EQ(at(x + pw / 2, y + ph / 2), 0xFF0000u);
  // The bars around it.
  if (x > 0) {
    // The pixels touching the page's blue corners from outside: a picture one column too wide
    // would show here as a colour other than black.
    EXPECT_EQ(at(x - 1, y), 0u);
    EXPECT_EQ(at(x + pw, y + ph - 1), 0u);
  }
  if (y > 0) {
    EXPECT_EQ(at(x, y - 1), 0u);
    EXPECT_EQ(at(x + pw - 1, y + ph), 0u);
  }
}

struct Got {
  UINT msg;
  WPARAM wParam;
};
std::vector<Got> got;

LRESULT Record(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages from the window's creation and final teardown are left out, but WM_DESTROY is kept to
  // show that the close took effect.
  if (msg != WM_CREATE && msg != WM_NCDESTROY) got.push_back({msg, wParam});
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST(SdlDummy, EventsBecomeWindowMessages) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SdlDevice dev(false);
  ASSERT_TRUE(dev.Init()) << dev.Error();
  SetDevice(&dev);
  HWND hwnd = OpenGameWindow(&Record);
  ASSERT_NE(hwnd, nullptr);
  MSG m;
  // Start-up messages are taken off the queue undispatched; the clear then drops any that reached
  // Record directly.
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  got.clear();

  auto key = [](Uint32 type, SDL_Keycode sym, SDL_Scancode scan, int repeat) {
    SDL_Event e = {};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = static_cast<Uint8>(repeat);
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scan;
    SDL_PushEvent(&e);
  };
  key(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, 0);
  key(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, 1);  // auto-repeat
  key(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT, 0);
  key(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, 0);
  SDL_Event t = {};
  t.type = SDL_TEXTINPUT;
  std::strcpy(t.text.text, "a\xc3\xa9Z");  // the accented letter is not ASCII: dropped
  SDL_PushEvent(&t);
  key(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0);
  key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, 0);
  SDL_Event w = {};
  w.type = SDL_WINDOWEVENT;
  w.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&w);
  // SDL_PushEvent copies the event, so the same struct can be changed and pushed again.
  w.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&w);

  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  // The auto-repeat is a second WM_KEYDOWN. Backspace and Return bring their own WM_CHAR without a
  // text event. WM_DESTROY follows from WM_CLOSE, which Record hands on to DefWindowProcA.
  const std::vector<std::pair<UINT, WPARAM>> want = {
      {WM_KEYDOWN, VK_MENU},   {WM_KEYDOWN, VK_MENU}, {WM_KEYUP, VK_MENU},
      {WM_KEYDOWN, VK_F1 + 3}, {WM_CHAR, 'a'},        {WM_CHAR, 'Z'},
      {WM_KEYDOWN, VK_BACK},   {WM_CHAR, 8},          {WM_KEYDOWN, VK_RETURN},
      {WM_CHAR, 13},           {WM_ACTIVATEAPP, 0},   {WM_CLOSE, 0},
      {WM_DESTROY, 0}};
  // Stops here on a mismatch, because the loop indexes got by the length of want.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].msg, want[i].first) << i;
    EXPECT_EQ(got[i].wParam, want[i].second) << i;
  }
  EXPECT_FALSE(PlatformAppActive());
  EXPECT_FALSE(IsWindow(hwnd));
  SetDevice(nullptr);
}

}  // namespace
