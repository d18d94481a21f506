// Decoded pictures and device contexts (the GDI part of the platform).
//
// LoadImageA decodes a bitmap resource (a packed DIB registered with RegisterResource, type
// RT_BITMAP) or, with LR_LOADFROMFILE, a BMP file (1, 4, 8, 24, 32 bits; RLE4/RLE8), keeping
// the picture's own colour table. Malformed input gives nullptr, never a crash.
//
// StretchBlt from a memory DC holding a bitmap into a surface's DC (IDirectDrawSurface::GetDC)
// copies by colour: each pixel's colour becomes the nearest entry of the display palette in
// force (the palette attached to the primary surface; an exact colour keeps its index), with
// nearest-pixel scaling when the sizes differ. SetPixel on a surface DC matches the same way;
// GetPixel returns the palette colour of the pixel's value.
#pragma once

#include "platform/types.h"

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;
};

constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr DWORD SRCCOPY = 0x00CC0020u;

// instance nullptr with LR_LOADFROMFILE: name is a file path (looked up like OpenFile does).
// Otherwise name is a bitmap resource. cx, cy 0: the picture's own size (others scale it).
HANDLE LoadImageA(HINSTANCE instance, const char* name, UINT type, int cx, int cy, UINT flags);
// A BITMAP for a bitmap handle; returns the bytes written, 0 on failure.
int GetObjectA(HGDIOBJ object, int size, void* out);
BOOL DeleteObject(HGDIOBJ object);

// dc nullptr: compatible with the screen. The DC holds a bitmap once one is selected.
HDC CreateCompatibleDC(HDC dc);
// Returns the previously selected object, nullptr on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteDC(HDC dc);
// Only SRCCOPY. Rectangles are clipped to both sides.
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop);
// CLR_INVALID outside the picture or surface.
COLORREF GetPixel(HDC dc, int x, int y);
// Returns the colour actually written, or CLR_INVALID.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
