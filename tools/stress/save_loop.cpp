// Saves the high-score table COUNT times (0: until killed) in the current folder, each time as
// a game ending with a new score would: the table is loaded, the score goes in by the game's
// rule with the name NAME-i, and the table is saved. Scores are FIRST, FIRST + STEP, ...
//   vortane-save-loop NAME FIRST STEP COUNT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/highscores.h"
#include "platform/device/headless.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: vortane-save-loop NAME FIRST STEP COUNT\n");
    return 2;
  }
  const std::string name = argv[1];
  long score = std::strtol(argv[2], nullptr, 10);
  const long step = std::strtol(argv[3], nullptr, 10);
  const long count = std::strtol(argv[4], nullptr, 10);
  HeadlessDevice device;
  SetDevice(&device);
  for (long i = 0; count == 0 || i < count; ++i, score += step) {
    LoadHighScores();
    int32_t place = InsertHighScore(static_cast<int32_t>(score), 1);
    if (place < HighScoreCount) {
      std::snprintf(HighScoreNames[place], HighScoreNameSize, "%s-%ld", name.c_str(), i);
    }
    SaveHighScores();
  }
  SetDevice(nullptr);
  return 0;
}
