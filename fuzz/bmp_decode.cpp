// The BMP decoder on any bytes, as a file and as a packed bitmap resource. A picture it accepts
// has the size it says, and decodes the same from the part of the file its headers describe
// (all that LoadImageA reads).
#include "platform/bmp_decode.h"

#include <cstring>

#include "fuzz_support.h"

namespace {

bool Same(const platform::DecodedBitmap& a, const platform::DecodedBitmap& b) {
  return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
         a.indices == b.indices && a.colors == b.colors && a.table.size() == b.table.size() &&
         (a.table.empty() ||
          std::memcmp(a.table.data(), b.table.data(), a.table.size() * sizeof a.table[0]) == 0);
}

void CheckShape(const platform::DecodedBitmap& pic) {
  const size_t pixels = static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height);
  if (pic.width < 1 || pic.height < 1 || pic.width > platform::kMaxPictureSide ||
      pic.height > platform::kMaxPictureSide ||
      static_cast<int64_t>(pixels) > platform::kMaxPicturePixels) {
    fuzz::Broken("a picture outside the limits");
  }
  if ((pic.indices.empty() ? pic.colors.size() : pic.indices.size()) != pixels) {
    fuzz::Broken("pixels and size disagree");
  }
  if (!pic.indices.empty() && (pic.table.empty() || pic.table.size() > 256)) {
    fuzz::Broken("indices without a colour table");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::DecodedBitmap whole;
  if (platform::DecodeBmpFile(data, size, &whole)) {
    CheckShape(whole);
    size_t extent = platform::BmpFileExtent(data, size);
    if (extent == 0) fuzz::Broken("a picture whose headers tell no extent");
    if (extent < size) {
      platform::DecodedBitmap cut;
      if (!platform::DecodeBmpFile(data, extent, &cut) || !Same(whole, cut)) {
        fuzz::Broken("the part the headers describe decodes otherwise");
      }
    }
  }
  if (size > 14) {
    platform::DecodedBitmap dib;
    if (platform::DecodePackedDib(data + 14, size - 14, &dib)) CheckShape(dib);
  }
  return 0;
}
