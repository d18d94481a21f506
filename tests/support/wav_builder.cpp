/*
 * Lays out a wave file in memory front to back: chunks are gathered in a body first, and the RIFF
 * header goes before it once its length is known. A size given by the caller is written as it
 * stands, while the bytes it describes stay the same.
 */
#include "wav_builder.h"

#include "le_bytes.h"

namespace testsupport {

WAVEFORMATEX PcmFormat(int channels, int rate, int bits) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(channels);
  f.nSamplesPerSec = static_cast<DWORD>(rate);
  f.wBitsPerSample = static_cast<WORD>(bits);
  // Bytes for one sample across the channels: 2 channels of 16 bits give 4, and at 22,050 Hz the
  // next line makes 88,200 bytes a second.
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  return f;
}

std::vector<uint8_t> FmtBody(const WAVEFORMATEX& format) {
  std::vector<uint8_t> v;
  PutLe16(v, format.wFormatTag);
  PutLe16(v, format.nChannels);
  PutLe32(v, format.nSamplesPerSec);
  PutLe32(v, format.nAvgBytesPerSec);
  PutLe16(v, format.nBlockAlign);
  PutLe16(v, format.wBitsPerSample);
  return v;
}

std::vector<uint8_t> RiffImage(const std::vector<WavChunk>& chunks, int64_t riffSize,
                               const char* form) {
  std::vector<uint8_t> body(form, form + 4);
  for (const WavChunk& c : chunks) {
    body.insert(body.end(), c.id.begin(), c.id.end());
    PutLe32(body, static_cast<uint32_t>(c.sizeField >= 0 ? c.sizeField
                                                         : static_cast<int64_t>(c.body.size())));
    body.insert(body.end(), c.body.begin(), c.body.end());
    // The pad byte is not in the chunk's own size, yet it counts in the RIFF size taken from body.
    if (c.pad && (c.body.size() & 1)) body.push_back(0);
  }
  std::vector<uint8_t> image = {'R', 'I', 'F', 'F'};
  PutLe32(image,
          static_cast<uint32_t>(riffSize >= 0 ? riffSize : static_cast<int64_t>(body.size())));
  image.insert(image.end(), body.begin(), body.end());
  return image;
}

std::vector<uint8_t> PcmWave(const WAVEFORMATEX& format, const std::vector<uint8_t>& data) {
  return RiffImage({{"fmt ", FmtBody(format)}, {"data", data}});
}

}  // namespace testsupport
