// Sound effects and music, synthesised from scratch.
#pragma once

#include <cstdint>
#include <vector>

namespace sound {

constexpr int kRate = 22050;

// 16-bit PCM, interleaved when stereo.
struct Pcm {
  int channels = 1;
  std::vector<int16_t> samples;
};

// Effect for the game's sound number 1..10.
Pcm Effect(int soundId);
// Music track 1..3.
Pcm Track(int n);

std::vector<uint8_t> EncodeWav(const Pcm& pcm);

}  // namespace sound
