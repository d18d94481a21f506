// A stand-in audio stream for the sound system: the test renders by hand.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio.h"
#include "platform/audio/sound_system.h"

struct ManualStream {
  int rate = 22050;
  bool available = true;
  bool active = true;
  bool open = false;
  audio::RenderFn render = nullptr;
  void* renderUser = nullptr;

  audio::AudioHost Host() {
    audio::AudioHost h;
    h.user = this;
    h.open = [](void* u, audio::RenderFn fn, void* ru, int* actual) {
      auto* s = static_cast<ManualStream*>(u);
      if (!s->available) return false;
      s->render = fn;
      s->renderUser = ru;
      s->open = true;
      *actual = s->rate;
      return true;
    };
    h.close = [](void* u) {
      auto* s = static_cast<ManualStream*>(u);
      s->open = false;
      s->render = nullptr;
    };
    h.active = [](void* u) { return static_cast<ManualStream*>(u)->active; };
    return h;
  }

  // frames of interleaved stereo output.
  std::vector<int16_t> Render(int frames) {
    std::vector<int16_t> out(2 * static_cast<size_t>(frames), 0x5555);
    render(renderUser, out.data(), frames);
    return out;
  }
};

inline WAVEFORMATEX PcmFormat(int channels, int bits, int rate) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(channels);
  f.wBitsPerSample = static_cast<WORD>(bits);
  f.nSamplesPerSec = static_cast<DWORD>(rate);
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  return f;
}

inline DSBUFFERDESC BufferDesc(WAVEFORMATEX* format, DWORD bytes,
                               DWORD flags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY |
                                             DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME) {
  DSBUFFERDESC d{};
  d.dwSize = sizeof(DSBUFFERDESC);
  d.dwFlags = flags;
  d.dwBufferBytes = bytes;
  d.lpwfxFormat = format;
  return d;
}

// Writes bytes at offset through Lock/Unlock; false when Lock fails.
inline bool WriteBuffer(IDirectSoundBuffer* b, DWORD offset, const void* src, DWORD bytes) {
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  if (b->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0) != DS_OK) return false;
  std::memcpy(p1, src, n1);
  if (p2) std::memcpy(p2, static_cast<const uint8_t*>(src) + n1, n2);
  return b->Unlock(p1, n1, p2, n2) == DS_OK;
}

// Samples as little-endian bytes.
inline std::vector<uint8_t> Bytes16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    out[2 * i] = static_cast<uint8_t>(samples[i] & 0xFF);
    out[2 * i + 1] = static_cast<uint8_t>((samples[i] >> 8) & 0xFF);
  }
  return out;
}

// The play cursor, in the buffer's own bytes.
inline DWORD PlayCursor(IDirectSoundBuffer* b) {
  DWORD p = 0;
  b->GetCurrentPosition(&p, nullptr);
  return p;
}

inline bool IsPlaying(IDirectSoundBuffer* b) {
  DWORD s = 0;
  b->GetStatus(&s);
  return (s & DSBSTATUS_PLAYING) != 0;
}
