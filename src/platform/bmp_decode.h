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

// The largest picture decoded: many times what the game shows (its pictures are 640 wide and at
// most 480 tall), and small enough that no file makes the program allocate more than a few
// megabytes for it (a few bytes of run-length data can declare any size).
constexpr int64_t kMaxPictureSide = 4096;
constexpr int64_t kMaxPicturePixels = 4096 * 1024;

// The number of bytes at the start of a BMP file that can hold everything its headers describe
// (headers, colour table, pixels), from its first `size` bytes; 0 when those do not hold the
// file header and the whole information header, or when the headers are malformed. Run-length
// data is given the most that a picture of that size can take.
size_t BmpFileExtent(const uint8_t* head, size_t size);

// A whole BMP file (with its 14-byte file header). False for anything malformed.
bool DecodeBmpFile(const uint8_t* data, size_t size, DecodedBitmap* out);
// A packed DIB: information header, colour table, bits (a bitmap resource).
bool DecodePackedDib(const uint8_t* data, size_t size, DecodedBitmap* out);

}  // namespace platform
