#include "platform/bmp_decode.h"

#include <cstring>

#include "platform/device/sdl_handles.h"

namespace platform {

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3;

uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct Header {
  uint32_t size;  // of the information header
  int64_t width;
  int64_t height;  // negative: top-down
  uint32_t bits;
  uint32_t compression;
  uint32_t colors;      // entries in the colour table
  uint32_t entryBytes;  // 3 for the old core header, else 4
  uint32_t masksBytes;  // bit masks after a 40-byte header
};

// The information header at p (size bytes available). Checks everything that does not
// depend on where the pixels are.
bool ReadHeader(const uint8_t* p, size_t avail, Header* h) {
  if (avail < 12) return false;
  h->size = U32(p);
  if (h->size < 12 || h->size > avail) return false;
  h->masksBytes = 0;
  if (h->size == 12) {
    h->width = U16(p + 4);
    h->height = static_cast<int16_t>(U16(p + 6));
    if (U16(p + 8) != 1) return false;
    h->bits = U16(p + 10);
    h->compression = kRgb;
    h->colors = 0;
    h->entryBytes = 3;
  } else {
    if (h->size < 40) return false;
    h->width = static_cast<int32_t>(U32(p + 4));
    h->height = static_cast<int32_t>(U32(p + 8));
    if (U16(p + 12) != 1) return false;
    h->bits = U16(p + 14);
    h->compression = U32(p + 16);
    h->colors = U32(p + 32);
    h->entryBytes = 4;
    if (h->size == 40 && h->compression == kBitfields) h->masksBytes = 12;
  }
  if (h->width < 1 || h->width > kMaxPictureSide) return false;
  if (h->height == 0 || h->height > kMaxPictureSide || h->height < -kMaxPictureSide) return false;
  int64_t rows = h->height < 0 ? -h->height : h->height;
  if (h->width * rows > kMaxPicturePixels) return false;
  switch (h->bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return false;
  }
  switch (h->compression) {
    case kRgb:
      break;
    case kRle8:
      if (h->bits != 8 || h->height < 0) return false;
      break;
    case kRle4:
      if (h->bits != 4 || h->height < 0) return false;
      break;
    case kBitfields:
      if (h->bits != 16 && h->bits != 32) return false;
      break;
    default:
      return false;
  }
  if (h->colors > 256) return false;
  if (h->bits <= 8) {
    uint32_t most = 1u << h->bits;
    if (h->colors > most) return false;
    if (h->colors == 0) h->colors = most;
  }
  return true;
}

// Walks run-length data: every run inside its row, every jump inside the picture, every
// literal inside the data, and an end marker. SDL would clip some of these silently; a file
// that says such things is broken and is refused.
bool CheckRle(const uint8_t* p, size_t n, int64_t width, int64_t height, bool four) {
  int64_t x = 0, y = 0;
  size_t i = 0;
  while (i + 2 <= n) {
    uint8_t count = p[i], value = p[i + 1];
    i += 2;
    if (count > 0) {
      if (y >= height || x + count > width) return false;
      x += count;
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        if (++y > height) return false;
        break;
      case 1:  // end of picture
        return true;
      case 2:  // jump
        if (i + 2 > n) return false;
        x += p[i];
        y += p[i + 1];
        i += 2;
        if (x > width || y > height || (y == height && x > 0)) return false;
        break;
      default: {  // literal pixels, padded to a whole word
        if (y >= height || x + value > width) return false;
        size_t bytes = four ? (value + 1u) / 2 : value;
        bytes += bytes & 1;
        if (i + bytes > n) return false;
        i += bytes;
        x += value;
        break;
      }
    }
  }
  return false;  // no end marker
}

int64_t Rows(const Header& h) {
  return h.height < 0 ? -h.height : h.height;
}

// Bytes of pixel data: exact for uncompressed rows; for run-length data the most any encoding
// of the picture takes (a one-pixel jump and a one-pixel run per pixel, an end of line per row).
int64_t PixelBytes(const Header& h) {
  if (h.compression == kRle8 || h.compression == kRle4) return Rows(h) * (6 * h.width + 2) + 2;
  return ((h.width * h.bits + 31) / 32) * 4 * Rows(h);
}

bool CheckPixels(const Header& h, size_t pixelsOffset, size_t total, const uint8_t* base) {
  if (pixelsOffset >= total) return false;
  if (h.compression == kRle8 || h.compression == kRle4) {
    return CheckRle(base + pixelsOffset, total - pixelsOffset, h.width, h.height,
                    h.compression == kRle4);
  }
  return PixelBytes(h) <= static_cast<int64_t>(total - pixelsOffset);
}

bool FromSdl(const uint8_t* file, size_t size, const Header& h, DecodedBitmap* out) {
  // The reader frees the stream (its second argument), also when it fails.
  const sdl::Surface s(SDL_LoadBMP_RW(SDL_RWFromConstMem(file, static_cast<int>(size)), 1));
  if (s == nullptr) return false;
  const int rows = static_cast<int>(h.height < 0 ? -h.height : h.height);
  if (s->w != h.width || s->h != rows) return false;
  out->width = s->w;
  out->height = s->h;
  out->bitsPerPixel = static_cast<int>(h.bits);
  const SDL_Palette* pal = s->format->palette;
  if (s->format->BitsPerPixel == 8 && pal != nullptr) {
    if (pal->ncolors < 1 || pal->ncolors > 256) return false;
    // SDL widens 1- and 4-bit pictures to 8 bits and then reads a colour table of 256 entries,
    // past the file's own table into whatever follows it: keep only the entries the header
    // declares, so the table does not depend on the bytes after it.
    const int entries = h.bits < 8 && static_cast<uint32_t>(pal->ncolors) > h.colors
                            ? static_cast<int>(h.colors)
                            : pal->ncolors;
    out->table.resize(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) {
      out->table[i] = PALETTEENTRY{pal->colors[i].r, pal->colors[i].g, pal->colors[i].b, 0};
    }
    const sdl::SurfaceLock lock(s.get());
    if (!lock.Locked()) return false;
    out->indices.resize(static_cast<size_t>(s->w) * s->h);
    const auto* px = static_cast<const uint8_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y) {
      std::memcpy(&out->indices[static_cast<size_t>(y) * s->w],
                  px + static_cast<ptrdiff_t>(y) * s->pitch, static_cast<size_t>(s->w));
    }
    return true;
  }
  const sdl::Surface c(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  if (c == nullptr) return false;
  const sdl::SurfaceLock lock(c.get());
  if (!lock.Locked()) return false;
  out->colors.resize(static_cast<size_t>(c->w) * c->h);
  const auto* px = static_cast<const uint8_t*>(c->pixels);
  for (int y = 0; y < c->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(px + static_cast<ptrdiff_t>(y) * c->pitch);
    for (int x = 0; x < c->w; ++x) {
      uint32_t argb = row[x];
      out->colors[static_cast<size_t>(y) * c->w + x] =
          RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }
  }
  return true;
}

}  // namespace

size_t BmpFileExtent(const uint8_t* head, size_t size) {
  if (head == nullptr || size < 14 + 12 || head[0] != 'B' || head[1] != 'M') return 0;
  Header h;
  if (!ReadHeader(head + 14, size - 14, &h)) return 0;
  size_t tableEnd = 14 + size_t{h.size} + h.masksBytes;
  if (h.bits <= 8) tableEnd += size_t{h.colors} * h.entryBytes;
  size_t pixelsEnd = U32(head + 10) + static_cast<size_t>(PixelBytes(h));
  return tableEnd > pixelsEnd ? tableEnd : pixelsEnd;
}

bool DecodeBmpFile(const uint8_t* data, size_t size, DecodedBitmap* out) {
  *out = DecodedBitmap{};
  if (data == nullptr || size < 14 + 12 || size > 0x7FFFFFFF) return false;
  if (data[0] != 'B' || data[1] != 'M') return false;
  Header h;
  if (!ReadHeader(data + 14, size - 14, &h)) return false;
  size_t tableEnd = 14 + size_t{h.size} + h.masksBytes;
  if (h.bits <= 8) tableEnd += size_t{h.colors} * h.entryBytes;
  if (tableEnd > size) return false;
  uint32_t offBits = U32(data + 10);
  if (offBits < 14 + h.size + h.masksBytes) return false;
  if (!CheckPixels(h, offBits, size, data)) return false;
  return FromSdl(data, size, h, out);
}

bool DecodePackedDib(const uint8_t* data, size_t size, DecodedBitmap* out) {
  *out = DecodedBitmap{};
  if (data == nullptr || size > 0x7FFFFFFF - 14) return false;
  Header h;
  if (!ReadHeader(data, size, &h)) return false;
  size_t offBits = size_t{h.size} + h.masksBytes;
  if (h.bits <= 8) offBits += size_t{h.colors} * h.entryBytes;
  if (offBits > size || !CheckPixels(h, offBits, size, data)) return false;
  // Give it the file header that a BMP file would have.
  std::vector<uint8_t> file(size + 14);
  file[0] = 'B';
  file[1] = 'M';
  uint32_t total = static_cast<uint32_t>(file.size());
  uint32_t off = static_cast<uint32_t>(offBits + 14);
  for (int i = 0; i < 4; ++i) {
    file[2 + i] = static_cast<uint8_t>(total >> (8 * i));
    file[10 + i] = static_cast<uint8_t>(off >> (8 * i));
  }
  std::memcpy(file.data() + 14, data, size);
  return FromSdl(file.data(), file.size(), h, out);
}

}  // namespace platform
