/*
 * Exercises the platform's 8-bit surfaces, palettes and device contexts through DirectDraw and GDI
 * calls, against a test device whose clock, surface losses and busy blitter are scripted. A test
 * draws on the fixture's primary, on its back buffer or on surfaces of its own, then checks result
 * codes, pixels read back, and the page and palette the device last got. Primary and back form one
 * flip chain and waiting moves the device's clock, so the order of calls is part of what is
 * checked.
 */
#include <cstring>
#include <vector>

#include "fixture.h"
#include "platform/display_objects.h"
#include "platform/internal.h"

namespace {

using Display = DisplayTest;

// The lock hands out a raw address, so pixel (x, y) is the byte at y * lPitch + x. The pitch may
// be larger than the width of 13, so rows must be stepped by pitch.
TEST_F(Display, LockGivesAddressPitchAndBitCount) {
  IDirectDrawSurface* s = Offscreen(13, 7);
  DDSURFACEDESC d = {};
  d.dwSize = sizeof(d);
  ASSERT_EQ(s->Lock(nullptr, &d, 0, nullptr), DD_OK);
  EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 8u);
  EXPECT_EQ(d.dwWidth, 13u);
  EXPECT_EQ(d.dwHeight, 7u);
  EXPECT_GE(d.lPitch, 13);
  auto* p = static_cast<uint8_t*>(d.lpSurface);
  p[2 * d.lPitch + 5] = 77;
  EXPECT_EQ(s->Unlock(nullptr), DD_OK);
  EXPECT_EQ(At(s, 5, 2), 77);
  EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
  RECT outside = {10, 0, 14, 7};
  EXPECT_EQ(s->Lock(&outside, &d, 0, nullptr), DDERR_INVALIDRECT);
  DDSURFACEDESC g = {};
  g.dwSize = sizeof(g);
  ASSERT_EQ(s->GetSurfaceDesc(&g), DD_OK);
  EXPECT_EQ(g.dwWidth, 13u);
  EXPECT_EQ(g.dwHeight, 7u);
}

// A 40 % transparent source: runs of key 0 and of opaque values.
void Paint(IDirectDrawSurface* s) {
  for (int y = 0; y < platform::Impl(s)->Height(); ++y) {
    for (int x = 0; x < platform::Impl(s)->Width(); ++x) {
      // Opaque values run from 1 to 250, so none of them can pass for key 0. At (2, 0) the sum 2
      // is opaque and gives 1 + 14 = 15; at (5, 0) the remainder is 0 and the pixel is
      // transparent.
      DisplayTest::Put(s, x, y,
                       ((x + y) % 5 < 2) ? 0 : static_cast<uint8_t>(1 + (x * 7 + y) % 250));
    }
  }
}

TEST_F(Display, BltFastCopiesWithAndWithoutKey) {
  // Widths around the 16-byte step of the fast path.
  for (int w : {1, 7, 8, 15, 16, 17, 31, 33, 64, 200}) {
    SCOPED_TRACE(w);
    IDirectDrawSurface* src = Offscreen(w, 5);
    Paint(src);
    DDCOLORKEY key = {0, 0};
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    Fill(back, 200);
    ASSERT_EQ(back->BltFast(3, 4, src, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
    Fill(primary, 200);
    ASSERT_EQ(primary->BltFast(3, 4, src, nullptr, DDBLTFAST_NOCOLORKEY), DD_OK);
    // The checked area is wider than the copy, which covers rows 4 to 8 and columns 3 to w + 2, so
    // a 16-byte step that writes beyond an edge shows up as a changed 200.
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < w + 6; ++x) {
        bool inside = x >= 3 && x < 3 + w && y >= 4 && y < 9;
        uint8_t s = inside ? At(src, x - 3, y - 4) : 200;
        ASSERT_EQ(At(back, x, y), inside && s == 0 ? 200 : s) << x << "," << y;
        ASSERT_EQ(At(primary, x, y), s) << x << "," << y;
      }
    }
    src->Release();
  }
}

// Source columns 0 to 19 land on columns 3 to 22 of the same row, so a plain forward byte copy
// would read bytes it had just overwritten. Read first, column 22 gets the 20 of column 19, which
// is x - 2.
TEST_F(Display, CopyWithinOneSurfaceReadsTheSourceFirst) {
  IDirectDrawSurface* s = Offscreen(32, 4);
  for (int x = 0; x < 32; ++x) Put(s, x, 1, static_cast<uint8_t>(x + 1));
  RECT r = {0, 1, 20, 2};
  ASSERT_EQ(s->BltFast(3, 1, s, &r, DDBLTFAST_NOCOLORKEY), DD_OK);
  for (int x = 0; x < 23; ++x) EXPECT_EQ(At(s, x, 1), x < 3 ? x + 1 : x - 2) << x;
}

TEST_F(Display, RefusedRectanglesChangeNothing) {
  IDirectDrawSurface* src = Offscreen(64, 32);
  Paint(src);
  Fill(back, 9);
  const std::vector<uint8_t> before = Snapshot(back);
  struct Case {
    DWORD x, y;
    RECT r;
  };
  // The source is 64 x 32 and the page 640 x 480, so the edge cases are out by a single pixel: 600
  // + 41 = 641 and 475 + 6 = 481. 0xFFFFFFF6 is -10 passed through an unsigned DWORD.
  const Case cases[] = {
      {0, 0, {0, 0, 65, 32}},          // past the source's right edge
      {0, 0, {-1, 0, 10, 10}},         // before its left edge
      {0, 0, {10, 10, 10, 20}},        // empty
      {0, 0, {20, 10, 10, 20}},        // inverted
      {0, 0, {0, 20, 10, 10}},         // inverted vertically
      {600, 0, {0, 0, 41, 10}},        // past the destination's right edge
      {0, 475, {0, 0, 10, 6}},         // past its bottom
      {0xFFFFFFF6u, 0, {0, 0, 5, 5}},  // a negative position
  };
  for (const Case& c : cases) {
    RECT r = c.r;
    EXPECT_EQ(back->BltFast(c.x, c.y, src, &r, DDBLTFAST_SRCCOLORKEY), DDERR_INVALIDRECT);
    EXPECT_EQ(back->BltFast(c.x, c.y, src, &r, DDBLTFAST_NOCOLORKEY), DDERR_INVALIDRECT);
  }
  RECT bad[] = {{630, 0, 641, 10}, {0, 0, 0, 10}, {5, 5, 4, 6}, {-1, 0, 3, 3}};
  DDBLTFX fx = {};
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = 1;
  for (RECT r : bad) {
    EXPECT_EQ(back->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_INVALIDRECT);
    EXPECT_EQ(back->Blt(&r, src, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  }
  EXPECT_EQ(Snapshot(back), before);
}

TEST_F(Display, BltFillsAndStretchesWithKey) {
  DDBLTFX fx = {};
  fx.dwSize = 100;
  fx.dwFillColor = 42;
  RECT part = {10, 20, 30, 25};
  Fill(back, 1);
  ASSERT_EQ(back->Blt(&part, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
  EXPECT_EQ(At(back, 10, 20), 42);
  EXPECT_EQ(At(back, 29, 24), 42);
  EXPECT_EQ(At(back, 30, 24), 1);
  EXPECT_EQ(At(back, 29, 25), 1);
  EXPECT_EQ(At(back, 9, 20), 1);

  // A 2 x 2 glyph with one transparent pixel, stretched to 6 x 4.
  IDirectDrawSurface* g = Offscreen(2, 2);
  Put(g, 0, 0, 5);
  Put(g, 1, 0, 0);
  Put(g, 0, 1, 6);
  Put(g, 1, 1, 7);
  DDCOLORKEY key = {0, 0};
  g->SetColorKey(DDCKEY_SRCBLT, &key);
  RECT dst = {100, 100, 106, 104};
  ASSERT_EQ(back->Blt(&dst, g, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr), DD_OK);
  // Each source pixel becomes a block 3 wide and 2 high. The top right block comes from the key
  // pixel, so the background 1 stays there, as it does at column 106 just past the edge.
  const uint8_t want[4][6] = {
      {5, 5, 5, 1, 1, 1}, {5, 5, 5, 1, 1, 1}, {6, 6, 6, 7, 7, 7}, {6, 6, 6, 7, 7, 7}};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) EXPECT_EQ(At(back, 100 + x, 100 + y), want[y][x]) << x << y;
  }
  EXPECT_EQ(At(back, 106, 100), 1);
}

TEST_F(Display, FlipSwapsPagesAndPrimaryIsAlwaysVisible) {
  int presents = 0;
  dev.OnPresent([&](const uint8_t*, const PALETTEENTRY*) { ++presents; });
  Fill(primary, 1);
  EXPECT_EQ(presents, 1);
  Fill(back, 2);
  EXPECT_EQ(presents, 1);  // the back buffer is not on screen
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  EXPECT_EQ(At(primary, 0, 0), 2);
  EXPECT_EQ(At(back, 0, 0), 1);
  EXPECT_EQ(dev.LatestPage()[0], 2);
  // Writing to the primary is on screen at once, without a flip.
  Fill(primary, 3);
  EXPECT_EQ(dev.LatestPage()[640 * 479 + 639], 3);
  // Copying the visible page away and back shows the same picture.
  IDirectDrawSurface* slot = Offscreen(640, 480);
  RECT all = {0, 0, 640, 480};
  Put(primary, 17, 9, 99);
  ASSERT_EQ(slot->BltFast(0, 0, primary, &all, DDBLTFAST_NOCOLORKEY), DD_OK);
  ASSERT_EQ(back->BltFast(0, 0, slot, &all, DDBLTFAST_NOCOLORKEY), DD_OK);
  const std::vector<uint8_t> shown = Snapshot(primary);
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  EXPECT_EQ(Snapshot(primary), shown);
  EXPECT_EQ(dev.LatestPage(), shown);
  EXPECT_EQ(back->Flip(nullptr, 0), DDERR_NOTFLIPPABLE);
}

// With copying put off until the page is asked for, the device must still answer with the page
// presented, even after its surface is released.
TEST_F(Display, PagesCopiedOnlyWhenAskedAreStillThePagesPresented) {
  dev.CopyPagesWhenAsked(true);
  Fill(primary, 1);
  Fill(back, 2);
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  Fill(back, 5);  // the page shown before, drawn over once off screen
  EXPECT_EQ(dev.LatestPage()[0], 2);
  // Looked at during the next flip's wait for the refresh: the page still shown.
  std::vector<uint8_t> during;
  // Due at the current time, the callback runs as soon as the flip's wait moves the clock, and
  // sees 2 although 5 is on its way.
  dev.At(dev.NowMs(), [&] { during = dev.LatestPage(); });
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  ASSERT_FALSE(during.empty());
  EXPECT_EQ(during[640 * 479 + 639], 2);
  EXPECT_EQ(dev.LatestPage()[640 * 479 + 639], 5);
  // Its surface gone, the last page is kept as it was.
  Fill(back, 6);
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  primary->Release();
  primary = nullptr;
  EXPECT_EQ(dev.LatestPage()[320], 6);
}

TEST_F(Display, FlipAndPaletteWritesWaitForTheRefresh) {
  PALETTEENTRY e[256] = {};
  IDirectDrawPalette* pal = nullptr;
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, e, &pal, nullptr), DD_OK);
  ASSERT_EQ(primary->SetPalette(pal), DD_OK);
  uint64_t start = dev.NowUs();
  uint64_t waits = dev.RefreshWaits();
  for (int step = 0; step < 86; ++step) {
    e[1].peRed = static_cast<BYTE>(step);
    ASSERT_EQ(pal->SetEntries(0, 0, 256, e), DD_OK);
  }
  EXPECT_EQ(dev.RefreshWaits() - waits, 86u);
  // 86 refreshes at 60 Hz: about 1.43 s.
  uint64_t took = dev.NowUs() - start;
  // The first wait may begin partway through a refresh period, so the total lies above 85 periods
  // (1416666 us) and at most at 86 (1433333 us), with 1 us allowed for rounding.
  EXPECT_GT(took, 85u * 1000000 / 60);
  EXPECT_LE(took, 86u * 1000000 / 60 + 1);
  EXPECT_EQ(dev.LatestPalette()[1].peRed, 85);
  // A flip also waits for one; a palette that is not on screen does not.
  uint32_t t = dev.NowMs();
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  // The last palette write ended on a refresh, so the flip waits a whole period of about 16.7 ms,
  // which reads as 16 or 17 on a millisecond clock.
  EXPECT_GE(dev.NowMs() - t, 16u);
  IDirectDrawPalette* other = nullptr;
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, e, &other, nullptr), DD_OK);
  uint64_t u = dev.NowUs();
  ASSERT_EQ(other->SetEntries(0, 0, 256, e), DD_OK);
  EXPECT_EQ(dev.NowUs(), u);
  PALETTEENTRY got[256];
  ASSERT_EQ(pal->GetEntries(0, 0, 256, got), DD_OK);
  EXPECT_EQ(std::memcmp(got, e, sizeof(e)), 0);
  EXPECT_EQ(pal->SetEntries(0, 200, 57, e), DDERR_INVALIDPARAMS);
}

TEST_F(Display, LostSurfacesFailUntilRestored) {
  IDirectDrawSurface* slot = Offscreen(32, 32);
  Fill(slot, 5);
  // Loses the surfaces at once and sets the next two restores to fail; until a restore succeeds,
  // flips, blits, locks and GetDC all report the loss.
  dev.LoseSurfacesNow(2);
  DDBLTFX fx = {};
  fx.dwSize = sizeof(fx);
  EXPECT_EQ(primary->Flip(nullptr, 0), DDERR_SURFACELOST);
  EXPECT_EQ(back->BltFast(0, 0, slot, nullptr, DDBLTFAST_SRCCOLORKEY), DDERR_SURFACELOST);
  EXPECT_EQ(primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_SURFACELOST);
  DDSURFACEDESC d = {};
  d.dwSize = sizeof(d);
  EXPECT_EQ(slot->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACELOST);
  HDC dc = nullptr;
  EXPECT_EQ(slot->GetDC(&dc), DDERR_SURFACELOST);
  EXPECT_EQ(slot->IsLost(), DDERR_SURFACELOST);
  // Two failing restores, then the memory comes back (empty); the primary brings its back
  // buffer with it.
  EXPECT_NE(primary->Restore(), DD_OK);
  EXPECT_NE(primary->Restore(), DD_OK);
  EXPECT_EQ(primary->Restore(), DD_OK);
  EXPECT_EQ(back->IsLost(), DD_OK);
  EXPECT_EQ(primary->Flip(nullptr, 0), DD_OK);
  // An offscreen surface is restored by a call of its own. Its old 5 is gone and it reads 0, so a
  // caller has to draw its pictures again.
  EXPECT_EQ(slot->Restore(), DD_OK);
  EXPECT_EQ(At(slot, 3, 3), 0);
  EXPECT_EQ(back->BltFast(0, 0, slot, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
}

TEST_F(Display, ScriptedLossHappensAtItsTime) {
  dev.LoseSurfaces(100);
  // Sleep moves the device's clock, so both sides of the moment are checked: 99 ms is still early,
  // and 1 ms more completes the 100.
  Sleep(99);
  EXPECT_EQ(primary->IsLost(), DD_OK);
  Sleep(1);
  EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
}

TEST_F(Display, BusyBlitterRefusesTheNextCalls) {
  IDirectDrawSurface* src = Offscreen(8, 8);
  Fill(src, 4);
  Fill(back, 1);
  // Each refused call uses up one of the three, whichever surface or method it goes through, so
  // the fourth call draws. The refused copy must leave back at 1.
  dev.SetBlitterBusy(3);
  EXPECT_EQ(back->BltFast(0, 0, src, nullptr, DDBLTFAST_NOCOLORKEY), DDERR_WASSTILLDRAWING);
  EXPECT_EQ(primary->Flip(nullptr, 0), DDERR_WASSTILLDRAWING);
  DDSURFACEDESC d = {};
  d.dwSize = sizeof(d);
  EXPECT_EQ(src->Lock(nullptr, &d, 0, nullptr), DDERR_WASSTILLDRAWING);
  EXPECT_EQ(At(back, 0, 0), 1);
  EXPECT_EQ(back->BltFast(0, 0, src, nullptr, DDBLTFAST_NOCOLORKEY), DD_OK);
  EXPECT_EQ(At(back, 0, 0), 4);
  // A wait flag waits the blitter out.
  dev.SetBlitterBusy(5);
  RECT r = {0, 0, 16, 16};
  EXPECT_EQ(back->Blt(&r, src, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr), DD_OK);
  // This call has no wait flag, so its DD_OK shows that the Blt before it used up all five
  // refusals.
  EXPECT_EQ(back->BltFast(0, 0, src, nullptr, 0), DD_OK);
}

TEST_F(Display, ObjectsAreFreedAtTheirLastRelease) {
  const size_t before = platform::LiveDisplayObjects();
  // Pictures as the game shows them: a surface under its own palette, drawn, released.
  for (int i = 0; i < 100; ++i) {
    IDirectDrawSurface* s = Offscreen(64, 64);
    PALETTEENTRY entries[256] = {};
    IDirectDrawPalette* p = nullptr;
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, entries, &p, nullptr), DD_OK);
    ASSERT_EQ(s->SetPalette(p), DD_OK);
    EXPECT_EQ(p->Release(), 1u);  // the surface still holds it
    EXPECT_EQ(back->BltFast(0, 0, s, nullptr, 0), DD_OK);
    // The surface held the last reference to the palette, so its release must free both; otherwise
    // the count after 100 rounds would be higher than at the start.
    EXPECT_EQ(s->Release(), 0u);
  }
  EXPECT_EQ(platform::LiveDisplayObjects(), before);
}

TEST_F(Display, ObjectsGoneWithTheirOwnerAnswerUntilTheirLastRelease) {
  IDirectDrawSurface* strip = Offscreen(630, 42);
  // The primary takes its back buffer with it; the DirectDraw object takes everything.
  EXPECT_EQ(primary->Release(), 0u);
  // An owner's release marks its objects dead while the caller still holds handles. A dead object
  // stays allocated and answers DDERR_INVALIDOBJECT until its own last release, so a late call
  // still reaches a valid object.
  EXPECT_TRUE(platform::Impl(back)->Dead());
  EXPECT_EQ(back->IsLost(), DDERR_INVALIDOBJECT);
  EXPECT_EQ(dd->Release(), 0u);
  EXPECT_TRUE(platform::Impl(strip)->Dead());
  EXPECT_EQ(strip->IsLost(), DDERR_INVALIDOBJECT);
  EXPECT_EQ(back->BltFast(0, 0, strip, nullptr, 0), DDERR_INVALIDOBJECT);
  EXPECT_EQ(platform::LiveDisplayObjects(), 2u);  // the two handles still held
  EXPECT_EQ(back->Release(), 0u);
  EXPECT_EQ(platform::LiveDisplayObjects(), 1u);
  // What the game never releases (as the message strip) goes with the platform state.
  SetDevice(&dev);
  EXPECT_EQ(platform::LiveDisplayObjects(), 0u);
  IDirectDraw* again = nullptr;
  EXPECT_EQ(DirectDrawCreate(nullptr, &again, nullptr), DD_OK);
}

TEST_F(Display, ModeNeedsExclusiveWindowAndOnlyOneShape) {
  dd->Release();
  IDirectDraw* d2 = nullptr;
  ASSERT_EQ(DirectDrawCreate(nullptr, &d2, nullptr), DD_OK);
  EXPECT_EQ(d2->SetDisplayMode(640, 480, 8), DDERR_NOEXCLUSIVEMODE);
  EXPECT_NE(d2->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  ASSERT_EQ(d2->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT),
            DD_OK);
  EXPECT_EQ(d2->SetDisplayMode(800, 600, 8), DDERR_INVALIDMODE);
  EXPECT_EQ(d2->SetDisplayMode(640, 480, 8), DD_OK);
  DDSURFACEDESC d = {};
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  d.dwWidth = 0;
  d.dwHeight = 10;
  IDirectDrawSurface* s = nullptr;
  EXPECT_NE(d2->CreateSurface(&d, &s, nullptr), DD_OK);
  EXPECT_EQ(s, nullptr);
}

TEST_F(Display, DeviceContextMatchesColoursByPalette) {
  PALETTEENTRY e[256] = {};
  // Entry i is (i, i, 0), which makes the nearest colour easy to work out: for (101, 99, 2), entry
  // 100 differs by 1 + 1 + 4 = 6 in squares, against 8 for entries 99 and 101.
  for (int i = 0; i < 256; ++i) e[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), 0, 0};
  e[0] = {0, 0, 0, 0};
  e[200] = {10, 200, 30, 0};
  IDirectDrawPalette* pal = nullptr;
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, e, &pal, nullptr), DD_OK);
  // The palette is set on the primary and s gets none, so the context of s must match colours by
  // the primary's.
  primary->SetPalette(pal);
  IDirectDrawSurface* s = Offscreen(4, 4);
  HDC dc = nullptr;
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  HDC second = nullptr;
  EXPECT_EQ(s->GetDC(&second), DDERR_DCALREADYCREATED);
  // Exact colours land as their index, others as the nearest, and read back as that entry.
  EXPECT_EQ(SetPixel(dc, 0, 0, RGB(10, 200, 30)), RGB(10, 200, 30));
  EXPECT_EQ(SetPixel(dc, 1, 0, RGB(101, 99, 2)), RGB(100, 100, 0));
  EXPECT_EQ(SetPixel(dc, 2, 0, RGB(0, 0, 0)), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(10, 200, 30));
  EXPECT_EQ(GetPixel(dc, 4, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(dc, -1, 0, RGB(1, 1, 1)), CLR_INVALID);
  ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(At(s, 0, 0), 200);
  EXPECT_EQ(At(s, 1, 0), 100);
  EXPECT_EQ(At(s, 2, 0), 0);
}

}  // namespace
