// Which of SDL's video drivers the desktop game lets SDL try, and what to say when none works.
#pragma once

#include <string>

namespace sdl {

// Before SDL_Init: unless SDL_VIDEODRIVER asks for one, a desktop without Wayland gets only
// the X11 driver (with DISPLAY set) or the console's (without): SDL would otherwise try
// Wayland too, and libwayland prints a line of its own when it finds no compositor.
void ChooseVideoDriver();
// Why no display could be opened, for the program's message.
std::string NoDisplayReason();

}  // namespace sdl
