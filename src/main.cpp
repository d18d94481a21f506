// The real program: the game on SDL2.
#include <cstdio>

#include "embedded_resources.h"
#include "platform/device/sdl.h"
#include "shell/main_loop.h"

int main() {
  SdlDevice device;
  if (!device.Init()) {
    std::fprintf(stderr, "vortane: cannot open the display: %s\n", device.Error());
    return 1;
  }
  SetDevice(&device);
  RegisterEmbeddedResources();
  return WinMain(nullptr, nullptr, nullptr, 1);
}
