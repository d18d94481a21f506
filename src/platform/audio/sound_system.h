// The sound system behind DirectSoundCreate, on the device's audio stream: 16-bit stereo, rendered
// under the device's audio lock, muted while the application lacks the focus.
#pragma once

#include "platform/audio.h"

class Device;

namespace audio {

// The one sound system of the process; fails with DSERR_ALLOCATED while another exists, and
// with DSERR_NODRIVER when the device has no audio stream.
HRESULT CreateSoundSystem(Device* device, IDirectSound** sound);

// Ends the current sound system, whatever its references: every buffer ends and the stream
// closes. For a reset of the platform between tests.
void EndSoundSystem();

// A buffer made lost, as after a device reset: it stops; Play and SetCurrentPosition then fail
// with DSERR_BUFFERLOST, and GetStatus shows DSBSTATUS_BUFFERLOST, until Restore.
void LoseBuffer(IDirectSoundBuffer* buffer);
// Every buffer and duplicate of the current sound system lost at once.
void LoseAllBuffers();

}  // namespace audio
