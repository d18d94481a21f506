// The mixer's cost: the game's busiest moment, every effect sounding twice over the music.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio.h"
#include "platform/device/headless.h"

namespace {

constexpr int kRate = 44100;
constexpr int kCallbackFrames = 1024;  // what the SDL device asks for at a time

// The headless device with its stream rendered by the benchmark, as the SDL device's callback
// would.
struct BenchDevice : HeadlessDevice {
  bool OpenAudio(int /*wantedRate*/, AudioRenderFn fn, void* user, int* actualRate) override {
    render = fn;
    renderUser = user;
    *actualRate = kRate;
    return true;
  }
  AudioRenderFn render = nullptr;
  void* renderUser = nullptr;
};

IDirectSoundBuffer* MakeBuffer(IDirectSound* ds, int channels, int bits, int rate, DWORD bytes) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(channels);
  f.wBitsPerSample = static_cast<WORD>(bits);
  f.nSamplesPerSec = static_cast<DWORD>(rate);
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  DSBUFFERDESC d{};
  d.dwSize = sizeof(d);
  d.dwFlags = 0xE2;
  d.dwBufferBytes = bytes;
  d.lpwfxFormat = &f;
  IDirectSoundBuffer* b = nullptr;
  if (ds->CreateSoundBuffer(&d, &b, nullptr) != DS_OK) return nullptr;
  void* p1 = nullptr;
  DWORD n1 = 0;
  b->Lock(0, bytes, &p1, &n1, nullptr, nullptr, 0);
  uint32_t x = static_cast<uint32_t>(bytes);
  for (DWORD i = 0; i < n1; ++i) {
    x = x * 1664525u + 1013904223u;
    static_cast<uint8_t*>(p1)[i] = static_cast<uint8_t>(x >> 24);
  }
  b->Unlock(p1, n1, nullptr, 0);
  return b;
}

// 21 voices: ten effects in the formats sound files come in, a duplicate of each, and the
// 600,000-byte music ring; all looping so that every one sounds for the whole second.
void BM_MixOneSecond(benchmark::State& state) {
  BenchDevice stream;
  SetDevice(&stream);
  IDirectSound* ds = nullptr;
  if (DirectSoundCreate(nullptr, &ds, nullptr) != DS_OK) {
    state.SkipWithError("no sound system");
    return;
  }
  struct Fmt {
    int channels, bits, rate;
  };
  const Fmt formats[10] = {{1, 16, 22050}, {1, 8, 11025},  {1, 16, 11025}, {1, 8, 22050},
                           {2, 16, 22050}, {1, 16, 44100}, {1, 8, 8000},   {2, 8, 22050},
                           {1, 16, 22050}, {1, 8, 11025}};
  std::vector<IDirectSoundBuffer*> voices;
  for (int i = 0; i < 10; ++i) {
    const Fmt& f = formats[i];
    IDirectSoundBuffer* b = MakeBuffer(ds, f.channels, f.bits, f.rate,
                                       static_cast<DWORD>(f.rate) / 2 * f.channels * f.bits / 8);
    IDirectSoundBuffer* dup = nullptr;
    ds->DuplicateSoundBuffer(b, &dup);
    b->SetVolume(-100 * i);
    voices.push_back(b);
    voices.push_back(dup);
  }
  voices.push_back(MakeBuffer(ds, 2, 16, 22050, 600000));
  for (size_t i = 0; i < voices.size(); ++i) {
    voices[i]->SetCurrentPosition(static_cast<DWORD>(i) * 400);
    voices[i]->Play(0, 0, DSBPLAY_LOOPING);
  }

  std::vector<int16_t> out(2 * kCallbackFrames);
  for (auto _ : state) {
    for (int done = 0; done < kRate; done += kCallbackFrames) {
      const int n = kRate - done < kCallbackFrames ? kRate - done : kCallbackFrames;
      stream.render(stream.renderUser, out.data(), n);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  DWORD status = 0;
  voices.back()->GetStatus(&status);
  if (!(status & DSBSTATUS_PLAYING)) state.SkipWithError("the music stopped");
  // One iteration is one second of audio: its time is the CPU cost per second of audio.
  state.SetLabel("21 voices, 1 s of 44,100 Hz stereo per iteration");
  ds->Release();
  SetDevice(nullptr);
}
BENCHMARK(BM_MixOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
