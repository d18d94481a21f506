// The high-score reader and saver: any file read, saved and read again gives the same table.
#include <cstring>
#include <string>

#include "frontend/highscores.h"
#include "fuzz_support.h"
#include "platform/locations.h"

namespace {

struct Table {
  int32_t values[HighScoreCount];
  int32_t levels[HighScoreCount];
  std::string names[HighScoreCount];
};

Table Current() {
  Table t;
  for (int32_t i = 0; i < HighScoreCount; ++i) {
    t.values[i] = HighScoreValues[i];
    t.levels[i] = HighScoreLevels[i];
    // strnlen stops at HighScoreNameSize, so a name without a terminator is still copied within
    // its bounds.
    t.names[i] = std::string(HighScoreNames[i], strnlen(HighScoreNames[i], HighScoreNameSize));
  }
  return t;
}

void Scramble(uint8_t fill) {
  std::memset(HighScoreValues, fill, sizeof HighScoreValues);
  std::memset(HighScoreLevels, fill, sizeof HighScoreLevels);
  std::memset(HighScoreNames, fill, sizeof HighScoreNames);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Done once, since the scratch folder stays the same; it makes the loader and saver use the
  // high.scr written below.
  static const bool placed = [] {
    FileLocations where;
    where.userDir = fuzz::ScratchDir();
    SetFileLocations(where);
    return true;
  }();
  (void)placed;
  fuzz::WriteScratch("high.scr", data, size);
  Scramble(0);
  LoadHighScores();
  const Table first = Current();
  for (int32_t i = 0; i < HighScoreCount; ++i) {
    // Whatever the file held, loading must leave a 0 in the last byte of each name.
    if (HighScoreNames[i][HighScoreNameSize - 1] != 0) fuzz::Broken("a name without its end");
  }
  SaveHighScores();
  // The fill differs from the first one on purpose: a value the loader leaves untouched would be 0
  // in one table and 0xA5 bytes in the other, and the comparison would fail.
  Scramble(0xA5);
  LoadHighScores();
  const Table second = Current();
  for (int32_t i = 0; i < HighScoreCount; ++i) {
    if (first.values[i] != second.values[i] || first.levels[i] != second.levels[i] ||
        first.names[i] != second.names[i]) {
      fuzz::Broken("the saved table reads back otherwise");
    }
  }
  return 0;
}
