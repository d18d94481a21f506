// The mixer: every playing voice converted to the output format (16-bit stereo at the output
// rate), scaled by its gain and summed with saturation. It neither locks nor allocates; its
// owner holds the audio lock around every call, render included.
#pragma once

#include <cstdint>

namespace audio {

// One playing thing: a buffer or a duplicate. The sample bytes belong to someone else and
// outlive the voice's membership of the mixer.
struct Voice {
  const uint8_t* data = nullptr;
  uint32_t frames = 0;    // whole sample frames in data
  uint16_t channels = 1;  // 1 or 2
  uint16_t bits = 16;     // 8 (unsigned) or 16 (signed)
  uint32_t rate = 22050;  // the voice's own sample rate
  uint64_t pos = 0;       // play position in frames, 32.32 fixed point
  uint64_t step = 0;      // pos advance per output frame, set by Mixer::Attach
  int32_t gain = 65536;   // 16.16 fixed point; 65536 is full, 0 silent
  bool playing = false;
  bool looping = false;
  bool globalFocus = false;  // sounds even while the application is inactive
  bool music = false;        // on the music's level, else on the effects' level

  Voice* prev = nullptr;
  Voice* next = nullptr;
  bool attached = false;

  uint32_t Frame() const { return static_cast<uint32_t>(pos >> 32); }
};

// The gain for a volume in hundredths of a decibel, 10^(v/2000) in 16.16; -10000 and below give
// exactly 0, 0 and above exactly 65536.
int32_t GainForVolume(int32_t volume);

// The player's levels, 16.16 like a voice's gain, on top of each voice's own gain: the music's
// and the effects'. They scale the sum of each, so the game's own volumes and fades stay as they
// are underneath. Safe to set from any thread; a render takes them as it starts.
void SetLevels(int32_t musicGain, int32_t effectsGain);
// The gain for a level from 0 to 100: (percent / 100)^2, so that equal steps sound about equal.
int32_t GainForPercent(int percent);

class Mixer {
 public:
  explicit Mixer(int outputRate);

  // Only before any voice is attached.
  void SetOutputRate(int outputRate) { outputRate_ = outputRate > 0 ? outputRate : 1; }

  // Voices in the mixer are rendered while playing. Attach computes the voice's step.
  void Attach(Voice* voice);
  void Detach(Voice* voice);
  // Recomputes the step after the voice's rate changed.
  void UpdateStep(Voice* voice) const;

  // Writes frameCount frames of interleaved stereo and advances every playing voice by the
  // time they cover. A voice that is not looping and reaches its end stops with pos 0. While
  // the application is inactive only global-focus voices are heard; the others still advance.
  void Render(int16_t* stereoFrames, int frameCount, bool appActive);

 private:
  int outputRate_;
  Voice* head_ = nullptr;
};

}  // namespace audio
