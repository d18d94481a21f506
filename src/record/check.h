// What made a recording against what plays it back: the program, the data files, the sound.
#pragma once

#include <string>
#include <vector>

#include "record/format.h"

namespace rec {

// One line for each thing that differs ("data file data3.ruk differs from the recorded
// game's"); empty when nothing does. The data files are looked up as the game looks them up.
// soundHere: this playback can play sound.
std::vector<std::string> MadeByDifferences(const Recording& r, const std::string& program,
                                           bool soundHere);

// What a recording of the first format cannot say, or empty.
std::string UncheckedNote(const Recording& r);

}  // namespace rec
