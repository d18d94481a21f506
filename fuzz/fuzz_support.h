// What the fuzz targets share: a scratch folder for the files the readers open, a headless
// device, a display to load pictures into, and the sound system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/device/headless.h"
#include "platform/platform.h"

namespace fuzz {

// A folder of this process's own (on a memory file system where there is one), removed at exit.
const std::string& ScratchDir();
// Writes the bytes to name in the scratch folder; returns the path.
const std::string& WriteScratch(const char* name, const uint8_t* data, size_t size);

// The headless device, installed at the first call. It keeps no record of message boxes and
// debug output, which would grow with every run.
HeadlessDevice& Device();
// A DirectDraw object in the game's display mode, made at the first call.
IDirectDraw* Display();
// The sound system up, with a silent music ring, at the first call.
void Sound();

// Stops the run as a finding: a reader broke one of its own promises.
[[noreturn]] void Broken(const char* what);

}  // namespace fuzz
