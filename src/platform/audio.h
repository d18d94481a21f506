// The sound system: static sound buffers in their own PCM formats, duplicates that share their
// data, and a mixer that plays every sounding buffer through the device's audio stream.
// Shaped like the DirectSound operations the game calls, with our own types and codes.
#pragma once

#include <cstdint>

#include "platform/types.h"

// ---------------------------------------------------------------------------------------------
// Result codes. DS_OK is success; every failure is negative.
constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_GENERIC = static_cast<HRESULT>(0x8A750001u);
constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x8A750002u);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x8A750003u);
constexpr HRESULT DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8A750004u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x8A750005u);
constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8A750006u);
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x8A750007u);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8A750008u);
constexpr HRESULT DSERR_NOAGGREGATION = static_cast<HRESULT>(0x8A75000Au);

// Cooperative levels. Only the level is recorded; every level mixes the same way.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// Buffer capabilities (DSBUFFERDESC::dwFlags). STATIC | CTRLFREQUENCY | CTRLPAN | CTRLVOLUME
// is 0xE2. Frequency and pan are accepted and have no effect; without CTRLVOLUME the volume
// calls fail with DSERR_CONTROLUNAVAIL. A GLOBALFOCUS buffer keeps sounding while the
// application is inactive; every other buffer is muted then (it still advances).
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;  // not offered: creation fails
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_CTRL3D = 0x00000010;  // not offered: creation fails
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;

// Play flags.
constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

// Status bits (GetStatus).
constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;

// Lock flags.
constexpr DWORD DSBLOCK_FROMWRITECURSOR =
    0x00000001;                                     // offset is ignored: lock at the write cursor
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;  // offset and bytes are ignored

// Volumes in hundredths of a decibel: gain 10^(v/2000); DSBVOLUME_MIN is exactly silent.
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;

// The largest buffer the system makes; a larger size fails with DSERR_INVALIDPARAM.
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

// ---------------------------------------------------------------------------------------------
// Sample format. Laid out exactly as the "fmt " chunk of a WAV file, without padding or alignment,
// so a pointer into a loaded WAV image can be given as the format. Only the first 16 bytes
// (up to wBitsPerSample) are read: cbSize means nothing for PCM and a 16-byte "fmt " chunk has
// none.
#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;        // WAVE_FORMAT_PCM
  WORD nChannels;         // 1 or 2
  DWORD nSamplesPerSec;   // 4,000 .. 96,000
  DWORD nAvgBytesPerSec;  // not used by the mixer
  WORD nBlockAlign;       // bytes per sample frame: nChannels * wBitsPerSample / 8
  WORD wBitsPerSample;    // 8 (unsigned) or 16 (signed, little-endian)
  WORD cbSize;            // not read
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
using LPWAVEFORMATEX = WAVEFORMATEX*;

constexpr WORD WAVE_FORMAT_PCM = 1;

// Buffer description. dwSize may be sizeof(DSBUFFERDESC) or 20 (the size of this record with
// 32-bit pointers); anything else fails with DSERR_INVALIDPARAM.
struct DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;  // at least one whole sample frame, at most DSBSIZE_MAX
  DWORD dwReserved;
  WAVEFORMATEX* lpwfxFormat;
};
using LPDSBUFFERDESC = DSBUFFERDESC*;
using LPCDSBUFFERDESC = const DSBUFFERDESC*;

// ---------------------------------------------------------------------------------------------
// A sound buffer. Its bytes are in its own format; the mixer converts while it plays.
// Positions are byte offsets into the buffer, always on a sample-frame boundary.
class IDirectSoundBuffer {
 public:
  virtual ULONG AddRef() = 0;
  // Drops a reference; at 0 the buffer stops and is destroyed. Its data lives on while a
  // duplicate still uses it.
  virtual ULONG Release() = 0;

  // Starts playing from the current position (reserved arguments must be 0). With
  // DSBPLAY_LOOPING it plays round and round; otherwise it stops at its end with its position
  // back at 0. Playing a playing buffer only updates the looping choice.
  virtual HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) = 0;
  // Stops; the position stays where the sound stopped.
  virtual HRESULT Stop() = 0;
  // DSBSTATUS_PLAYING, DSBSTATUS_LOOPING, DSBSTATUS_BUFFERLOST bits.
  virtual HRESULT GetStatus(DWORD* status) = 0;
  // Moves the play position (rounded down to a sample frame); beyond the end fails.
  virtual HRESULT SetCurrentPosition(DWORD position) = 0;
  // The play cursor: the bytes the mixer has consumed. The write cursor: a little ahead of it,
  // the first byte that is safe to change. Either pointer may be null.
  virtual HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) = 0;
  virtual HRESULT GetVolume(LONG* volume) = 0;
  // DSBVOLUME_MIN .. DSBVOLUME_MAX; a volume outside that range fails and changes nothing.
  virtual HRESULT SetVolume(LONG volume) = 0;
  // Gives the range [offset, offset + bytes) of the buffer, in two parts when it runs past the
  // end: the first up to the end, the second from byte 0 (otherwise *ptr2 is null and *bytes2
  // 0; ptr2 and bytes2 may then be null). An offset or size outside the buffer fails.
  virtual HRESULT Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2,
                       DWORD* bytes2, DWORD flags) = 0;
  // Ends a Lock; the pointers must be those Lock gave.
  virtual HRESULT Unlock(void* ptr1, DWORD bytes1, void* ptr2, DWORD bytes2) = 0;
  // Brings a lost buffer back. Its contents are then undefined (silence here) and must be
  // written again; the position is kept. Restoring a buffer that is not lost does nothing.
  virtual HRESULT Restore() = 0;

 protected:
  virtual ~IDirectSoundBuffer() = default;
};
using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer*;

// The sound system: one at a time, tied to the device's audio stream.
class IDirectSound {
 public:
  virtual ULONG AddRef() = 0;
  // At 0 every buffer and duplicate made by this object ends (pointers to them become invalid)
  // and the device's audio stream is closed.
  virtual ULONG Release() = 0;

  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
  // A buffer of desc->dwBufferBytes bytes (silence at first) in the format *desc->lpwfxFormat:
  // PCM, 8-bit unsigned or 16-bit signed, 1 or 2 channels, 4,000..96,000 samples per second,
  // nBlockAlign = nChannels * wBitsPerSample / 8. Anything else fails, with *buffer null.
  virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                    void* outer) = 0;
  // A new buffer that shares the original's data (a write to one shows in the other) but has
  // its own position (0), volume (the original's), and play state (stopped).
  virtual HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original,
                                       IDirectSoundBuffer** duplicate) = 0;

 protected:
  virtual ~IDirectSound() = default;
};
using LPDIRECTSOUND = IDirectSound*;

// Creates the sound system on the current device's audio stream. device must be null (the
// default device) and outer null. Fails (with *sound null) when the device has no audio, or when
// a sound system already exists.
HRESULT DirectSoundCreate(GUID* device, IDirectSound** sound, void* outer);

// Ours, not DirectSound's: the buffer carries the music, so the player's music level applies to
// it (and the effects' level to every other buffer).
void MarkMusicBuffer(IDirectSoundBuffer* buffer);
