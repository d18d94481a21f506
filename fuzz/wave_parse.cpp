// The RIFF WAVE parser on any bytes: as a whole file, and as the first bytes of a longer file
// (the music reader's 1,000-byte header). What it hands back lies inside the image.
#include <algorithm>

#include "fuzz_support.h"
#include "sound/effects.h"

namespace {

void Parse(const uint8_t* data, int32_t imageSize, int32_t fileSize, bool wantFormat) {
  WAVEFORMATEX format;
  const uint8_t* sound = nullptr;
  int32_t soundSize = -1;
  if (WaveParse(data, imageSize, fileSize, wantFormat ? &format : nullptr, &sound, &soundSize) ==
      0) {
    return;
  }
  if (sound < data || sound >= data + imageSize) fuzz::Broken("sound outside the image");
  if (soundSize < 0 || soundSize > fileSize - (sound - data)) {
    fuzz::Broken("sound size past the file");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int32_t n = static_cast<int32_t>(std::min<size_t>(size, 1 << 30));
  Parse(data, n, n, true);
  // The header of a file that goes on (the rest unread), with a size from the first byte.
  const int32_t head = std::min<int32_t>(n, 1000);
  const int32_t longer = n + (n > 0 ? data[0] : 0) * 1000;
  Parse(data, head, longer, false);
  return 0;
}
