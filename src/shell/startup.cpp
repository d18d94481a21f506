/*
 * Opens a borderless window, switches the screen to 640 x 480 at 8 bits per pixel through
 * DirectDraw and registers the image rectangles of tiles, glyphs and frames. StartUp takes its
 * steps in order, window and display first, because sound, palette and images build on them. The
 * steps share DisplayState, which InitDisplay fills piece by piece and whose DirectDraw objects
 * ReleaseDisplay gives back. A fatal step may leave it half filled and returns through
 * StartUpFailed, which releases whatever exists; sound failures do not stop start-up.
 */
#include "shell/startup.h"

#include "frontend/menus.h"
#include "game/objects.h"
#include "game/random.h"
#include "platform/display.h"
#include "platform/window.h"
#include "shell/main_loop.h"
#include "shell/wndproc.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "video/bitmap_load.h"
#include "video/display.h"
#include "video/sprites.h"

namespace {

// The permanent sprite sheets, SurfaceSlot 1..7.
const char* const SlotFiles[SurfaceSlotCount] = {nullptr,      "data5.ruk", "data6.ruk",
                                                 "data7.ruk",  "data8.ruk", "data9.ruk",
                                                 "data10.ruk", "data11.ruk"};

const char* const MusicFileNames[MusicFileCount] = {
    "data1.ruk",   "data2.ruk",   "data3.ruk",   "patt16d.wav", "patt16e.wav",
    "patt16f.wav", "patt16g.wav", "patt16h.wav", "patt16i.wav", "patt16j.wav"};

// Arguments are the number, the sheet's slot, then left, top, right and bottom, with right and
// bottom one past the last pixel. Tile 20, for example, spans x 608 to 640.
void RegisterTiles() {
  RegisterTile(0, 1, 0, 448, 32, 480);
  for (int32_t t = 1; t <= 20; ++t) RegisterTile(t, 1, 32 * (t - 1), 224, 32 * t, 256);
  RegisterTile(100, 3, 0, 0, 640, 320);
  RegisterTile(101, 4, 0, 0, 640, 320);
}

void RegisterGlyphs() {
  // Font 0: two rows of 45 cells of 14 x 14; no "z" (glyph 90), but "{" (91) below them.
  for (int32_t g = 0; g <= 44; ++g) {
    RegisterGlyph(0, g, 2, 14 * g, 0, 14 * g + 14, 14);
    int32_t h = g + 45;
    // Glyph h sits directly below glyph g: h - 45 equals g, so glyph 50 shares column 5, x 70 to
    // 84, with glyph 5.
    RegisterGlyph(0, h, 2, 14 * (h - 45), 14, 14 * (h - 45) + 14, 28);
  }
  RegisterGlyph(0, 91, 2, 0, 28, 14, 42);
  // Font 1: a grid of 20 columns of 32 x 32 from y 42, column by column, then 80..90.
  for (int32_t c = 0; c < 20; ++c) {
    for (int32_t r = 0; r < 4; ++r) {
      // Numbers run along the rows although the loops go down the columns: glyph 45 is r 2, c 5,
      // at x 160 to 192, y 106 to 138.
      RegisterGlyph(1, 20 * r + c, 2, 32 * c, 42 + 32 * r, 32 * c + 32, 74 + 32 * r);
    }
  }
  for (int32_t g = 80; g <= 90; ++g)
    RegisterGlyph(1, g, 2, 32 * (g - 80), 170, 32 * (g - 80) + 32, 202);
}

void RegisterFrames() {
  for (int32_t f = 0; f <= 1; ++f) RegisterFrame(f, 1, 48 * f, 0, 48 * f + 48, 32);
  for (int32_t f = 2; f <= 3; ++f) RegisterFrame(f, 1, 96, 4 * (f - 2), 146, 4 * (f - 2) + 4);
  for (int32_t f = 4; f <= 5; ++f) RegisterFrame(f, 1, 56 * (f - 4), 32, 56 * (f - 4) + 56, 64);
  for (int32_t f = 6; f <= 13; ++f) RegisterFrame(f, 1, 64 * (f - 6), 256, 64 * (f - 6) + 64, 320);
  for (int32_t f = 14; f <= 17; ++f) RegisterFrame(f, 1, 4 * (f - 14), 320, 4 * (f - 14) + 4, 324);
  RegisterFrame(18, 1, 0, 372, 640, 404);
  // Numbers 19 and 20 get no rectangle here.
  for (int32_t f = 21; f <= 24; ++f)
    RegisterFrame(f, 1, 36 * (f - 21), 124, 36 * (f - 21) + 36, 144);
  for (int32_t f = 25; f <= 28; ++f) {
    // The row goes on where frame 24 ends, at x 4 * 36 = 144.
    RegisterFrame(f, 1, 144 + 12 * (f - 25), 124, 156 + 12 * (f - 25), 136);
  }
  for (int32_t f = 29; f <= 32; ++f) {
    RegisterFrame(f, 1, 134 * (f - 29), 144, 134 * (f - 29) + 134, 224);
  }
  for (int32_t f = 33; f <= 34; ++f)
    RegisterFrame(f, 1, 160 * (f - 33), 64, 160 * (f - 33) + 160, 124);
  RegisterFrame(35, 1, 320, 64, 324, 114);
  RegisterFrame(36, 5, 0, 0, 120, 300);
  RegisterFrame(37, 5, 320, 0, 534, 300);
  for (int32_t f = 38; f <= 42; ++f)
    RegisterFrame(f, 1, 16 * (f - 38), 324, 16 * (f - 38) + 16, 340);
  for (int32_t f = 43; f <= 51; ++f) {
    int32_t k = f - 43;
    // Nine cells in three rows of three: frame 47 gives k 4, so column 1, row 1, at x 200 to 400,
    // y 120 to 240.
    RegisterFrame(f, 6, 200 * (k % 3), 120 * (k / 3), 200 * (k % 3) + 200, 120 * (k / 3) + 120);
  }
  for (int32_t f = 52; f <= 55; ++f)
    RegisterFrame(f, 6, 32 * (f - 52), 360, 32 * (f - 52) + 32, 392);
  for (int32_t f = 56; f <= 58; ++f)
    RegisterFrame(f, 7, 30 * (f - 56), 100, 30 * (f - 56) + 30, 136);
  RegisterFrame(59, 7, 90, 100, 122, 132);
  RegisterFrame(60, 7, 122, 100, 144, 122);
}

}  // namespace

int32_t FillBlack(IDirectDrawSurface* surface) {
  DDBLTFX fx = {};
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = 0;
  for (int32_t tries = 0; tries < FillRetryLimit; ++tries) {
    // Null rectangles mean the whole surface. Without DDBLT_WAIT a busy blitter makes the call
    // fail at once, which the loop absorbs by asking again.
    if (surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx) == DD_OK) return 1;
  }
  return 0;
}

// Each failure returns at once and leaves the objects made so far in DisplayState, so the caller
// must release them, as StartUp does through StartUpFailed.
int32_t InitDisplay(HINSTANCE hInstance, int32_t nCmdShow) {
  WNDCLASSA wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WndProc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = hInstance;
  wc.hIcon = LoadIconA(hInstance, IDI_APPLICATION);
  // This arrow does not show over the window, because WndProc answers WM_SETCURSOR with a null
  // cursor.
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszMenuName = "Vortane";
  wc.lpszClassName = "Vortane";
  RegisterClassA(&wc);

  // WndProc already receives messages such as WM_CREATE inside this call, before
  // DisplayState.Window is assigned.
  DisplayState.Window =
      CreateWindowExA(0, "Vortane", "Vortane", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                      GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, hInstance, nullptr);
  if (DisplayState.Window == nullptr) return 0;
  ShowWindow(DisplayState.Window, nCmdShow);
  UpdateWindow(DisplayState.Window);
  SetFocus(DisplayState.Window);

  if (DirectDrawCreate(nullptr, &DisplayState.DirectDraw, nullptr) != DD_OK) return 0;
  // Exclusive mode needs the window and must come before the mode change and the flipping primary
  // surface, which both depend on it.
  if (DisplayState.DirectDraw->SetCooperativeLevel(
          DisplayState.Window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT) != DD_OK) {
    return 0;
  }
  // At 8 bits a pixel is an index into a palette, which StartUp sets afterwards.
  if (DisplayState.DirectDraw->SetDisplayMode(640, 480, 8) != DD_OK) return 0;

  DDSURFACEDESC ddsd = {};
  ddsd.dwSize = sizeof(ddsd);
  ddsd.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  ddsd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  ddsd.dwBackBufferCount = 1;
  if (DisplayState.DirectDraw->CreateSurface(&ddsd, &DisplayState.Primary, nullptr) != DD_OK) {
    return 0;
  }
  DDSCAPS caps = {};
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  // The back buffer was created together with the primary surface and is only looked up here.
  if (DisplayState.Primary->GetAttachedSurface(&caps, &DisplayState.BackBuffer) != DD_OK) {
    return 0;
  }

  DDSURFACEDESC strip = {};
  strip.dwSize = sizeof(strip);
  strip.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  strip.dwWidth = 630;
  strip.dwHeight = 42;
  strip.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  if (DisplayState.DirectDraw->CreateSurface(&strip, &DisplayState.MessageStrip, nullptr) !=
      DD_OK) {
    return 0;
  }
  SetSurfaceColorKey(DisplayState.MessageStrip, RGB(0, 0, 0));

  SetClipRegion(0, 0, 0, 640, 448);      // the play view above the panel
  SetClipRegion(1, 120, 448, 520, 480);  // the radar's window in the panel

  // Both buffers are cleared so that neither shows old video memory. A fill that gives up does not
  // fail start-up.
  FillBlack(DisplayState.Primary);
  FillBlack(DisplayState.BackBuffer);
  return 1;
}

// The DirectDraw object goes last, since the surfaces and palette were made from it. Its null
// pointer also marks the work as done: after a failed start, WM_DESTROY calls this again and it
// returns at once.
void ReleaseDisplay() {
  if (DisplayState.DirectDraw == nullptr) return;
  if (DisplayState.Primary != nullptr) {
    DisplayState.Primary->Release();  // its back buffer goes with it
    DisplayState.Primary = nullptr;
    DisplayState.BackBuffer = nullptr;
  }
  for (int32_t slot = 0; slot < SurfaceSlotCount; ++slot) {
    if (DisplayState.Slots[slot].Surface != nullptr) {
      DisplayState.Slots[slot].Surface->Release();
      DisplayState.Slots[slot].Surface = nullptr;
    }
  }
  if (DisplayState.Palette != nullptr) {
    DisplayState.Palette->Release();
    DisplayState.Palette = nullptr;
  }
  DisplayState.DirectDraw->Release();  // the message strip goes with it
  DisplayState.DirectDraw = nullptr;
  DisplayState.MessageStrip = nullptr;
}

int32_t StartUpFailed(HWND window, const char* text) {
  // The box comes after exclusive mode and the display mode have been given up.
  ReleaseDisplay();
  MessageBoxA(window, text, "Vortane", MB_OK);
  // WM_DESTROY reaches WndProc before this call returns; that is where sound is shut down and the
  // quit message posted.
  DestroyWindow(window);
  return 0;
}

int32_t StartUp(HINSTANCE hInstance, int32_t nCmdShow) {
  if (InitDisplay(hInstance, nCmdShow) == 0) {
    return StartUpFailed(DisplayState.Window,
                         "DirectDraw Initialization Failed. Please ensure that you have a current "
                         "version of DirectX on your system.");
  }
  SoundInit(DisplayState.Window);  // without sound the game runs silent
  if (SetDisplayPalette("PALETTE") == 0) {
    return StartUpFailed(DisplayState.Window,
                         "DirectDraw Palette Initialization Failed. Please ensure that you have a "
                         "current version of DirectX on your system.");
  }
  // Slot 0 has no file, so loading begins at 1. The first failure ends start-up, and
  // ReleaseDisplay frees the slots already filled.
  for (int32_t slot = 1; slot < SurfaceSlotCount; ++slot) {
    if (LoadImageSlot(slot, SlotFiles[slot]) == 0) {
      return StartUpFailed(DisplayState.Window, "File missing. Please re-install all files.");
    }
  }

  // The generator is never seeded: the tick count alone makes one run differ from the next.
  uint32_t warmUp = static_cast<uint32_t>(GetTickCount()) % 100u;
  // A tick count of 12345 discards 45 numbers; a multiple of 100 discards none.
  for (uint32_t i = 0; i < warmUp; ++i) Rand();

  LoadGamePalette();
  ClearObjects();
  ClearScreen();

  RegisterTiles();
  RegisterGlyphs();
  RegisterFrames();

  // Disabled sound or an unreadable effect file still counts as success here; only a refused slot
  // number gives 0, and start-up goes on even then.
  if (LoadAllEffects() == 0) MessageBoxA(nullptr, "BLA", "No Voices!", MB_OK);
  for (int32_t i = 0; i < MusicFileCount; ++i) MusicFiles[i] = MusicFileNames[i];
  InitMenus();

  MenuDelay = 4;
  MusicSuspended = 1;  // the loop lets the music start with the main menu
  return 1;
}
