// The palettized display: 640 x 480 x 8 with a primary surface (always the visible page) and one
// attached back buffer, offscreen surfaces of any size, palettes, colour keys and blits.
//
// What the game relies on:
// - Anything written to the primary surface (fill, copy, Unlock, ReleaseDC) is on screen at
//   once; Flip swaps the pages at the next emulated 60 Hz refresh and shows the new one.
// - SetEntries on the palette attached to the primary surface waits for the next refresh and
//   changes the colours on screen then.
// - A rectangle reaching outside either surface, or empty or inverted, is refused with
//   DDERR_INVALIDRECT and changes no pixel.
// - Operations on a lost surface return DDERR_SURFACELOST until Restore; restored surfaces come
//   back cleared to 0 (their pictures must be loaded again). Restoring the primary surface
//   restores its back buffer.
// - While the blitter is busy (the headless device can inject it), BltFast, Blt without
//   DDBLT_WAIT, Flip without DDFLIP_WAIT and Lock without DDLOCK_WAIT return
//   DDERR_WASSTILLDRAWING and do nothing.
// - dwSize fields are not checked (the game fills them with its own record sizes).
#pragma once

#include <cstdint>

#include "platform/types.h"

class IDirectDraw;
class IDirectDrawSurface;
class IDirectDrawPalette;
using LPDIRECTDRAW = IDirectDraw*;
using LPDIRECTDRAWSURFACE = IDirectDrawSurface*;
using LPDIRECTDRAWPALETTE = IDirectDrawPalette*;

// Result codes.
constexpr HRESULT DD_OK = 0;
constexpr HRESULT MakeDisplayError(uint32_t code) {
  return static_cast<HRESULT>(0x8A760000u | code);
}
constexpr HRESULT DDERR_GENERIC = E_FAIL;
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_INVALIDOBJECT = MakeDisplayError(1);
constexpr HRESULT DDERR_INVALIDRECT = MakeDisplayError(2);
constexpr HRESULT DDERR_INVALIDMODE = MakeDisplayError(3);
constexpr HRESULT DDERR_INVALIDCAPS = MakeDisplayError(5);
constexpr HRESULT DDERR_NOCOLORKEY = MakeDisplayError(6);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDisplayError(7);
constexpr HRESULT DDERR_NOTFOUND = MakeDisplayError(9);
constexpr HRESULT DDERR_NOTFLIPPABLE = MakeDisplayError(10);
constexpr HRESULT DDERR_NOTLOCKED = MakeDisplayError(11);
constexpr HRESULT DDERR_SURFACEBUSY = MakeDisplayError(12);
constexpr HRESULT DDERR_SURFACELOST = MakeDisplayError(13);
constexpr HRESULT DDERR_UNSUPPORTED = MakeDisplayError(14);
constexpr HRESULT DDERR_WASSTILLDRAWING = MakeDisplayError(15);
constexpr HRESULT DDERR_WRONGMODE = MakeDisplayError(16);
constexpr HRESULT DDERR_DCALREADYCREATED = MakeDisplayError(17);
constexpr HRESULT DDERR_CANTCREATEDC = MakeDisplayError(18);

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
};

struct DDSCAPS {
  DWORD dwCaps;
};

struct DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwFourCC;
  DWORD dwRGBBitCount;
  DWORD dwRBitMask;
  DWORD dwGBitMask;
  DWORD dwBBitMask;
  DWORD dwRGBAlphaBitMask;
};

struct DDSURFACEDESC {
  DWORD dwSize;
  DWORD dwFlags;  // DDSD_*: which fields are valid
  DWORD dwHeight;
  DWORD dwWidth;
  LONG lPitch;  // bytes from one row to the next
  DWORD dwBackBufferCount;
  DWORD dwRefreshRate;
  DWORD dwAlphaBitDepth;
  DWORD dwReserved;
  void* lpSurface;  // Lock: the address of the locked rectangle's first pixel
  DDCOLORKEY ddckCKDestOverlay;
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;  // dwRGBBitCount 8, DDPF_PALETTEINDEXED8
  DDSCAPS ddsCaps;
};
using LPDDSURFACEDESC = DDSURFACEDESC*;

struct DDBLTFX {
  DWORD dwSize;
  DWORD dwDDFX;
  DWORD dwROP;
  DWORD dwDDROP;
  DWORD dwRotationAngle;
  DWORD dwFillColor;  // DDBLT_COLORFILL: the pixel value
  DDCOLORKEY ddckDestColorkey;
  DDCOLORKEY ddckSrcColorkey;  // DDBLT_KEYSRCOVERRIDE
};
using LPDDBLTFX = DDBLTFX*;

// DDSURFACEDESC::dwFlags
constexpr DWORD DDSD_CAPS = 0x00000001;
constexpr DWORD DDSD_HEIGHT = 0x00000002;
constexpr DWORD DDSD_WIDTH = 0x00000004;
constexpr DWORD DDSD_PITCH = 0x00000008;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
constexpr DWORD DDSD_LPSURFACE = 0x00000800;
constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;
constexpr DWORD DDSD_CKSRCBLT = 0x00010000;

// DDSCAPS::dwCaps
constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
constexpr DWORD DDSCAPS_FLIP = 0x00000010;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x00000020;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;

// DDPIXELFORMAT::dwFlags
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020;
constexpr DWORD DDPF_RGB = 0x00000040;

// SetCooperativeLevel
constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
constexpr DWORD DDSCL_ALLOWREBOOT = 0x00000002;
constexpr DWORD DDSCL_NORMAL = 0x00000008;
constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;

// Blt
constexpr DWORD DDBLT_COLORFILL = 0x00000400;
constexpr DWORD DDBLT_KEYSRC = 0x00008000;
constexpr DWORD DDBLT_KEYSRCOVERRIDE = 0x00010000;
constexpr DWORD DDBLT_WAIT = 0x01000000;

// BltFast
constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x00000000;
constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x00000001;
constexpr DWORD DDBLTFAST_DESTCOLORKEY = 0x00000002;
constexpr DWORD DDBLTFAST_WAIT = 0x00000010;

// Flip
constexpr DWORD DDFLIP_WAIT = 0x00000001;

// Lock
constexpr DWORD DDLOCK_WAIT = 0x00000001;

// SetColorKey
constexpr DWORD DDCKEY_SRCBLT = 0x00000008;

// CreatePalette
constexpr DWORD DDPCAPS_8BIT = 0x00000004;

// nullptr guid: the display. Fails when a DirectDraw object already exists.
HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out, void* outer);

// The objects below are counted references: AddRef adds one, Release drops one and at 0 frees
// the object. Releasing an object frees what it owns (a primary its back buffer, the DirectDraw
// object everything made from it); a handle the game still holds to such a dead object answers
// DDERR_INVALIDOBJECT until it is released.

class IDirectDrawPalette {
 public:
  virtual HRESULT GetEntries(DWORD flags, DWORD first, DWORD count, PALETTEENTRY* entries) = 0;
  // On the palette attached to the primary surface: waits for the next refresh, then the new
  // colours are on screen.
  virtual HRESULT SetEntries(DWORD flags, DWORD first, DWORD count, PALETTEENTRY* entries) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IDirectDrawPalette() = default;
};

class IDirectDrawSurface {
 public:
  // Copy src's rectangle (whole surface when srcRect is nullptr) to (x, y), with src's colour
  // key when flags has DDBLTFAST_SRCCOLORKEY (a source without a key, or with a key above 255,
  // has no transparent pixels).
  virtual HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* src, RECT* srcRect,
                          DWORD flags) = 0;
  // DDBLT_COLORFILL with fx->dwFillColor (src nullptr), or a copy stretched from srcRect to
  // dstRect by nearest pixel (DDBLT_KEYSRC: src's colour key). nullptr rectangles mean whole.
  virtual HRESULT Blt(RECT* dstRect, IDirectDrawSurface* src, RECT* srcRect, DWORD flags,
                      DDBLTFX* fx) = 0;
  // On the primary surface: swap with the back buffer at the next refresh.
  virtual HRESULT Flip(IDirectDrawSurface* target, DWORD flags) = 0;
  // DDSCAPS_BACKBUFFER on the primary surface: the back buffer (counted reference).
  virtual HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) = 0;
  // rect nullptr: the whole surface. Fills lpSurface, lPitch, size and pixel format.
  virtual HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event) = 0;
  virtual HRESULT Unlock(void* address) = 0;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) = 0;
  // A device context for GetPixel/SetPixel and StretchBlt (platform/bitmap.h).
  virtual HRESULT GetDC(HDC* out) = 0;
  virtual HRESULT ReleaseDC(HDC dc) = 0;
  virtual HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
  virtual HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
  virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
  virtual HRESULT Restore() = 0;
  virtual HRESULT IsLost() = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IDirectDrawSurface() = default;
};

class IDirectDraw {
 public:
  virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
  // 640 x 480 x 8 only.
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) = 0;
  // The primary surface (DDSCAPS_PRIMARYSURFACE, with DDSCAPS_FLIP | DDSCAPS_COMPLEX and
  // DDSD_BACKBUFFERCOUNT 1 for a back buffer; needs the display mode) or an 8-bit offscreen
  // surface of dwWidth x dwHeight (1..16384 each).
  virtual HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, void* outer) = 0;
  // 256 entries; DDPCAPS_8BIT.
  virtual HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out,
                                void* outer) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IDirectDraw() = default;
};
