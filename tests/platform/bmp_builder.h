// Builds BMP files and packed DIBs field by field, so that tests can also spoil any field.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

struct BmpBuilder {
  uint32_t infoSize = 40;
  int32_t width = 1;
  int32_t height = 1;
  uint16_t planes = 1;
  uint16_t bits = 8;
  uint32_t compression = 0;
  uint32_t clrUsed = 0;
  std::vector<PALETTEENTRY> table;  // written as blue, green, red, 0
  std::vector<uint8_t> pixels;      // exactly as stored in the file
  int64_t offBitsDelta = 0;         // added to the correct pixel offset

  static void Put(std::vector<uint8_t>& v, uint32_t x, int bytes) {
    for (int i = 0; i < bytes; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
  }

  std::vector<uint8_t> Dib() const {
    std::vector<uint8_t> v;
    Put(v, infoSize, 4);
    Put(v, static_cast<uint32_t>(width), 4);
    Put(v, static_cast<uint32_t>(height), 4);
    Put(v, planes, 2);
    Put(v, bits, 2);
    Put(v, compression, 4);
    Put(v, static_cast<uint32_t>(pixels.size()), 4);
    Put(v, 2835, 4);
    Put(v, 2835, 4);
    Put(v, clrUsed, 4);
    Put(v, 0, 4);
    while (v.size() < infoSize) v.push_back(0);
    for (const PALETTEENTRY& e : table) {
      v.push_back(e.peBlue);
      v.push_back(e.peGreen);
      v.push_back(e.peRed);
      v.push_back(0);
    }
    v.insert(v.end(), pixels.begin(), pixels.end());
    return v;
  }

  std::vector<uint8_t> File() const {
    std::vector<uint8_t> dib = Dib();
    std::vector<uint8_t> v = {'B', 'M'};
    Put(v, static_cast<uint32_t>(14 + dib.size()), 4);
    Put(v, 0, 4);
    uint32_t off = static_cast<uint32_t>(14 + infoSize + table.size() * 4 + offBitsDelta);
    Put(v, off, 4);
    v.insert(v.end(), dib.begin(), dib.end());
    return v;
  }
};
