/*
 * Turns the playing voices into 16-bit stereo, in blocks of up to 256 frames. Render walks the
 * list that Attach and Detach maintain, sends each audible voice through the MixVoice built for
 * its sample format, and moves the silent ones on with AdvanceVoice. Sums stay 32-bit until the
 * last step clamps them. The list and the voices are plain data that rely on the owner's lock;
 * only the two player levels are atomic.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace audio {
namespace {

constexpr int32_t kFullGain = 65536;
// Two independent atomics, so one render may pair a new music level with the old effects level.
std::atomic<int32_t> g_musicLevel{kFullGain};
std::atomic<int32_t> g_effectsLevel{kFullGain};

// Output is produced in blocks so the accumulator lives on the stack of the audio callback.
constexpr int kBlockFrames = 256;

// Builds samples byte by byte, so the data needs no alignment. Both depths come out in the 16-bit
// range and mono fills both sides.
template <int Bits, int Channels>
inline void FetchFrame(const uint8_t* data, uint32_t frame, int32_t& left, int32_t& right) {
  if constexpr (Bits == 16) {
    const uint8_t* p = data + static_cast<size_t>(frame) * (2 * Channels);
    left = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    if constexpr (Channels == 2) {
      right = static_cast<int16_t>(static_cast<uint16_t>(p[2] | (p[3] << 8)));
    } else {
      right = left;
    }
  } else {
    const uint8_t* p = data + static_cast<size_t>(frame) * Channels;
    // Unsigned 8-bit is centred on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    left = (static_cast<int32_t>(p[0]) - 128) * 256;
    if constexpr (Channels == 2) {
      right = (static_cast<int32_t>(p[1]) - 128) * 256;
    } else {
      right = left;
    }
  }
}

// Linear interpolation between the frame under the position and the next one. At the last
// frame the next is frame 0 of a looping voice, or the last frame itself of a one-shot voice.
// With a whole-frame position (always, when the rates match) the frame passes through exactly.
template <int Bits, int Channels>
void MixVoice(Voice& v, int32_t* acc, int n) {
  const uint64_t end = static_cast<uint64_t>(v.frames) << 32;
  // Needs at least one frame, or this would wrap; Render skips empty voices.
  const uint32_t last = v.frames - 1;
  const uint32_t afterLast = v.looping ? 0 : last;
  const uint64_t step = v.step;
  const int64_t gain = v.gain;
  uint64_t pos = v.pos;
  for (int k = 0; k < n; ++k) {
    const uint32_t i = static_cast<uint32_t>(pos >> 32);
    const int64_t frac = static_cast<int64_t>((pos >> 16) & 0xFFFF);
    const uint32_t j = i < last ? i + 1 : afterLast;
    int32_t l0, r0, l1, r1;
    FetchFrame<Bits, Channels>(v.data, i, l0, r0);
    FetchFrame<Bits, Channels>(v.data, j, l1, r1);
    // The 64-bit fraction matters: a difference of 65535 times a fraction of 65535 overflows 32
    // bits. Halfway from 100 to 200, the fraction is 32768 and the result 150.
    const int64_t l = l0 + (((l1 - l0) * frac) >> 16);
    const int64_t r = r0 + (((r1 - r0) * frac) >> 16);
    acc[2 * k] += static_cast<int32_t>((l * gain) >> 16);
    acc[2 * k + 1] += static_cast<int32_t>((r * gain) >> 16);
    pos += step;
    if (pos >= end) {
      if (!v.looping) {
        v.playing = false;
        v.pos = 0;
        return;
      }
      // A remainder, not one subtraction, because a step can be longer than a very short loop.
      pos %= end;
    }
  }
  v.pos = pos;
}

// The same motion as MixVoice, for a voice nobody hears.
void AdvanceVoice(Voice& v, int n) {
  const uint64_t end = static_cast<uint64_t>(v.frames) << 32;
  // Taking all n steps at once ends where MixVoice would, since one remainder at the end equals
  // wrapping on the way.
  const uint64_t pos = v.pos + v.step * static_cast<uint64_t>(n);
  if (pos < end) {
    v.pos = pos;
  } else if (v.looping) {
    v.pos = pos % end;
  } else {
    v.playing = false;
    v.pos = 0;
  }
}

// Picks the format once per block, keeping that choice out of the sample loop. Other depths than
// 16 are read as 8-bit.
void MixAny(Voice& v, int32_t* acc, int n) {
  if (v.bits == 16) {
    if (v.channels == 2) {
      MixVoice<16, 2>(v, acc, n);
    } else {
      MixVoice<16, 1>(v, acc, n);
    }
  } else {
    if (v.channels == 2) {
      MixVoice<8, 2>(v, acc, n);
    } else {
      MixVoice<8, 1>(v, acc, n);
    }
  }
}

}  // namespace

void SetLevels(int32_t musicGain, int32_t effectsGain) {
  g_musicLevel.store(std::clamp(musicGain, 0, kFullGain), std::memory_order_relaxed);
  g_effectsLevel.store(std::clamp(effectsGain, 0, kFullGain), std::memory_order_relaxed);
}

int32_t GainForPercent(int percent) {
  int p = std::clamp(percent, 0, 100);
  // 50 percent gives 65536 * 2500 / 10000 = 16384, a quarter of full gain.
  return static_cast<int32_t>((int64_t{kFullGain} * p * p) / (100 * 100));
}

int32_t GainForVolume(int32_t volume) {
  // The formula would round -10000 to a gain of 1, not 0. For comparison, -600 gives 32846, about
  // half.
  if (volume <= -10000) return 0;
  if (volume >= 0) return 65536;
  return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, volume / 2000.0)));
}

Mixer::Mixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : 1) {}

void Mixer::UpdateStep(Voice* voice) const {
  // A 22050 Hz voice on a 44100 Hz output gets 0x80000000, half a frame per output frame.
  voice->step = (static_cast<uint64_t>(voice->rate) << 32) / static_cast<uint64_t>(outputRate_);
}

void Mixer::Attach(Voice* voice) {
  if (voice->attached) return;
  UpdateStep(voice);
  voice->prev = nullptr;
  voice->next = head_;
  if (head_) head_->prev = voice;
  head_ = voice;
  voice->attached = true;
}

void Mixer::Detach(Voice* voice) {
  if (!voice->attached) return;
  if (voice->prev) {
    voice->prev->next = voice->next;
  } else {
    head_ = voice->next;
  }
  if (voice->next) voice->next->prev = voice->prev;
  voice->prev = voice->next = nullptr;
  voice->attached = false;
}

void Mixer::Render(int16_t* stereoFrames, int frameCount, bool appActive) {
  const int64_t musicLevel = g_musicLevel.load(std::memory_order_relaxed);
  const int64_t effectsLevel = g_effectsLevel.load(std::memory_order_relaxed);
  // At full levels one sum serves both, and the output is the game's mix bit for bit.
  const bool levelled = musicLevel != kFullGain || effectsLevel != kFullGain;
  int32_t acc[2 * kBlockFrames];
  int32_t musicAcc[2 * kBlockFrames];
  while (frameCount > 0) {
    const int n = std::min(frameCount, kBlockFrames);
    std::fill(acc, acc + 2 * n, 0);
    if (levelled) std::fill(musicAcc, musicAcc + 2 * n, 0);
    for (Voice* v = head_; v; v = v->next) {
      // The test for zero frames also keeps the remainders by the voice's length from dividing by
      // zero.
      if (!v->playing || v->frames == 0) continue;
      bool heard = v->gain > 0 && (appActive || v->globalFocus) &&
                   (!levelled || (v->music ? musicLevel : effectsLevel) > 0);
      if (heard) {
        MixAny(*v, levelled && v->music ? musicAcc : acc, n);
      } else {
        AdvanceVoice(*v, n);
      }
    }
    if (levelled) {
      for (int k = 0; k < 2 * n; ++k) {
        // With effects at 16384 and music at 65536, an effects sum of 8000 adds 2000 and the music
        // passes whole.
        acc[k] = static_cast<int32_t>((acc[k] * effectsLevel + musicAcc[k] * musicLevel) >> 16);
      }
    }
    for (int k = 0; k < 2 * n; ++k) {
      // Clamping comes after all voices are summed, so 30000 + 10000 - 10000 still gives 30000.
      stereoFrames[k] = static_cast<int16_t>(std::clamp(acc[k], -32768, 32767));
    }
    stereoFrames += 2 * n;
    frameCount -= n;
  }
}

}  // namespace audio
