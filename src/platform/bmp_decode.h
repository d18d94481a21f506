// BMP decoding for LoadImageA: header checks against hostile input, then SDL's reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace platform {

struct DecodedBitmap {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;             // as stored in the file
  std::vector<PALETTEENTRY> table;  // the file's colour table (pictures of 8 bits or fewer)
  std::vector<uint8_t> indices;     // top-down, width x height, when the table is used
  std::vector<uint32_t> colors;     // top-down COLORREF values, for true-colour pictures
};

// A whole BMP file (with its 14-byte file header). False for anything malformed.
bool DecodeBmpFile(const uint8_t* data, size_t size, DecodedBitmap* out);
// A packed DIB: information header, colour table, bits (a bitmap resource).
bool DecodePackedDib(const uint8_t* data, size_t size, DecodedBitmap* out);

}  // namespace platform
