#include "platform/device/device.h"

#include <cstdio>
#include <cstdlib>

#include "platform/internal.h"

Device::~Device() = default;

namespace {

Device* current = nullptr;

}  // namespace

void ResetPlatformState() {
  platform::ResetAudio();
  platform::ResetDisplay();
  platform::ResetGdi();
  platform::ResetFiles();
  platform::ResetUserFiles();
  platform::ResetWindows();
}

void SetDevice(Device* dev) {
  // Free the old objects while the device that knew them is still current.
  ResetPlatformState();
  current = dev;
  platform::SyncFocus();
}

Device* CurrentDevice() {
  if (current == nullptr) {
    // A start-up mistake: the program (or a test) forgot SetDevice.
    std::fputs("vortane: the platform was used with no device installed (SetDevice)\n", stderr);
    std::abort();
  }
  return current;
}

namespace platform {

Device* InstalledDevice() {
  return current;
}

}  // namespace platform
