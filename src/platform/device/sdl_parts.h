// The SDL device's handles, each in an owner that frees it; shared by the device's files.
#pragma once

#include <vector>

#include "platform/device/sdl.h"
#include "platform/device/sdl_handles.h"

struct SdlDevice::Handles {
  sdl::Window window;
  sdl::Renderer renderer;  // with texture: the texture path; neither: the window's surface
  sdl::Texture texture;
  std::vector<sdl::GameController>
      pads;  // every controller plugged in, the first also the joystick
};
