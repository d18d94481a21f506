// The music stream reader across tracks: the input is up to three WAV files (the lengths of the
// first two in its first eight bytes), streamed through the ring by the game's own play list
// while the play cursor goes round three times.
#include "sound/music.h"

#include <algorithm>
#include <cstring>

#include "fuzz_support.h"
#include "sound/effects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Sound();
  if (size < 8) return 0;
  static std::string names[3];
  uint32_t lengths[2];
  std::memcpy(lengths, data, sizeof lengths);
  const uint8_t* at = data + 8;
  size_t left = size - 8;
  for (int i = 0; i < 3; ++i) {
    size_t n = i < 2 ? std::min<size_t>(lengths[i], left) : left;
    names[i] = fuzz::WriteScratch(("track" + std::to_string(i) + ".wav").c_str(), at, n);
    MusicFiles[i] = names[i].c_str();
    at += n;
    left -= n;
  }
  MusicSuspended = 0;
  MusicStart(0);
  for (int32_t step = 1; step <= 3 * MusicChunkCount && MusicPlaying; ++step) {
    DWORD cursor = static_cast<DWORD>((step % MusicChunkCount) * MusicChunkSize + 400);
    MusicRing()->SetCurrentPosition(cursor);
    MusicService();
    if (MusicLastChunk < -1 || MusicLastChunk >= MusicChunkCount) fuzz::Broken("chunk lost");
  }
  MusicClose();
  return 0;
}
