// The sound system behind DirectSoundCreate, on any host that offers a 16-bit stereo stream, a
// lock shared with the stream's render calls, and the application's focus. The device gives one
// host; tests give their own.
#pragma once

#include <cstdint>

#include "platform/audio.h"

namespace audio {

using RenderFn = void (*)(void* user, int16_t* stereoFrames, int frameCount);

struct AudioHost {
  // Starts the stream; render(renderUser, ...) is then called for every stretch of output, with
  // the lock held, on any thread. False when there is no stream; *actualRate is the rate it runs
  // at.
  bool (*open)(void* user, RenderFn render, void* renderUser, int* actualRate) = nullptr;
  // Stops the stream; no render call is running or made after it returns.
  void (*close)(void* user) = nullptr;
  void (*lock)(void* user) = nullptr;
  void (*unlock)(void* user) = nullptr;
  // Whether the application has the focus; asked from the render calls. Null: always.
  bool (*active)(void* user) = nullptr;
  void* user = nullptr;
};

// The one sound system of the process; fails with DSERR_ALLOCATED while another exists, and
// with DSERR_NODRIVER when the host has no stream.
HRESULT CreateSoundSystem(const AudioHost& host, IDirectSound** sound);

// Ends the current sound system, whatever its references: every buffer ends and the stream
// closes. For a reset of the platform between tests.
void EndSoundSystem();

}  // namespace audio
