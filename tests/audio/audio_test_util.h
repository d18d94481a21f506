// Helpers for the sound system's tests: the headless device with its audio stream rendered by
// hand (its clock renders nothing; the test asks for exact numbers of frames), formats, buffers.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio.h"
#include "platform/device/headless.h"
#include "platform/window.h"
#include "wav_builder.h"

class HandRenderedDevice : public HeadlessDevice {
 public:
  int rate = 22050;  // what the stream runs at, whatever is asked for

  bool OpenAudio(int /*wantedRate*/, AudioRenderFn fn, void* user, int* actualRate) override {
    render_ = fn;
    renderUser_ = user;
    *actualRate = rate;
    return true;
  }
  void CloseAudio() override { render_ = nullptr; }

  // frames of interleaved stereo output.
  std::vector<int16_t> Render(int frames) {
    std::vector<int16_t> out(2 * static_cast<size_t>(frames), 0x5555);
    LockAudio();
    render_(renderUser_, out.data(), frames);
    UnlockAudio();
    return out;
  }

  // The application gains or loses the focus, as the window layer hears of it.
  void SetActive(bool active) {
    Focus(NowMs(), active);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }

 private:
  AudioRenderFn render_ = nullptr;
  void* renderUser_ = nullptr;
};

using testsupport::PcmFormat;  // channels, rate, bits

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
