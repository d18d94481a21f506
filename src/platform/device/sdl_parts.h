// The SDL device's handles, each in an owner that frees it; shared by the device's files.
#pragma once

#include <memory>
#include <vector>

#include "platform/device/sdl.h"
#include "platform/device/sdl_handles.h"

// The page on an X server that scales it (sdl_xrender.cpp).
struct SdlServerPage;
struct ServerPageFree {
  void operator()(SdlServerPage* page) const;
};

struct SdlDevice::Handles {
  sdl::Window window;
  sdl::Renderer renderer;  // with texture: the texture path; neither: the window's surface
  sdl::Texture texture;
  std::unique_ptr<SdlServerPage, ServerPageFree> server;  // the xrender path's
  std::vector<sdl::GameController>
      pads;  // every controller plugged in, the first also the joystick
};
