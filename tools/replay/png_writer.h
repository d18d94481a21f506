// Screenshots: an 8-bit page expanded through its palette, written as an RGB PNG.
#pragma once

#include <cstdint>
#include <string>

namespace replay {

struct Rgb {
  uint8_t R = 0, G = 0, B = 0;
};

// pixels: height rows of width palette indices, row r at pixels + r * pitch.
bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
                     int32_t pitch, const Rgb (&palette)[256], std::string& error);

}  // namespace replay
