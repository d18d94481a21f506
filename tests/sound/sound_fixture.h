#pragma once
// A headless device with its sound system, the sound globals reset, and a scratch folder for
// WAV files.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/device/headless.h"
#include "platform/resources.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "wav_util.h"

inline void ResetSoundGlobals() {
  SoundDisabled = 0;
  DirectSoundObject = nullptr;
  std::memset(SoundSlots, 0, sizeof(SoundSlots));
  SoundSlotCount = 0;
  for (IDirectSoundBuffer*& v : VoicePool) v = nullptr;
  SoundTrace = nullptr;
  MusicSuspended = 0;
  MusicList = -1;
  MusicListPos = -1;
  MusicLastChunk = -1;
  MusicPlaying = 0;
  MusicBusy = 0;
  MusicFile = -1;
  MusicFileOpen = 0;
  for (const char*& f : MusicFiles) f = nullptr;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDevice(&dev_);
    ResetSoundGlobals();
    ClearResources();
    dir_ = files_.Path().string();
  }

  void TearDown() override {
    SoundShutdown();
    // Files left open by a failed music start belong to the device being dropped.
    ResetSoundGlobals();
    SetDevice(nullptr);
  }

  // A file in the scratch folder; the name lives as long as the test.
  const char* File(const std::string& name, const std::vector<uint8_t>& bytes) {
    names_.push_back(dir_ + "/" + name);
    EXPECT_TRUE(WriteBytes(names_.back(), bytes));
    return names_.back().c_str();
  }

  const char* Missing(const std::string& name) {
    names_.push_back(dir_ + "/" + name);
    return names_.back().c_str();
  }

  // The "MUSIC" resource: silence of the given size, 16-bit stereo at 22,050 Hz.
  static void RegisterMusic(size_t bytes) {
    std::vector<uint8_t> wav = SimpleWav(std::vector<uint8_t>(bytes, 0), 2, 22050, 16);
    RegisterResource("MUSIC", "WAVE", wav.data(), wav.size());
  }

  std::vector<HeadlessDevice::Box> Boxes() const { return dev_.MessageBoxes(); }

  static bool Playing(IDirectSoundBuffer* b) {
    DWORD status = 0;
    return b != nullptr && b->GetStatus(&status) == DS_OK && (status & DSBSTATUS_PLAYING);
  }

  static DWORD Position(IDirectSoundBuffer* b) {
    DWORD play = 0;
    b->GetCurrentPosition(&play, nullptr);
    return play;
  }

  static std::vector<uint8_t> Contents(IDirectSoundBuffer* b, DWORD offset, DWORD bytes) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0;
    DWORD n2 = 0;
    std::vector<uint8_t> out;
    if (b->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0) != DS_OK) return out;
    out.assign(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
    b->Unlock(p1, n1, p2, n2);
    return out;
  }

  HeadlessDevice dev_;
  testsupport::TempDir files_;
  std::string dir_;
  std::deque<std::string> names_;  // stable: the sound slots hold the names by reference
};
