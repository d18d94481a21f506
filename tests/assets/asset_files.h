// Reading the generated files the way the game's own rules describe them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

std::string GamePath(const std::string& name);
std::vector<uint8_t> ReadBytes(const std::string& path);
uint32_t Le32(const std::vector<uint8_t>& b, size_t at);
uint16_t Le16(const std::vector<uint8_t>& b, size_t at);

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
using ColorTable = std::array<Rgb, 256>;

// The colour table at file offset 54 of a BMP file (blue, green, red, reserved).
ColorTable BmpColorTable(const std::vector<uint8_t>& file);
// Palette indices of an uncompressed 8-bit BMP, top row first.
std::vector<uint8_t> BmpIndices(const std::vector<uint8_t>& file, int& width, int& height);

struct Wave {
  bool ok = false;
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  size_t dataOffset = 0, dataSize = 0;
  std::vector<int16_t> samples;
};
// Walks the RIFF chunks for "fmt " and "data".
Wave ParseWave(const uint8_t* bytes, size_t size);
