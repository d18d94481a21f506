#include "sound/effects.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/files.h"
#include "platform/resources.h"
#include "platform/window.h"

IDirectSound* DirectSoundObject = nullptr;
int32_t SoundDisabled = 0;
SoundSlot SoundSlots[SoundSlotMax] = {};
int32_t SoundSlotCount = 0;
IDirectSoundBuffer* VoicePool[VoiceCount] = {};
SoundTraceFn SoundTrace = nullptr;

namespace {

// The file image read by WaveFromFile, kept until its sound has been copied into a buffer.
uint8_t* PendingImage = nullptr;

// Buffer size of each slot, so that a refill after a loss never writes past the buffer.
int32_t SlotBytes[SoundSlotMax] = {};
// Size of the buffer MakeBuffer made last.
int32_t LastBufferBytes = 0;

void FreePendingImage() {
  std::free(PendingImage);
  PendingImage = nullptr;
}

uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int32_t ClampVolume(int64_t v) {
  if (v < -10000) return -10000;
  if (v > 0) return 0;
  return static_cast<int32_t>(v);
}

IDirectSoundBuffer* MakeBuffer(WAVEFORMATEX* format, const uint8_t* data, int32_t size) {
  DSBUFFERDESC desc = {};
  desc.dwSize = 20;
  desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
  desc.dwBufferBytes = static_cast<DWORD>(size);
  desc.lpwfxFormat = format;
  IDirectSoundBuffer* buffer = nullptr;
  if (DirectSoundObject == nullptr ||
      DirectSoundObject->CreateSoundBuffer(&desc, &buffer, nullptr) < 0) {
    return nullptr;
  }
  if (FillBuffer(buffer, data, 0, size) == 0) {
    // A buffer that could not be filled is of no use.
    buffer->Release();
    return nullptr;
  }
  LastBufferBytes = size;
  return buffer;
}

// Fills a restored buffer again from the slot's own source; 1 when its sound is back.
int32_t Refill(int32_t id) {
  SoundSlot& s = SoundSlots[id];
  WAVEFORMATEX format;
  const uint8_t* data = nullptr;
  int32_t size = 0;
  int32_t ok = s.FromResource ? WaveFromResource(s.Source, &format, &data, &size)
                              : WaveFromFile(s.Source, &format, &data, &size);
  if (ok == 0) return 0;
  if (size > SlotBytes[id]) size = SlotBytes[id];
  ok = FillBuffer(s.Buffer, data, 0, size);
  FreePendingImage();
  return ok;
}

// Mode 2: the slot's own buffer if it is quiet, else the first voice entry that is free or
// finished. Returns the result of the Play call made, DS_OK when none was made.
HRESULT PlayOnFreeCopy(IDirectSoundBuffer* own) {
  DWORD status = 0;
  if (own->GetStatus(&status) != DS_OK) return DS_OK;
  if ((status & DSBSTATUS_PLAYING) == 0) return own->Play(0, 0, 0);
  for (int32_t i = 0; i < VoiceCount; ++i) {
    IDirectSoundBuffer*& voice = VoicePool[i];
    if (voice != nullptr) {
      DWORD voiceStatus = 0;
      if (voice->GetStatus(&voiceStatus) != DS_OK) continue;
      if (voiceStatus & DSBSTATUS_PLAYING) continue;
      voice->Release();
      voice = nullptr;
    }
    IDirectSoundBuffer* copy = nullptr;
    if (DirectSoundObject == nullptr ||
        DirectSoundObject->DuplicateSoundBuffer(own, &copy) != DS_OK || copy == nullptr) {
      continue;
    }
    voice = copy;
    return voice->Play(0, 0, 0);
  }
  return DS_OK;  // every voice busy: dropped
}

HRESULT PlayOnce(int32_t id, int32_t mode) {
  IDirectSoundBuffer* b = SoundSlots[id].Buffer;
  switch (mode) {
    case PlayModePlay:
      return b->Play(0, 0, 0);
    case PlayModeRestart: {
      DWORD status = 0;
      if (b->GetStatus(&status) == DS_OK && (status & DSBSTATUS_PLAYING)) {
        return b->SetCurrentPosition(0);
      }
      return b->Play(0, 0, 0);
    }
    case PlayModeVoice:
      return PlayOnFreeCopy(b);
    case PlayModeLoop:
      return b->Play(0, 0, DSBPLAY_LOOPING);
    default:
      return DS_OK;
  }
}

template <typename Fn>
void ForEachBuffer(Fn fn) {
  for (int32_t i = 0; i < SoundSlotCount; ++i) {
    if (SoundSlots[i].Buffer != nullptr) fn(SoundSlots[i].Buffer);
  }
  for (IDirectSoundBuffer* voice : VoicePool) {
    if (voice != nullptr) fn(voice);
  }
}

}  // namespace

int32_t SoundInit(HWND window) {
  DirectSoundObject = nullptr;
  if (DirectSoundCreate(nullptr, &DirectSoundObject, nullptr) != DS_OK ||
      DirectSoundObject == nullptr) {
    DirectSoundObject = nullptr;
    SoundDisabled = 1;
    return 0;
  }
  if (DirectSoundObject->SetCooperativeLevel(window, DSSCL_NORMAL) != DS_OK) {
    DirectSoundObject->Release();
    DirectSoundObject = nullptr;
    SoundDisabled = 1;
    return 0;
  }
  if (SoundLoadResource("MUSIC", SoundMusic) == 0) {
    MessageBoxA(nullptr, "Eek", "Couldn't Setup MusicResource", MB_OK);
  }
  return 1;
}

void SoundShutdown() {
  for (int32_t i = 0; i < SoundSlotCount; ++i) {
    if (SoundSlots[i].Buffer != nullptr) SoundSlots[i].Buffer->Release();
    SoundSlots[i].Buffer = nullptr;
  }
  if (DirectSoundObject != nullptr) DirectSoundObject->Release();
  DirectSoundObject = nullptr;
  // Releasing the sound object ends the duplicates; forget them so nothing touches them again.
  for (IDirectSoundBuffer*& voice : VoicePool) voice = nullptr;
}

int32_t LoadAllEffects() {
  // By SoundId, from SoundFirstEffect.
  static const char* const kFiles[] = {"data17.ruk", "data18.ruk", "data13.ruk", "data14.ruk",
                                       "data19.ruk", "data20.ruk", "data21.ruk", "data12.ruk",
                                       "data15.ruk", "data16.ruk"};
  static_assert(std::size(kFiles) == SoundLastEffect - SoundFirstEffect + 1);
  for (int32_t id = SoundFirstEffect; id <= SoundLastEffect; ++id) {
    if (SoundLoadFile(kFiles[id - SoundFirstEffect], id) == 0) return 0;
  }
  return 1;
}

namespace {

int32_t LoadSlot(const char* name, int32_t id, int32_t fromResource) {
  if (id + 1 > SoundSlotCount) SoundSlotCount = id + 1;
  SoundSlot& s = SoundSlots[id];
  s.Source = name;
  s.FromResource = fromResource;
  if (s.Buffer != nullptr) s.Buffer->Release();
  s.Buffer = fromResource ? CreateBufferFromResource(name) : CreateBufferFromFile(name);
  // Slot 0 is the music's ring, on the player's music level.
  if (id == 0 && s.Buffer != nullptr) MarkMusicBuffer(s.Buffer);
  SlotBytes[id] = s.Buffer != nullptr ? LastBufferBytes : 0;
  return s.Buffer != nullptr ? 1 : 0;
}

}  // namespace

int32_t SoundLoadFile(const char* name, int32_t id) {
  if (SoundDisabled) return 1;
  if (id == SoundMusic) {
    MessageBoxA(nullptr, "Tsk Tsk", "SoundNumber #0 is reserved for Music", MB_OK);
    return 0;
  }
  if (id < 0 || id >= SoundSlotMax) return 0;
  LoadSlot(name, id, 0);
  // A missing or unreadable effect only leaves its slot silent.
  return 1;
}

int32_t SoundLoadResource(const char* name, int32_t id) {
  if (SoundDisabled) return 1;
  if (id < 0 || id >= SoundSlotMax) return 0;
  return LoadSlot(name, id, 1);
}

IDirectSoundBuffer* CreateBufferFromFile(const char* name) {
  WAVEFORMATEX format;
  const uint8_t* data = nullptr;
  int32_t size = 0;
  IDirectSoundBuffer* buffer = nullptr;
  if (WaveFromFile(name, &format, &data, &size) == 1) buffer = MakeBuffer(&format, data, size);
  // FillBuffer frees the image on success; every other way out frees it here.
  FreePendingImage();
  return buffer;
}

IDirectSoundBuffer* CreateBufferFromResource(const char* name) {
  WAVEFORMATEX format;
  const uint8_t* data = nullptr;
  int32_t size = 0;
  if (WaveFromResource(name, &format, &data, &size) == 0) return nullptr;
  return MakeBuffer(&format, data, size);
}

int32_t WaveFromFile(const char* name, WAVEFORMATEX* format, const uint8_t** data,
                     int32_t* dataSize) {
  FreePendingImage();
  OFSTRUCT of;
  // The platform finds a name case-insensitively; the test that the file exists must too.
  if (OpenFile(name, &of, OF_EXIST) == HFILE_ERROR) return 0;
  HFILE file = OpenFile(name, &of, OF_READ);
  if (file == HFILE_ERROR) return 0;
  LONG size = _llseek(file, 0, FILE_END);
  _llseek(file, 0, FILE_BEGIN);
  if (size <= 0) {
    // Nothing to read (or the size cannot be told): not a sound.
    _lclose(file);
    return 0;
  }
  // Only as much as the RIFF header says the sound takes is read: the header first, then the
  // rest of it; a file that is no RIFF file is not read further.
  uint8_t head[8] = {};
  DWORD got = 0;
  BOOL read = ReadFile(file, head, sizeof head, &got, nullptr);
  int64_t want = got;
  if (read && got == sizeof head && std::memcmp(head, "RIFF", 4) == 0) {
    want = 8 + static_cast<int64_t>(ReadLe32(head + 4));
    if (want > size) want = size;
  }
  uint8_t* image = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(want > 0 ? want : 1)));
  if (image == nullptr) {
    MessageBoxA(nullptr, "Out of Memory", "", MB_OK);
    _lclose(file);
    return 0;
  }
  if (read) {
    std::memcpy(image, head, got);
    DWORD rest = 0;
    if (want > static_cast<int64_t>(got)) {
      read = ReadFile(file, image + got, static_cast<DWORD>(want - got), &rest, nullptr);
      if (rest > static_cast<DWORD>(want - got)) rest = static_cast<DWORD>(want - got);
    }
    got += rest;
  }
  if (!read) {
    MessageBoxA(nullptr, "Readfile failed", "", MB_OK);
    got = 0;
  }
  _lclose(file);
  PendingImage = image;
  // Only the bytes that arrived are parsed: a short read is a shorter file.
  int32_t n = static_cast<int32_t>(got);
  int32_t fileSize = got == static_cast<DWORD>(want) ? size : n;
  if (WaveParse(image, n, fileSize, format, data, dataSize) == 0) {
    const bool wave =
        n >= 12 && std::memcmp(image, "RIFF", 4) == 0 && std::memcmp(image + 8, "WAVE", 4) == 0;
    ReportDamagedFile(name, n == 0 ? "empty, or it could not be read"
                            : wave ? "its WAVE chunks are malformed, or its sound is of a kind "
                                     "the game cannot play"
                                   : "not a RIFF WAVE sound");
    FreePendingImage();
    return 0;
  }
  return 1;
}

int32_t WaveFromResource(const char* name, WAVEFORMATEX* format, const uint8_t** data,
                         int32_t* dataSize) {
  HRSRC info = FindResourceA(nullptr, name, "WAVE");
  if (info == nullptr) return 0;
  HGLOBAL handle = LoadResource(nullptr, info);
  if (handle == nullptr) return 0;
  const uint8_t* image = static_cast<const uint8_t*>(LockResource(handle));
  if (image == nullptr) return 0;
  int32_t size = static_cast<int32_t>(SizeofResource(nullptr, info));
  return WaveParse(image, size, size, format, data, dataSize);
}

int32_t WaveParse(const uint8_t* image, int32_t imageSize, int32_t fileSize, WAVEFORMATEX* format,
                  const uint8_t** data, int32_t* dataSize) {
  if (format != nullptr) std::memset(format, 0, sizeof(*format));
  if (data != nullptr) *data = nullptr;
  if (dataSize != nullptr) *dataSize = 0;
  if (image == nullptr || imageSize < 12) return 0;
  if (fileSize < imageSize) fileSize = imageSize;
  if (std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0) return 0;
  // 64-bit positions: a size field near 4 GB must not wrap around.
  int64_t end = 8 + static_cast<int64_t>(ReadLe32(image + 4));
  if (end > fileSize) return 0;
  bool wantFormat = format != nullptr;
  bool wantData = data != nullptr || dataSize != nullptr;
  int64_t pos = 12;
  while (true) {
    if (!wantFormat && !wantData) return 1;
    if (pos >= end) return 0;
    // The chunk's header must be in memory and inside the RIFF contents.
    if (pos + 8 > imageSize || pos + 8 > end) return 0;
    const uint8_t* chunk = image + pos;
    int64_t size = ReadLe32(chunk + 4);
    int64_t start = pos + 8;
    if (wantData && std::memcmp(chunk, "data", 4) == 0) {
      // The sound must begin in the image; a size past the RIFF's end is cut to what is there.
      if (start >= imageSize) return 0;
      if (start + size > end) size = end - start;
      if (data != nullptr) *data = image + start;
      if (dataSize != nullptr) *dataSize = static_cast<int32_t>(size);
      wantData = false;
    } else {
      if (start + size > end) return 0;
      if (wantFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
        if (size < 14 || start + size > imageSize) return 0;
        size_t n = static_cast<size_t>(size);
        if (n > sizeof(*format)) n = sizeof(*format);
        std::memcpy(format, image + start, n);
        wantFormat = false;
      }
    }
    // Chunks are padded to an even length.
    pos = start + size + (size & 1);
  }
}

int32_t FillBuffer(IDirectSoundBuffer* buffer, const uint8_t* source, int32_t offset,
                   int32_t bytes) {
  if (buffer == nullptr || source == nullptr || bytes <= 0) return 0;
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0;
  DWORD n2 = 0;
  if (buffer->Lock(static_cast<DWORD>(offset), static_cast<DWORD>(bytes), &p1, &n1, &p2, &n2, 0) !=
      DS_OK) {
    MessageBoxA(nullptr, "1", "ERROR", MB_OK);
    return 0;
  }
  // Never copy more than the source holds, whatever the regions add up to.
  DWORD left = static_cast<DWORD>(bytes);
  if (n1 > left) n1 = left;
  if (p1 != nullptr && n1 > 0) std::memcpy(p1, source, n1);
  left -= n1;
  if (n2 > left) n2 = left;
  if (p2 != nullptr && n2 > 0) std::memcpy(p2, source + n1, n2);
  buffer->Unlock(p1, n1, p2, n2);
  FreePendingImage();
  return 1;
}

void SoundPlay(int32_t id, int32_t mode) {
  if (SoundTrace != nullptr) SoundTrace(id, mode);
  if (SoundDisabled || id < 0 || id >= SoundSlotMax) return;
  // A lost buffer is restored and the request tried again, a bounded number of times.
  for (int32_t attempt = 0; attempt <= SoundPlayRetries; ++attempt) {
    if (SoundSlots[id].Buffer == nullptr) return;
    if (PlayOnce(id, mode) != DSERR_BUFFERLOST) return;
    SoundRestoreAll();
  }
}

void SoundRestoreAll() {
  if (SoundDisabled) return;
  for (int32_t i = 0; i < SoundSlotCount; ++i) {
    SoundSlot& s = SoundSlots[i];
    if (s.Buffer == nullptr) continue;
    s.Buffer->Restore();
    int32_t ok = Refill(i);
    if (s.FromResource && ok == 0) {
      // The ring cannot be trusted any more.
      s.Buffer->Release();
      s.Buffer = nullptr;
      continue;
    }
    s.Buffer->SetCurrentPosition(0);
  }
}

void SoundStop(int32_t id) {
  if (id < 0 || id >= SoundSlotMax) return;
  IDirectSoundBuffer* b = SoundSlots[id].Buffer;
  if (b == nullptr) return;
  b->Stop();
  b->SetCurrentPosition(0);
}

void SoundStopAll() {
  ForEachBuffer([](IDirectSoundBuffer* b) {
    b->Stop();
    b->SetCurrentPosition(0);
  });
}

void SoundAdjustVolume(int32_t delta) {
  ForEachBuffer([delta](IDirectSoundBuffer* b) {
    LONG v = 0;
    if (b->GetVolume(&v) != DS_OK) return;
    b->SetVolume(ClampVolume(static_cast<int64_t>(v) + delta));
  });
}

void SoundSetVolume(int32_t volume) {
  int32_t v = ClampVolume(volume);
  ForEachBuffer([v](IDirectSoundBuffer* b) {
    LONG old = 0;
    if (b->GetVolume(&old) != DS_OK) return;
    b->SetVolume(v);
  });
}
