#pragma once
#include <cstdint>

#include "platform/audio.h"
#include "platform/types.h"
#include "sound/sound_ids.h"

// Every sound is a static buffer in a numbered slot, its SoundId: slot 0 is the music ring
// (from the WAVE resource "MUSIC"), slots 1..10 the effects loaded from WAV files. Overlapping
// plays of one effect go through a pool of ten shared duplicates.

constexpr int32_t SoundSlotMax = 40;
constexpr int32_t VoiceCount = 10;
// How often one play request is tried again after a lost buffer has been restored.
constexpr int32_t SoundPlayRetries = 3;

struct SoundSlot {
  IDirectSoundBuffer* Buffer;  // or none
  const char* Source;          // file or resource name, held by reference for restores
  int32_t FromResource;        // 1 when Source names a WAVE resource
};

extern IDirectSound* DirectSoundObject;
extern int32_t SoundDisabled;
extern SoundSlot SoundSlots[SoundSlotMax];
// One more than the highest SoundId ever registered.
extern int32_t SoundSlotCount;
extern IDirectSoundBuffer* VoicePool[VoiceCount];

// 1 when the sound system is up, 0 when the game runs silent.
int32_t SoundInit(HWND window);
void SoundShutdown();
// Loads SoundId 1..10 from "data17.ruk" ... "data16.ruk"; 1 unless a load refused its slot.
int32_t LoadAllEffects();
// name must stay valid for the program's life.
int32_t SoundLoadFile(const char* name, int32_t id);
int32_t SoundLoadResource(const char* name, int32_t id);
// Told of every play request, whether or not it sounds (tools log the sounds of a run).
using SoundTraceFn = void (*)(int32_t id, int32_t mode);
extern SoundTraceFn SoundTrace;

// mode: one of the PlayMode values of sound/sound_ids.h.
void SoundPlay(int32_t id, int32_t mode);
void SoundStop(int32_t id);
void SoundStopAll();
// delta in hundredths of a decibel; results clamped to -10000..0.
void SoundAdjustVolume(int32_t delta);
void SoundSetVolume(int32_t volume);
void SoundRestoreAll();

// Finds the "fmt " and "data" chunks of a RIFF WAVE image of imageSize bytes. fileSize is the
// size of the whole file the image begins (equal to imageSize when the image is the whole
// file): the RIFF size and every chunk must fit in it. Pass null for an output that is not
// wanted. The format is copied into *format (missing bytes zero); *data points into the image
// and *dataSize is clamped to what the file holds after it. 1 when everything wanted was found.
int32_t WaveParse(const uint8_t* image, int32_t imageSize, int32_t fileSize, WAVEFORMATEX* format,
                  const uint8_t** data, int32_t* dataSize);

// Copies bytes from source into buffer at offset; frees a pending file image. 1 or 0.
int32_t FillBuffer(IDirectSoundBuffer* buffer, const uint8_t* source, int32_t offset,
                   int32_t bytes);

// The whole file read into memory and parsed; the image stays pending until FillBuffer.
int32_t WaveFromFile(const char* name, WAVEFORMATEX* format, const uint8_t** data,
                     int32_t* dataSize);
int32_t WaveFromResource(const char* name, WAVEFORMATEX* format, const uint8_t** data,
                         int32_t* dataSize);
// A new static buffer holding the sound, or none.
IDirectSoundBuffer* CreateBufferFromFile(const char* name);
IDirectSoundBuffer* CreateBufferFromResource(const char* name);
