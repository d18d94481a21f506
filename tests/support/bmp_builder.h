// Builds BMP files and packed DIBs field by field, so that tests can also spoil any field.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/types.h"

namespace testsupport {

struct BmpBuilder {
  uint32_t infoSize = 40;
  int32_t width = 1;
  int32_t height = 1;
  uint16_t planes = 1;
  uint16_t bits = 8;
  uint32_t compression = 0;
  uint32_t clrUsed = 0;
  std::vector<PALETTEENTRY> table;  // written as blue, green, red, tableReserved
  uint8_t tableReserved = 0;
  std::vector<uint8_t> pixels;  // exactly as stored in the file
  int64_t offBitsDelta = 0;     // added to the correct pixel offset

  // An uncompressed 8-bit picture of w x h, pixel(x, y) with y = 0 the top row: stored
  // bottom-up, each row padded to four bytes.
  static BmpBuilder Picture8(int32_t w, int32_t h, std::vector<PALETTEENTRY> table,
                             const std::function<uint8_t(int32_t x, int32_t y)>& pixel);

  std::vector<uint8_t> Dib() const;   // information header, colour table, pixels
  std::vector<uint8_t> File() const;  // the 14-byte file header, then the DIB
};

// 256 grey entries, entry k = (k, k, k).
std::vector<PALETTEENTRY> GreyTable();

}  // namespace testsupport
