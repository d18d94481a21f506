/*
 * Keeps the GDI bitmaps and device contexts of the program in two process-wide lists and draws
 * pictures into 8-bit surfaces. LoadImageA reads a picture from a file or a resource, has it
 * decoded, resizes it if asked and stores it through Keep, which hands out the object's address as
 * the handle. From there a bitmap is selected into a memory DC, and StretchBlt copies it into a
 * surface's DC, turning each colour into an index of the palette in force. Calls that take a
 * handle look it up in the lists first, so an unknown one makes the call fail.
 */
#include "platform/bitmap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/blit.h"
#include "platform/bmp_decode.h"
#include "platform/display_objects.h"
#include "platform/files.h"
#include "platform/internal.h"
#include "platform/resources.h"

// GDI objects: handles point at these, and are checked against the live lists before use.
struct HBITMAP__ {
  platform::DecodedBitmap pic;
  // Filled once by Keep and copied out by GetObjectA; bmBits stays null, so callers get no pointer
  // to the pixels.
  BITMAP info = {};
};

// A DC is one of two kinds for its whole life: with surface set it draws on that surface and
// refuses a selection, with surface null it is a memory DC. Neither pointer owns its target.
struct HDC__ {
  platform::Surface* surface = nullptr;  // a surface's DC
  HBITMAP selected = nullptr;            // a memory DC's bitmap
};

namespace {

// The list owns the bitmaps. Each sits in its own allocation, so its address, which is the handle,
// stays the same when the vector grows.
std::vector<std::unique_ptr<HBITMAP__>>& Bitmaps() {
  // Never destroyed: devices may reset the layer while the program exits.
  static auto* list = new std::vector<std::unique_ptr<HBITMAP__>>;
  return *list;
}
std::vector<std::unique_ptr<HDC__>>& Dcs() {
  static auto* list = new std::vector<std::unique_ptr<HDC__>>;
  return *list;
}

// What a memory DC holds before a bitmap is selected into it.
char stockBitmapTag;
// Only the address matters, as a unique token. It is not in Bitmaps(), so GetObjectA and
// DeleteObject fail on it, while SelectObject handles it by itself.
HGDIOBJ StockBitmap() {
  return &stockBitmapTag;
}

// Compares addresses and never dereferences h, so a handle that is already deleted can be passed
// in.
HBITMAP__* FindBitmap(const void* h) {
  for (auto& b : Bitmaps()) {
    if (b.get() == h) return b.get();
  }
  return nullptr;
}

HDC__* FindDc(HDC h) {
  for (auto& d : Dcs()) {
    if (d.get() == h) return d.get();
  }
  return nullptr;
}

// The palette pictures are matched against: the display's, or a 3-3-2 colour cube when none
// has been set yet.
const PALETTEENTRY* MatchPalette() {
  if (const PALETTEENTRY* p = platform::DisplayPalette()) return p;
  static PALETTEENTRY cube[256];
  static bool made = false;
  if (!made) {
    for (int i = 0; i < 256; ++i) {
      // Index bits 5 to 7 are red, 2 to 4 green, 0 and 1 blue, each scaled to 0..255. Index 182 is
      // 101 101 10 in binary: red 5 * 255 / 7 = 182, green 182, blue 2 * 255 / 3 = 170.
      cube[i] = PALETTEENTRY{static_cast<BYTE>(((i >> 5) & 7) * 255 / 7),
                             static_cast<BYTE>(((i >> 2) & 7) * 255 / 7),
                             static_cast<BYTE>((i & 3) * 255 / 3), 0};
    }
    made = true;
  }
  return cube;
}

// Least squared distance over all 256 entries. The strict comparison makes the lowest index win a
// tie, and the largest possible distance, 3 * 255 * 255 = 195075, is below the starting value, so
// some entry is always taken.
uint8_t Nearest(const PALETTEENTRY* pal, int r, int g, int b) {
  int best = 0;
  int bestDist = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    int dr = pal[i].peRed - r, dg = pal[i].peGreen - g, db = pal[i].peBlue - b;
    int dist = dr * dr + dg * dg + db * db;
    if (dist < bestDist) {
      bestDist = dist;
      best = i;
      if (dist == 0) break;
    }
  }
  return static_cast<uint8_t>(best);
}

uint8_t NearestColor(const PALETTEENTRY* pal, COLORREF c) {
  return Nearest(pal, GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF ColorOf(const PALETTEENTRY& e) {
  return RGB(e.peRed, e.peGreen, e.peBlue);
}

HBITMAP Keep(platform::DecodedBitmap&& pic) {
  auto b = std::make_unique<HBITMAP__>();
  b->pic = std::move(pic);
  b->info.bmType = 0;
  b->info.bmWidth = b->pic.width;
  b->info.bmHeight = b->pic.height;
  b->info.bmPlanes = 1;
  b->info.bmBitsPixel = static_cast<WORD>(b->pic.bitsPerPixel);
  // Rows are counted in whole 32-bit units: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
  // units, 32 bytes.
  b->info.bmWidthBytes = ((b->pic.width * b->pic.bitsPerPixel + 31) / 32) * 4;
  HBITMAP h = b.get();
  Bitmaps().push_back(std::move(b));
  return h;
}

// Nearest-pixel resize, for LoadImageA with a requested size.
void Resize(platform::DecodedBitmap* pic, int w, int h) {
  auto pick = [&](auto& v) {
    std::remove_reference_t<decltype(v)> out(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      // Takes the source row under the centre of the destination row. From 4 rows to 2, row 0
      // reads 1 * 4 / 4 = 1 and row 1 reads 3 * 4 / 4 = 3. The result stays below the source
      // height, and 64 bits keep the product from overflowing.
      int sy = static_cast<int>(int64_t{2 * y + 1} * pic->height / (2 * int64_t{h}));
      for (int x = 0; x < w; ++x) {
        int sx = static_cast<int>(int64_t{2 * x + 1} * pic->width / (2 * int64_t{w}));
        out[static_cast<size_t>(y) * w + x] = v[static_cast<size_t>(sy) * pic->width + sx];
      }
    }
    v.swap(out);
  };
  if (!pic->indices.empty()) pick(pic->indices);
  if (!pic->colors.empty()) pick(pic->colors);
  // Set only after the pixels are picked, since pick reads the old size.
  pic->width = w;
  pic->height = h;
}

// Appends up to n bytes of the file to data; false when the read fails.
bool ReadMore(HFILE f, std::vector<uint8_t>* data, size_t n) {
  size_t at = data->size();
  data->resize(at + n);
  DWORD got = 0;
  bool ok = ReadFile(f, data->data() + at, static_cast<DWORD>(n), &got, nullptr) != 0;
  // A short read still counts as success and leaves just the bytes that came, so callers that need
  // them all must check the size.
  data->resize(at + (ok ? got : 0));
  return ok;
}

// What the decoder refuses, for the player: it does not say which of its checks failed.
const char* MalformedPicture() {
  static const std::string text =
      "its BMP headers or pixels are malformed, or it is larger than the game takes (" +
      std::to_string(platform::kMaxPictureSide) + " pixels a side, " +
      std::to_string(platform::kMaxPictureSide) + " x " +
      std::to_string(platform::kMaxPicturePixels / platform::kMaxPictureSide) + " in all)";
  return text.c_str();
}

// A BMP file as far as its headers reach: the file header and the size of the information
// header, that header, then the colour table and the pixels. Whatever follows is never read.
// *damage says what is wrong with a file that is there, for the player (nullptr: nothing seen).
bool ReadPictureFile(const char* name, std::vector<uint8_t>* data, bool* opened,
                     const char** damage) {
  *damage = nullptr;
  HFILE f = _lopen(name, OF_READ);
  *opened = f != HFILE_ERROR;
  if (f == HFILE_ERROR) return false;
  LONG size = _llseek(f, 0, FILE_END);
  bool ok = size >= 14 + 4 && _llseek(f, 0, FILE_BEGIN) == 0 && ReadMore(f, data, 14 + 4) &&
            data->size() == 14 + 4;
  // A size below zero means the seek failed, which is reported as unreadable rather than as too
  // short.
  if (!ok) *damage = size >= 0 && size < 14 + 4 ? "too short for a BMP picture" : "unreadable";
  // This only notes the damage; ok stays true, so the decoder still has the last word and
  // LoadImageA drops the note if the picture decodes.
  if (ok && ((*data)[0] != 'B' || (*data)[1] != 'M')) *damage = "not a BMP picture";
  if (ok) {
    const uint8_t* p = data->data() + 14;
    // Little-endian; the cast on the top byte keeps its shift out of the sign bit of an int.
    size_t infoSize = p[0] | p[1] << 8 | p[2] << 16 | static_cast<size_t>(p[3]) << 24;
    // The four size bytes are already in data, so a header of 40 bytes needs 36 more, making 14 +
    // 40 = 54 in all.
    ok = infoSize >= 12 && infoSize <= static_cast<size_t>(size) - 14 &&
         ReadMore(f, data, infoSize - 4);
  }
  // A file shorter than its headers say gives what it has, and the decoder refuses it.
  size_t extent = ok ? platform::BmpFileExtent(data->data(), data->size()) : 0;
  if (extent > static_cast<size_t>(size)) {
    extent = static_cast<size_t>(size);
    if (*damage == nullptr) *damage = "cut short: the file is smaller than its BMP headers say";
  }
  // An extent of 0 means that the headers were not read or not accepted. Nothing more is read when
  // data already reaches the extent.
  ok = extent > 0 && (extent <= data->size() || ReadMore(f, data, extent - data->size()));
  if (!ok && *damage == nullptr) *damage = MalformedPicture();
  _lclose(f);
  return ok;
}

}  // namespace

namespace platform {

HDC CreateSurfaceDC(platform::Surface* surface) {
  auto d = std::make_unique<HDC__>();
  d->surface = surface;
  HDC h = d.get();
  Dcs().push_back(std::move(d));
  return h;
}

// Removes a DC of either kind, as DeleteDC relies on; a handle not in the list changes nothing.
void DestroySurfaceDC(HDC dc) {
  auto& v = Dcs();
  v.erase(std::remove_if(v.begin(), v.end(), [&](auto& d) { return d.get() == dc; }), v.end());
}

void ResetGdi() {
  // DCs go first, so that none is left pointing at a freed bitmap.
  Dcs().clear();
  Bitmaps().clear();
}

}  // namespace platform

HANDLE LoadImageA(HINSTANCE instance, const char* name, UINT type, int cx, int cy, UINT flags) {
  if (name == nullptr || type != IMAGE_BITMAP || cx < 0 || cy < 0) return nullptr;
  platform::DecodedBitmap pic;
  if ((flags & LR_LOADFROMFILE) != 0) {
    if (IS_INTRESOURCE(name)) return nullptr;
    std::vector<uint8_t> data;
    const char* damage = nullptr;
    bool opened = false;
    if (!ReadPictureFile(name, &data, &opened, &damage)) {
      if (!opened) return nullptr;  // not found: said where it was looked for
    } else if (!platform::DecodeBmpFile(data.data(), data.size(), &pic)) {
      if (damage == nullptr) damage = MalformedPicture();
    } else {
      damage = nullptr;  // a picture the decoder takes is not damaged
    }
    // Null here means success: each failure after opening has set a text, and the more exact one
    // from ReadPictureFile is kept over the general one.
    if (damage != nullptr) {
      ReportDamagedFile(name, damage);
      return nullptr;
    }
  } else {
    HRSRC r = FindResourceA(instance, name, RT_BITMAP);
    if (r == nullptr) return nullptr;
    const void* bytes = LockResource(LoadResource(instance, r));
    if (bytes == nullptr) return nullptr;
    if (!platform::DecodePackedDib(static_cast<const uint8_t*>(bytes), SizeofResource(instance, r),
                                   &pic)) {
      return nullptr;
    }
  }
  if ((cx != 0 && cx != pic.width) || (cy != 0 && cy != pic.height)) {
    // Each side is settled on its own, without keeping proportions: cx 640 with cy 0 changes the
    // width alone. The 64-bit product is checked against the limits before Resize allocates.
    int64_t w = cx != 0 ? cx : pic.width, h = cy != 0 ? cy : pic.height;
    if (w > platform::kMaxPictureSide || h > platform::kMaxPictureSide ||
        w * h > platform::kMaxPicturePixels) {
      return nullptr;
    }
    Resize(&pic, cx != 0 ? cx : pic.width, cy != 0 ? cy : pic.height);
  }
  return Keep(std::move(pic));
}

int GetObjectA(HGDIOBJ object, int size, void* out) {
  HBITMAP__* b = FindBitmap(object);
  if (b == nullptr || size < 0) return 0;
  if (out == nullptr) return static_cast<int>(sizeof(BITMAP));
  // A smaller buffer gets just the first part of the BITMAP, and the return value says how much.
  size_t n = std::min(static_cast<size_t>(size), sizeof(BITMAP));
  std::memcpy(out, &b->info, n);
  return static_cast<int>(n);
}

BOOL DeleteObject(HGDIOBJ object) {
  HBITMAP__* b = FindBitmap(object);
  if (b == nullptr) return FALSE;
  for (auto& d : Dcs()) {
    // DCs hold a bare pointer, so it is cleared before the bitmap is freed; the DC then counts as
    // holding the stock bitmap again.
    if (d->selected == b) d->selected = nullptr;
  }
  auto& v = Bitmaps();
  v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p.get() == b; }), v.end());
  return TRUE;
}

HDC CreateCompatibleDC(HDC dc) {
  if (dc != nullptr && FindDc(dc) == nullptr) return nullptr;
  auto d = std::make_unique<HDC__>();
  HDC h = d.get();
  Dcs().push_back(std::move(d));
  return h;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  HDC__* d = FindDc(dc);
  if (d == nullptr || d->surface != nullptr) return nullptr;
  HGDIOBJ previous = d->selected != nullptr ? static_cast<HGDIOBJ>(d->selected) : StockBitmap();
  // Handing back the token from an earlier call deselects the bitmap. This must come before
  // FindBitmap, which does not know the token.
  if (object == StockBitmap()) {
    d->selected = nullptr;
    return previous;
  }
  HBITMAP__* b = FindBitmap(object);
  // On failure the earlier selection stays in place.
  if (b == nullptr) return nullptr;
  d->selected = b;
  return previous;
}

BOOL DeleteDC(HDC dc) {
  HDC__* d = FindDc(dc);
  if (d == nullptr || d->surface != nullptr) return FALSE;  // surface DCs go with ReleaseDC
  platform::DestroySurfaceDC(dc);
  return TRUE;
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop) {
  HDC__* d = FindDc(dst);
  HDC__* s = FindDc(src);
  if (d == nullptr || s == nullptr || rop != SRCCOPY) return FALSE;
  if (d->surface == nullptr || s->selected == nullptr) return FALSE;  // bitmap -> surface only
  if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return FALSE;
  platform::Surface* surf = d->surface;
  if (surf->Dead() || surf->Lost()) return FALSE;
  const platform::DecodedBitmap& pic = s->selected->pic;
  const PALETTEENTRY* pal = MatchPalette();

  // Colour -> pixel value, once per colour.
  uint8_t tableMap[256] = {};
  const bool indexed = !pic.indices.empty();
  if (indexed) {
    for (size_t i = 0; i < 256; ++i) {
      if (i >= pic.table.size()) {
        // An index beyond the picture's colour table counts as black, as in GetPixel.
        tableMap[i] = Nearest(pal, 0, 0, 0);
        continue;
      }
      const PALETTEENTRY& e = pic.table[i];
      // A colour that the display has at the same index keeps that index.
      if (pal[i].peRed == e.peRed && pal[i].peGreen == e.peGreen && pal[i].peBlue == e.peBlue) {
        // Nearest would return the lowest index of that colour: with black at both 0 and 255, a
        // picture's 255 would become 0.
        tableMap[i] = static_cast<uint8_t>(i);
      } else {
        tableMap[i] = Nearest(pal, e.peRed, e.peGreen, e.peBlue);
      }
    }
  }
  // For pictures without indices; spares a search of 256 entries for each repeated colour. It
  // lasts for one call, as the palette may differ at the next.
  std::unordered_map<COLORREF, uint8_t> cache;

  uint8_t* pixels = surf->Pixels();
  const int pitch = surf->Pitch();
  // Each pixel from the one under its centre, the same sampling as the surfaces' stretch.
  const std::vector<int> columns = platform::CentreTable(srcWidth, width);
  const std::vector<int> rows = platform::CentreTable(srcHeight, height);
  for (int dy = 0; dy < height; ++dy) {
    // Clipping skips single pixels and leaves the scale alone. Two source columns over a width of
    // 4 give columns 0, 0, 1, 1; at x = -1 the first is skipped and the surface shows 0, 1, 1. The
    // 64-bit sums cannot overflow at extreme coordinates.
    int64_t ty = int64_t{y} + dy;
    if (ty < 0 || ty >= surf->Height()) continue;
    int64_t sy = int64_t{srcY} + rows[dy];
    if (sy < 0 || sy >= pic.height) continue;
    for (int dx = 0; dx < width; ++dx) {
      int64_t tx = int64_t{x} + dx;
      if (tx < 0 || tx >= surf->Width()) continue;
      int64_t sx = int64_t{srcX} + columns[dx];
      if (sx < 0 || sx >= pic.width) continue;
      size_t at = static_cast<size_t>(sy) * pic.width + static_cast<size_t>(sx);
      uint8_t v;
      if (indexed) {
        v = tableMap[pic.indices[at]];
      } else {
        COLORREF c = pic.colors[at];
        auto it = cache.find(c);
        if (it == cache.end()) it = cache.emplace(c, NearestColor(pal, c)).first;
        v = it->second;
      }
      pixels[ty * pitch + tx] = v;
    }
  }
  return TRUE;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  HDC__* d = FindDc(dc);
  if (d == nullptr) return CLR_INVALID;
  if (d->surface != nullptr) {
    platform::Surface* s = d->surface;
    if (s->Dead() || x < 0 || y < 0 || x >= s->Width() || y >= s->Height()) return CLR_INVALID;
    // A surface stores indices only, so the answer follows the palette in force now, not the one
    // at the time of drawing.
    return ColorOf(MatchPalette()[s->Pixels()[static_cast<ptrdiff_t>(y) * s->Pitch() + x]]);
  }
  if (d->selected == nullptr) return CLR_INVALID;
  const platform::DecodedBitmap& pic = d->selected->pic;
  if (x < 0 || y < 0 || x >= pic.width || y >= pic.height) return CLR_INVALID;
  size_t at = static_cast<size_t>(y) * pic.width + x;
  if (pic.indices.empty()) return pic.colors[at];
  uint8_t i = pic.indices[at];
  return i < pic.table.size() ? ColorOf(pic.table[i]) : RGB(0, 0, 0);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  HDC__* d = FindDc(dc);
  if (d == nullptr || d->surface == nullptr || color == CLR_INVALID) return CLR_INVALID;
  platform::Surface* s = d->surface;
  if (s->Dead() || x < 0 || y < 0 || x >= s->Width() || y >= s->Height()) return CLR_INVALID;
  const PALETTEENTRY* pal = MatchPalette();
  uint8_t v = NearestColor(pal, color & 0xFFFFFF);
  s->Pixels()[static_cast<ptrdiff_t>(y) * s->Pitch() + x] = v;
  // The palette entry's colour, which differs from the one asked for when the palette has no exact
  // match.
  return ColorOf(pal[v]);
}
