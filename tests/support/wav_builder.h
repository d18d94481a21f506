// Builds RIFF WAVE images chunk by chunk, so that tests can also spoil any size or chunk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace testsupport {

// A PCM format; the fields follow the structure's order: channels, rate, bits.
WAVEFORMATEX PcmFormat(int channels, int rate, int bits);
// The 16-byte "fmt " chunk body of a PCM format.
std::vector<uint8_t> FmtBody(const WAVEFORMATEX& format);

struct WavChunk {
  std::string id;
  std::vector<uint8_t> body;
  int64_t sizeField = -1;  // the size written, when it should lie
  bool pad = true;         // pad an odd body to an even length
};

// riffSize -1: the true size of what follows the size field.
std::vector<uint8_t> RiffImage(const std::vector<WavChunk>& chunks, int64_t riffSize = -1,
                               const char* form = "WAVE");

// The plain file: "fmt " then "data".
std::vector<uint8_t> PcmWave(const WAVEFORMATEX& format, const std::vector<uint8_t>& data);

}  // namespace testsupport
