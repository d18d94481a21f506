/*
 * Expands palette indices into a packed RGB buffer and has libpng write it from an array of row
 * pointers. WriteIndexedPng owns the file and the buffers; WriteRgbRows owns the libpng structs
 * and destroys them on each way out, so an error inside libpng comes back as a plain false.
 */
#include "png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace replay {

namespace {

// The libpng calls, alone in a function of their own: after setjmp nothing but plain values
// lives here, so the jump back from an error cannot leave a C++ object half-changed.
bool WriteRgbRows(FILE* f, int32_t width, int32_t height, png_bytep* rows, bool* noMemory) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    // png may be null here, or a struct without its info; the call accepts both.
    png_destroy_write_struct(&png, nullptr);
    *noMemory = true;
    return false;
  }
  // A libpng error in a later call jumps back here with a nonzero value. png and info are set
  // before this point, so they still hold what must be freed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
                     int32_t pitch, const Rgb (&palette)[256], std::string& error) {
  // pitch < width also turns away a negative pitch. This comes before fopen, which would empty an
  // existing file.
  if (!pixels || width <= 0 || height <= 0 || pitch < width) {
    error = "no page to write";
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  // Widened to size_t before multiplying; a 640 x 480 page takes 921600 bytes.
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3 * static_cast<size_t>(height));
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
    uint8_t* dst = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    for (int32_t x = 0; x < width; ++x) {
      const Rgb& c = palette[src[x]];
      dst[3 * x] = c.R;
      dst[3 * x + 1] = c.G;
      dst[3 * x + 2] = c.B;
    }
    rows[static_cast<size_t>(y)] = dst;
  }
  bool noMemory = false;
  if (!WriteRgbRows(f, width, height, rows.data(), &noMemory)) {
    std::fclose(f);
    error = noMemory ? "out of memory" : path + ": PNG write failed";
    return false;
  }
  // Buffered bytes may reach the disk only here, so a full disk can show up as a failed close.
  if (std::fclose(f) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace replay
