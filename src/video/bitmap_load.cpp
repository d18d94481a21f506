/*
 * Turns bitmaps, stored as program resources or as files, into DirectDraw surfaces, palettes and
 * colour keys. Pixels go from LoadImageA through a memory DC and StretchBlt into a surface, so GDI
 * converts them by colour; colour tables take a separate path, read as raw bytes over a default
 * colour cube and made into a palette object. Both paths meet in DisplayState, which holds the
 * display palette and the picture slots. Set the palette before loading a slot: the slot records
 * the entries in force, and RestoreSurfaces relies on that record when it reloads lost pictures.
 */
#include "video/bitmap_load.h"

#include <cstring>

#include "platform/files.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "video/display.h"

namespace {

// The index is read as bits rrrgggbb and the fields are widened to 0..255 with truncating
// division. Index 182 is 101 101 10: red and green 5 * 255 / 7 = 182, blue 2 * 255 / 3 = 170.
constexpr PALETTEENTRY CubeEntry(int32_t i) {
  PALETTEENTRY entry{};
  entry.peRed = static_cast<BYTE>(((i >> 5) & 7) * 255 / 7);
  entry.peGreen = static_cast<BYTE>(((i >> 2) & 7) * 255 / 7);
  entry.peBlue = static_cast<BYTE>((i & 3) * 255 / 3);
  entry.peFlags = 0;
  return entry;
}

// Little-endian fields of a BITMAPINFOHEADER, wherever it lies.
uint32_t ReadU32(const uint8_t* p) {
  // Assembling single bytes needs no alignment of p. The casts come before the shifts because a
  // byte of 128 or more, promoted to int and shifted by 24, would reach the sign bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint32_t ReadU16(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

// Colours a header announces: 0 for more than 8 bits, biClrUsed or 2^biBitCount, at most 256.
int32_t TableColours(const uint8_t* header) {
  // Offsets 14 and 32 are biBitCount and biClrUsed, so the caller must have 40 header bytes in
  // hand; both callers check that first.
  uint32_t bitCount = ReadU16(header + 14);
  if (bitCount > 8) return 0;
  uint32_t used = ReadU32(header + 32);
  // A zero biClrUsed means a full table: 4 bits give 16 colours. The test for more than 8 bits
  // above also keeps this shift in range.
  if (used == 0) used = 1u << bitCount;
  return used > 256 ? 256 : static_cast<int32_t>(used);
}

// The bitmap as a resource of the program, else as a file.
HBITMAP DecodeBitmap(const char* name) {
  // Size 0, 0 keeps the picture's own dimensions, and a DIB section keeps its colours unmapped to
  // the display. The caller owns the handle and must DeleteObject it.
  HBITMAP bitmap = static_cast<HBITMAP>(
      LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (bitmap == nullptr) {
    bitmap = static_cast<HBITMAP>(
        LoadImageA(nullptr, name, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  }
  return bitmap;
}

// Colours from a bitmap resource: any header of at least 40 bytes, table right after it, flags
// 0. Nothing is read past the resource's end.
void ResourceColours(HRSRC resource, PALETTEENTRY* entries) {
  HGLOBAL handle = LoadResource(nullptr, resource);
  const uint8_t* header = static_cast<const uint8_t*>(LockResource(handle));
  if (header == nullptr) {
    OutputDebugStringA("lock resource failed\n");
    return;
  }
  uint32_t size = SizeofResource(nullptr, resource);
  if (size < 40) return;
  uint32_t headerSize = ReadU32(header);
  // Rejecting a header larger than the resource also keeps the unsigned subtraction below from
  // wrapping.
  if (headerSize < 40 || headerSize > size) return;
  int32_t n = TableColours(header);
  // Whole 4-byte entries after the header: a resource of 140 bytes with a 40-byte header holds 25,
  // and entries from 25 on keep the colours the caller put there.
  uint32_t fit = (size - headerSize) / 4;
  if (static_cast<uint32_t>(n) > fit) n = static_cast<int32_t>(fit);
  const uint8_t* table = header + headerSize;
  for (int32_t i = 0; i < n; ++i) {
    entries[i].peRed = table[4 * i + 2];
    entries[i].peGreen = table[4 * i + 1];
    entries[i].peBlue = table[4 * i];
    entries[i].peFlags = 0;
  }
}

// Bytes a read gave, 0 for a failed one.
UINT ReadCount(HFILE file, void* buffer, UINT bytes) {
  UINT got = _lread(file, buffer, bytes);
  return (got == static_cast<UINT>(HFILE_ERROR) || got > bytes) ? 0 : got;
}

// Colours from a BMP file: header of exactly 40 bytes, the 1024 bytes at offset 54 taken as
// read, the announced entries swapped from blue-green-red into red-green-blue. A short or failed
// table read replaces only the bytes it gave; the announced entries are swapped all the same. A
// file too short for its headers announces nothing.
void FileColours(HFILE file, PALETTEENTRY* entries) {
  uint8_t fileHeader[14];
  uint8_t header[40] = {};
  UINT gotFile = ReadCount(file, fileHeader, sizeof fileHeader);
  if (gotFile < sizeof fileHeader) return;
  UINT gotHeader = ReadCount(file, header, sizeof header);
  if (gotHeader < sizeof header) return;
  uint8_t table[1024];
  UINT gotTable = ReadCount(file, table, sizeof table);
  // A 4-byte file entry lands on one PALETTEENTRY, which leaves blue in peRed and red in peBlue
  // until the loop below exchanges them; green is already in place.
  std::memcpy(entries, table, gotTable);
  if (ReadU32(header) != 40) return;
  const int32_t n = TableColours(header);
  for (int32_t i = 0; i < n; ++i) {
    BYTE first = entries[i].peRed;
    entries[i].peRed = entries[i].peBlue;
    entries[i].peBlue = first;
  }
}

}  // namespace

// The macros nest by four, so CUBE64(64) yields entries 64 to 127 in order. Position in the array
// must equal the argument of CubeEntry.
#define CUBE4(i) CubeEntry(i), CubeEntry((i) + 1), CubeEntry((i) + 2), CubeEntry((i) + 3)
#define CUBE16(i) CUBE4(i), CUBE4((i) + 4), CUBE4((i) + 8), CUBE4((i) + 12)
#define CUBE64(i) CUBE16(i), CUBE16((i) + 16), CUBE16((i) + 32), CUBE16((i) + 48)
const PALETTEENTRY CubePalette[256] = {CUBE64(0), CUBE64(64), CUBE64(128), CUBE64(192)};
#undef CUBE64
#undef CUBE16
#undef CUBE4

int32_t LoadImageSlot(int32_t slot, const char* name) {
  if (slot < 0 || slot >= SurfaceSlotCount) return 0;
  ImageSlot& entry = DisplayState.Slots[slot];
  entry.FileName = name;
  // The old surface goes before the new load is tried, so a failed load leaves the slot empty.
  if (entry.Surface != nullptr) {
    entry.Surface->Release();
    entry.Surface = nullptr;
  }
  // Taken before the pixels are converted, so LoadPalette holds the colours this picture is
  // matched under.
  if (DisplayState.Palette != nullptr) {
    DisplayState.Palette->GetEntries(0, 0, 256, entry.LoadPalette);
  }
  entry.Surface = LoadBitmapSurface(DisplayState.DirectDraw, name, 0, 0);
  if (entry.Surface == nullptr) return 0;
  SetSurfaceColorKey(entry.Surface, RGB(0, 0, 0));
  return 1;
}

// The caller owns the returned surface and must Release it.
IDirectDrawSurface* LoadBitmapSurface(IDirectDraw* directDraw, const char* name, int32_t width,
                                      int32_t height) {
  if (directDraw == nullptr || name == nullptr) return nullptr;
  HBITMAP bitmap = DecodeBitmap(name);
  if (bitmap == nullptr) return nullptr;
  BITMAP info = {};
  GetObjectA(bitmap, sizeof info, &info);
  DDSURFACEDESC desc = {};
  desc.dwSize = 108;
  // No pixel format is requested, so DirectDraw gives the surface that of the primary.
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  // A top-down picture may report its height negative.
  desc.dwWidth = static_cast<DWORD>(width != 0 ? width : info.bmWidth);
  desc.dwHeight = static_cast<DWORD>(height != 0         ? height
                                     : info.bmHeight < 0 ? -info.bmHeight
                                                         : info.bmHeight);
  IDirectDrawSurface* surface = nullptr;
  if (directDraw->CreateSurface(&desc, &surface, nullptr) != DD_OK) {
    DeleteObject(bitmap);
    return nullptr;
  }
  CopyBitmapToSurface(surface, bitmap, 0, 0, 0, 0);
  DeleteObject(bitmap);
  return surface;
}

// Replaces the contents alone: the surface keeps its size, and a picture of other dimensions is
// stretched to it.
int32_t ReloadBitmapSurface(IDirectDrawSurface* surface, const char* name) {
  HBITMAP bitmap = name != nullptr ? DecodeBitmap(name) : nullptr;
  if (bitmap == nullptr) {
    OutputDebugStringA("handle is null\n");
    return E_FAIL;
  }
  int32_t result = CopyBitmapToSurface(surface, bitmap, 0, 0, 0, 0);
  if (result != DD_OK) OutputDebugStringA("ddcopybitmap failed\n");
  DeleteObject(bitmap);
  return result;
}

int32_t CopyBitmapToSurface(IDirectDrawSurface* surface, HBITMAP bitmap, int32_t x, int32_t y,
                            int32_t w, int32_t h) {
  if (bitmap == nullptr || surface == nullptr) return E_FAIL;
  // A lost surface gives no DC, so it is restored before GetDC.
  surface->Restore();
  HDC imageDc = CreateCompatibleDC(nullptr);
  if (imageDc == nullptr) OutputDebugStringA("createcompatible dc failed\n");
  SelectObject(imageDc, bitmap);
  BITMAP info = {};
  GetObjectA(bitmap, sizeof info, &info);
  if (w == 0) w = info.bmWidth;
  if (h == 0) h = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  DDSURFACEDESC desc = {};
  desc.dwSize = 108;
  desc.dwFlags = DDSD_HEIGHT | DDSD_WIDTH;
  surface->GetSurfaceDesc(&desc);
  HDC surfaceDc = nullptr;
  HRESULT result = surface->GetDC(&surfaceDc);
  if (result == DD_OK) {
    StretchBlt(surfaceDc, 0, 0, desc.dwWidth, desc.dwHeight, imageDc, x, y, w, h, SRCCOPY);
    surface->ReleaseDC(surfaceDc);
  }
  // Both callers delete the bitmap after this returns, and GDI will not delete one still selected
  // into a DC, so the DC has to go first.
  if (imageDc != nullptr) DeleteDC(imageDc);
  return result;
}

IDirectDrawPalette* LoadPaletteObject(IDirectDraw* directDraw, const char* name) {
  PALETTEENTRY entries[256];
  // Starting from the cube gives usable colours when the name is null, nothing is found or the
  // table is short.
  std::memcpy(entries, CubePalette, sizeof entries);
  HRSRC resource = name != nullptr ? FindResourceA(nullptr, name, RT_BITMAP) : nullptr;
  if (resource != nullptr) {
    ResourceColours(resource, entries);
  } else if (name != nullptr) {
    HFILE file = _lopen(name, OF_READ);
    if (file != HFILE_ERROR) {
      FileColours(file, entries);
      _lclose(file);
    }
  }
  if (directDraw == nullptr) return nullptr;
  IDirectDrawPalette* palette = nullptr;
  if (directDraw->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr) != DD_OK) return nullptr;
  return palette;
}

int32_t SetDisplayPalette(const char* name) {
  IDirectDrawPalette* palette = LoadPaletteObject(DisplayState.DirectDraw, name);
  if (palette == nullptr) {
    MessageBoxA(DisplayState.Window, "ERROR: Could not set Palette!!!", "Vortane", MB_OK);
    return 0;
  }
  // The new palette exists by now, so a failure above leaves the former one in force.
  if (DisplayState.Palette != nullptr) DisplayState.Palette->Release();
  DisplayState.Palette = palette;
  if (DisplayState.Primary != nullptr) DisplayState.Primary->SetPalette(palette);
  palette->GetEntries(0, 0, 256, DisplayState.SavedPalette);
  return 1;
}

void LoadGamePalette() {
  SetDisplayPalette("PALETTE");
}

// GDI writes the colour into pixel (0, 0), the raw value is read back through Lock, and the pixel
// is then put back. With CLR_INVALID nothing is written and the pixel's present value is returned.
DWORD MatchSurfaceColor(IDirectDrawSurface* surface, COLORREF color) {
  DWORD result = CLR_INVALID;
  if (surface == nullptr) return result;
  COLORREF former = 0;
  HDC dc = nullptr;
  if (color != CLR_INVALID && surface->GetDC(&dc) == DD_OK) {
    former = GetPixel(dc, 0, 0);
    SetPixel(dc, 0, 0, color);
    // GetDC holds the surface locked, so the DC is released before Lock; Unlock likewise precedes
    // the second GetDC.
    surface->ReleaseDC(dc);
  }
  DDSURFACEDESC desc = {};
  desc.dwSize = 108;
  HRESULT locked;
  while ((locked = surface->Lock(nullptr, &desc, 0, nullptr)) == DDERR_WASSTILLDRAWING) {
  }
  if (locked == DD_OK) {
    // Only the bytes of pixel (0, 0) itself are read: a 1-pixel surface has no 32-bit word.
    uint32_t bits = desc.ddpfPixelFormat.dwRGBBitCount;
    // Rounded up to whole bytes: 15 bits read 2 bytes and are masked with 0x7FFF. A depth of 32
    // skips the mask, since shifting a 32-bit value by 32 is undefined.
    uint32_t bytes = (bits + 7) / 8;
    if (bytes > 4) bytes = 4;
    uint32_t word = 0;
    std::memcpy(&word, desc.lpSurface, bytes);
    result = bits >= 32 ? word : word & ((1u << bits) - 1);
    surface->Unlock(nullptr);
  }
  if (color != CLR_INVALID && surface->GetDC(&dc) == DD_OK) {
    SetPixel(dc, 0, 0, former);
    surface->ReleaseDC(dc);
  }
  return result;
}

void SetSurfaceColorKey(IDirectDrawSurface* surface, COLORREF color) {
  if (surface == nullptr) return;
  DDCOLORKEY key;
  // Equal low and high values make the key one exact pixel value. It takes effect in blits that
  // ask for the source key; DDBLTFAST_NOCOLORKEY ignores it.
  key.dwColorSpaceLowValue = MatchSurfaceColor(surface, color);
  key.dwColorSpaceHighValue = key.dwColorSpaceLowValue;
  surface->SetColorKey(DDCKEY_SRCBLT, &key);
}
