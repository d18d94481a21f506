/*
 * Picks SDL's video driver from the environment and words the failure message from the same
 * checks, so both agree on whether a Wayland or X11 display was there to use.
 */
#include "platform/device/sdl_display.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cstdlib>

namespace sdl {
namespace {

// An empty variable counts as unset.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// A compositor is there to talk to: WAYLAND_DISPLAY names it, or the default socket exists.
bool WaylandInUse() {
  if (Set("WAYLAND_DISPLAY")) return true;
  if (!Set("XDG_RUNTIME_DIR")) return false;
  std::string socket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/wayland-0";
  struct stat st;
  // A plain file of that name does not count; only a socket can have a compositor behind it.
  return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

void ChooseVideoDriver() {
#ifndef __EMSCRIPTEN__
  if (Set("SDL_VIDEODRIVER") || WaylandInUse()) return;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, Set("DISPLAY") ? "x11" : "kmsdrm");
#endif
}

std::string NoDisplayReason() {
  if (Set("DISPLAY") && !WaylandInUse()) {
    return std::string("cannot connect to display ") + std::getenv("DISPLAY");
  }
  return "no display found (is DISPLAY or WAYLAND_DISPLAY set?)";
}

}  // namespace sdl
