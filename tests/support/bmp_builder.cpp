/*
 * Turns a BmpBuilder's fields into the bytes of a bitmap. Picture8 fills in a well-formed 8-bit
 * picture, Dib writes header, table and pixels, and File puts the 14-byte file header in front of
 * that. Fields are written as they stand, so a value spoiled beforehand reaches the output
 * unchanged.
 */
#include "bmp_builder.h"

#include "le_bytes.h"

namespace testsupport {

BmpBuilder BmpBuilder::Picture8(int32_t w, int32_t h, std::vector<PALETTEENTRY> table,
                                const std::function<uint8_t(int32_t, int32_t)>& pixel) {
  BmpBuilder b;
  b.width = w;
  b.height = h;
  b.table = std::move(table);
  // Rounds the row up to a multiple of four: a width of 5 gives 8, with three zero bytes for which
  // pixel is not called.
  const int32_t stride = (w + 3) & ~3;
  for (int32_t y = h - 1; y >= 0; --y) {
    for (int32_t x = 0; x < stride; ++x) b.pixels.push_back(x < w ? pixel(x, y) : 0);
  }
  return b;
}

std::vector<uint8_t> BmpBuilder::Dib() const {
  std::vector<uint8_t> v;
  PutLe32(v, infoSize);
  PutLe32(v, static_cast<uint32_t>(width));
  PutLe32(v, static_cast<uint32_t>(height));
  PutLe16(v, planes);
  PutLe16(v, bits);
  PutLe32(v, compression);
  PutLe32(v, static_cast<uint32_t>(pixels.size()));
  PutLe32(v, 2835);
  PutLe32(v, 2835);
  PutLe32(v, clrUsed);
  PutLe32(v, 0);
  while (v.size() < infoSize) v.push_back(0);
  for (const PALETTEENTRY& e : table) {
    v.push_back(e.peBlue);
    v.push_back(e.peGreen);
    v.push_back(e.peRed);
    v.push_back(tableReserved);
  }
  v.insert(v.end(), pixels.begin(), pixels.end());
  return v;
}

std::vector<uint8_t> BmpBuilder::File() const {
  std::vector<uint8_t> dib = Dib();
  std::vector<uint8_t> v = {'B', 'M'};
  PutLe32(v, static_cast<uint32_t>(14 + dib.size()));
  PutLe32(v, 0);
  // With 256 table entries and no delta this is 14 + 40 + 1024 = 1078.
  PutLe32(v, static_cast<uint32_t>(14 + infoSize + table.size() * 4 + offBitsDelta));
  v.insert(v.end(), dib.begin(), dib.end());
  return v;
}

std::vector<PALETTEENTRY> GreyTable() {
  std::vector<PALETTEENTRY> t(256);
  for (int k = 0; k < 256; ++k) {
    const BYTE g = static_cast<BYTE>(k);
    t[static_cast<size_t>(k)] = PALETTEENTRY{g, g, g, 0};
  }
  return t;
}

}  // namespace testsupport
