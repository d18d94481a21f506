/*
 * Streams a play list of WAV files through one looping sound buffer, treated as a ring of equal
 * chunks. MusicStart closes what was playing, opens the list's first track, fills the whole ring
 * and starts it. From then on MusicService must be called regularly: it compares the play cursor
 * with the last chunk written and has MusicWriteChunk refill those in between. MusicWriteChunk
 * reads on from the open file's position and, at a track's end, moves along the list through
 * MusicOpenTrack. The globals below carry the position between calls, and MusicClose resets them.
 */
#include "sound/music.h"

#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/window.h"
#include "sound/effects.h"

const char* MusicFiles[MusicFileCount] = {};
int32_t PlayList[PlayListCount][PlayListLength];
int32_t MusicSuspended = 0;

int32_t MusicList = -1;
int32_t MusicListPos = -1;
int32_t MusicLastChunk = -1;
int32_t MusicPlaying = 0;
int32_t MusicBusy = 0;
HFILE MusicFile = HFILE_ERROR;
int32_t MusicFileOpen = 0;
uint8_t* MusicChunkBuffer = nullptr;
uint8_t* MusicHeaderBuffer = nullptr;

namespace {

// List 0: "data1.ruk" twice, "data2.ruk" twice, again both twice, then "data3.ruk"; every
// other list is empty.
const bool PlayListFilled = [] {
  // Zero would be a valid index into MusicFiles, so unused entries must be set to -1 explicitly.
  for (auto& list : PlayList) {
    for (int32_t& entry : list) entry = -1;
  }
  const int32_t first[] = {0, 0, 1, 1, 0, 0, 1, 1, 2, -1};
  for (int32_t i = 0; i < 10; ++i) PlayList[0][i] = first[i];
  return true;
}();

void CloseTrack() {
  if (MusicFileOpen) _lclose(MusicFile);
  MusicFileOpen = 0;
  MusicFile = HFILE_ERROR;
}

// Reads count bytes of the open track into the chunk buffer at offset. 1 when all came;
// 0 (no message) when fewer came; -1 (with its message) when the read failed.
int32_t ReadIntoChunk(int32_t offset, int32_t count) {
  DWORD got = 0;
  if (!ReadFile(MusicFile, MusicChunkBuffer + offset, static_cast<DWORD>(count), &got, nullptr)) {
    MessageBoxA(nullptr, "Music NextChunk Data Not Read", "", MB_OK);
    return -1;
  }
  return got >= static_cast<DWORD>(count) ? 1 : 0;
}

// Gives -1 both for an end mark and for a list or position out of range, so callers need only one
// test.
int32_t CurrentEntry() {
  if (MusicList < 0 || MusicList >= PlayListCount) return -1;
  if (MusicListPos < 0 || MusicListPos >= PlayListLength) return -1;
  return PlayList[MusicList][MusicListPos];
}

}  // namespace

IDirectSoundBuffer* MusicRing() {
  return SoundSlots[SoundMusic].Buffer;
}

void MusicStart(int32_t list) {
  if (SoundDisabled || MusicSuspended) return;
  MusicClose();
  if (list < 0 || list >= PlayListCount) return;
  MusicList = list;
  MusicListPos = 0;
  // Chunk 29 counts as the last one written because the loop below fills 0 to 29; the first
  // service pass then begins its walk at chunk 0.
  MusicLastChunk = 29;
  // An empty list ends up here too, because its first entry is -1.
  if (MusicOpenTrack() == 0) {
    // No first track: no music for the rest of the run.
    MusicSuspended = 1;
    return;
  }
  for (int32_t k = 0; k < MusicChunkCount; ++k) {
    if (MusicWriteChunk(k) == 0) {
      MessageBoxA(nullptr, "Couldn't load/write First Chunks", "ERROR", MB_OK);
      return;
    }
  }
  SoundPlay(SoundMusic, PlayModeLoop);
  // Set only after the ring is full and started, since MusicService ignores calls until then.
  MusicPlaying = 1;
  MusicService();
}

void MusicClose() {
  if (SoundDisabled) return;
  SoundStop(SoundMusic);
  CloseTrack();
  MusicPlaying = 0;
  MusicList = -1;
  MusicListPos = -1;
  MusicLastChunk = -1;
  MusicBusy = 0;
}

int32_t MusicOpenTrack() {
  CloseTrack();
  int32_t entry = CurrentEntry();
  if (entry < 0 || entry >= MusicFileCount || MusicFiles[entry] == nullptr) return 0;
  OFSTRUCT of;
  HFILE file = OpenFile(MusicFiles[entry], &of, OF_READ);
  if (file == HFILE_ERROR) return 0;
  MusicFile = file;
  MusicFileOpen = 1;
  // Seeking to the end yields the file size. Sound data starts within the first 1,000 bytes, so a
  // file of 21,000 still holds a full 20,000-byte chunk after its header.
  LONG size = _llseek(file, 0, FILE_END);
  if (size < MusicMinFileSize) {
    ReportDamagedFile(MusicFiles[entry], ("shorter than the " + std::to_string(MusicMinFileSize) +
                                          " bytes a music track takes")
                                             .c_str());
    MessageBoxA(nullptr, "Music File under 21k", "", MB_OK);
    return 0;
  }
  _llseek(file, 0, FILE_BEGIN);
  if (MusicChunkBuffer == nullptr) {
    MusicChunkBuffer = static_cast<uint8_t*>(std::malloc(MusicChunkSize));
    MusicHeaderBuffer = static_cast<uint8_t*>(std::malloc(MusicHeaderSize));
    // Both buffers are kept or neither is, because the test above looks only at the chunk buffer;
    // clearing both lets a later opening try again.
    if (MusicChunkBuffer == nullptr || MusicHeaderBuffer == nullptr) {
      std::free(MusicChunkBuffer);
      std::free(MusicHeaderBuffer);
      MusicChunkBuffer = nullptr;
      MusicHeaderBuffer = nullptr;
      MessageBoxA(nullptr, "Music Out of Memory", "", MB_OK);
      return 0;
    }
  }
  DWORD got = 0;
  if (!ReadFile(file, MusicHeaderBuffer, MusicHeaderSize, &got, nullptr)) {
    MessageBoxA(nullptr, "Music FirstChunk Header Not Read", "", MB_OK);
    return 0;
  }
  if (got < static_cast<DWORD>(MusicHeaderSize)) {
    MessageBoxA(nullptr, "Music FirstChunk Header End of File", "", MB_OK);
    return 0;
  }
  // A header without sound data in its first 1,000 bytes is no track, like a missing file.
  const uint8_t* data = nullptr;
  // Only the file's beginning is in memory, so its real size is passed separately for the chunk
  // checks. The format is not requested and so not compared with the ring's.
  if (WaveParse(MusicHeaderBuffer, MusicHeaderSize, size, nullptr, &data, nullptr) == 0) {
    ReportDamagedFile(MusicFiles[entry], ("not a RIFF WAVE sound whose sound data starts in its "
                                          "first " +
                                          std::to_string(MusicHeaderSize) + " bytes")
                                             .c_str());
    return 0;
  }
  // data points into the header buffer, so the difference is the file offset: sound starting 44
  // bytes in gives 44.
  if (_llseek(file, static_cast<LONG>(data - MusicHeaderBuffer), FILE_BEGIN) == HFILE_ERROR) {
    return 0;
  }
  return 1;
}

int32_t MusicWriteChunk(int32_t k) {
  if (k < 0 || k >= MusicChunkCount || MusicChunkBuffer == nullptr || !MusicFileOpen) return 0;
  DWORD got = 0;
  if (!ReadFile(MusicFile, MusicChunkBuffer, MusicChunkSize, &got, nullptr)) {
    MessageBoxA(nullptr, "Music NextChunk Data Not Read", "", MB_OK);
    return 0;
  }
  int32_t n = got > static_cast<DWORD>(MusicChunkSize) ? MusicChunkSize : static_cast<int32_t>(got);
  if (n < MusicChunkSize) {
    // The track has ended: the next one on the list completes this chunk.
    MusicListPos += 1;
    // In list 0, position 8 holds the last track and 9 holds -1, so the list starts over at 0.
    if (MusicListPos >= PlayListLength || CurrentEntry() == -1) MusicListPos = 0;
    if (MusicOpenTrack() == 0) {
      MessageBoxA(nullptr, "No FirstChunk of new Sample", "ERROR", MB_OK);
      return 0;
    }
    int32_t done;
    // With under 100 old bytes there is nothing to cut back to, so the new track is simply
    // appended; n is 0 when the old track ended exactly on a chunk boundary.
    if (n < MusicSpliceBytes) {
      done = ReadIntoChunk(n, MusicChunkSize - n);
    } else {
      // Drop 100 bytes on each side of the seam: the new track's first 100 are read over
      // the ended track's last 100 and then overwritten by what follows them.
      int32_t at = n - MusicSpliceBytes;
      done = ReadIntoChunk(at, MusicSpliceBytes);
      if (done >= 0) done = ReadIntoChunk(at, MusicChunkSize - at);
    }
    if (done != 1) return 0;
  }
  if (FillBuffer(MusicRing(), MusicChunkBuffer, k * MusicChunkSize, MusicChunkSize) == 0) {
    MessageBoxA(nullptr, "Music NextChunk Not Copied", "", MB_OK);
    return 0;
  }
  return 1;
}

// The cursor shows only a place in the ring, not laps completed, so calls must come more often
// than the ring takes to play through once.
void MusicService() {
  if (SoundDisabled || MusicSuspended || MusicBusy || !MusicPlaying) return;
  // A message box runs its own message loop, so a call arriving through it during this pass must
  // return at once.
  MusicBusy = 1;
  IDirectSoundBuffer* ring = MusicRing();
  DWORD cursor = 0;
  if (ring == nullptr || ring->GetCurrentPosition(&cursor, nullptr) != DS_OK) {
    MusicBusy = 0;
    return;
  }
  uint32_t p = cursor / static_cast<uint32_t>(MusicChunkSize);
  // A ring larger than 30 chunks would leave the cursor where the walk never arrives.
  if (p >= static_cast<uint32_t>(MusicChunkCount)) {
    MusicBusy = 0;
    return;
  }
  // The chunk under the cursor is being played and is left alone. With 28 written last and the
  // cursor in chunk 1, chunks 29 and 0 are refilled and the walk stops at 1.
  int32_t c = MusicLastChunk;
  while (c != static_cast<int32_t>(p)) {
    c += 1;
    if (c >= MusicChunkCount) c = 0;
    if (c != static_cast<int32_t>(p)) {
      MusicLastChunk = c;
      if (MusicWriteChunk(c) == 0) {
        MessageBoxA(nullptr, "Couldn't load/write Next Chunk", "ERROR", MB_OK);
        // This also clears MusicBusy, so the early return does not block later passes.
        MusicClose();
        return;
      }
    }
  }
  MusicBusy = 0;
}
