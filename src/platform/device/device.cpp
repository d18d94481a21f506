#include "platform/device/device.h"

#include "platform/device/headless.h"
#include "platform/internal.h"

Device::~Device() = default;

namespace {

Device* current = nullptr;

HeadlessDevice& Fallback() {
  static auto* fallback = new HeadlessDevice();  // never destroyed
  return *fallback;
}

}  // namespace

void ResetPlatformState() {
  platform::ResetAudio();
  platform::ResetDisplay();
  platform::ResetGdi();
  platform::ResetFiles();
  platform::ResetWindows();
}

void SetDevice(Device* dev) {
  // Free the old objects while the device that knew them is still current.
  ResetPlatformState();
  current = dev;
  platform::SyncFocus();
}

Device* CurrentDevice() {
  return current != nullptr ? current : &Fallback();
}

namespace platform {

Device* InstalledDevice() {
  return current;
}

}  // namespace platform
