#pragma once
#include <cstdint>

#include "platform/audio.h"
#include "platform/types.h"

// The music streams from WAV files through the 600,000-byte buffer of SoundId 0, a ring of 30
// chunks of 20,000 bytes; MusicService refills every chunk the play cursor has left behind.

constexpr int32_t MusicChunkSize = 20000;
constexpr int32_t MusicChunkCount = 30;
constexpr int32_t MusicHeaderSize = 1000;
constexpr int32_t MusicMinFileSize = 21000;
// Bytes dropped on each side where one track is spliced onto the next.
constexpr int32_t MusicSpliceBytes = 100;
constexpr int32_t MusicFileCount = 10;
constexpr int32_t PlayListCount = 10;
constexpr int32_t PlayListLength = 100;

// Filled by start-up; each a WAV file in the ring's format.
extern const char* MusicFiles[MusicFileCount];
// Indexes into MusicFiles, -1 ends a list. Only list 0 is filled.
extern int32_t PlayList[PlayListCount][PlayListLength];
// While 1 MusicStart and MusicService do nothing.
extern int32_t MusicSuspended;

// Streaming state; -1, -1, -1, 0, 0 when closed.
extern int32_t MusicList;       // the list being played
extern int32_t MusicListPos;    // the current entry in it
extern int32_t MusicLastChunk;  // the ring chunk written last, 0..29
extern int32_t MusicPlaying;    // 1 once the ring has been filled and started
extern int32_t MusicBusy;       // 1 while a MusicService pass runs
extern HFILE MusicFile;
extern int32_t MusicFileOpen;
// Allocated at the first track opening and kept.
extern uint8_t* MusicChunkBuffer;
extern uint8_t* MusicHeaderBuffer;

// The ring is the buffer of SoundId 0.
IDirectSoundBuffer* MusicRing();

void MusicStart(int32_t list);
void MusicClose();
void MusicService();
// Opens the track at the current list position and seeks to its first sound byte. 1 or 0.
int32_t MusicOpenTrack();
// Streams the next 20,000 bytes into ring chunk k. 1 or 0.
int32_t MusicWriteChunk(int32_t k);
