// DirectSoundCreate on the current device's audio stream.
#include "platform/audio.h"
#include "platform/audio/sound_system.h"
#include "platform/internal.h"

HRESULT DirectSoundCreate(GUID* device, IDirectSound** sound, void* outer) {
  if (!sound) return DSERR_INVALIDPARAM;
  *sound = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (device) return DSERR_NODRIVER;  // only the default device exists
  return audio::CreateSoundSystem(&platform::Dev(), sound);
}

namespace platform {

// Called when the platform state is reset (a new device): the old device's stream closes.
void ResetAudio() {
  audio::EndSoundSystem();
}

}  // namespace platform
