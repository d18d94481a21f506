// DirectSoundCreate on the current device's audio stream.
#include "platform/audio.h"
#include "platform/audio/sound_system.h"
#include "platform/device/device.h"
#include "platform/window.h"

namespace {

constexpr int kWantedRate = 44100;

Device* DeviceOf(void* user) {
  return static_cast<Device*>(user);
}

bool OpenStream(void* user, audio::RenderFn render, void* renderUser, int* actualRate) {
  return DeviceOf(user)->OpenAudio(kWantedRate, render, renderUser, actualRate);
}
void CloseStream(void* user) {
  DeviceOf(user)->CloseAudio();
}
void LockStream(void* user) {
  DeviceOf(user)->LockAudio();
}
void UnlockStream(void* user) {
  DeviceOf(user)->UnlockAudio();
}
bool AppActive(void*) {
  return PlatformAppActive();
}

}  // namespace

HRESULT DirectSoundCreate(GUID* device, IDirectSound** sound, void* outer) {
  if (!sound) return DSERR_INVALIDPARAM;
  *sound = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (device) return DSERR_NODRIVER;  // only the default device exists
  audio::AudioHost host;
  host.open = OpenStream;
  host.close = CloseStream;
  host.lock = LockStream;
  host.unlock = UnlockStream;
  host.active = AppActive;
  host.user = CurrentDevice();
  return audio::CreateSoundSystem(host, sound);
}

namespace platform {

// Called when the platform state is reset (a new device): the old device's stream closes.
void ResetAudio() {
  audio::EndSoundSystem();
}

}  // namespace platform
