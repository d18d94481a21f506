#pragma once
#include <cstdint>
#include <vector>

#include "platform/user_files.h"

// The ten best results, entry 0 the best; "high.scr" holds the truth.
constexpr int32_t HighScoreCount = 10;
constexpr int32_t HighScoreNameSize = 30;  // bytes of a name, its zero byte included
extern int32_t HighScoreValues[HighScoreCount];
extern int32_t HighScoreLevels[HighScoreCount];
extern char HighScoreNames[HighScoreCount][HighScoreNameSize];
// What the last load found, and the table it gave as the file holds it: a save that finds the
// file changed since then merges into it.
extern UserFileContent HighScoreFileAtLoad;
extern std::vector<uint8_t> HighScoreTableAtLoad;

// "high.scr": ten records of 38 bytes (score, level, name), entry 0 first.
constexpr int32_t HighScoreRecordSize = 38;
constexpr int32_t HighScoreFileSize = HighScoreCount * HighScoreRecordSize;  // 380

// Two games (or two browser tabs) may save one table: a save that finds on disk (`theirs`)
// another table than the one it loaded (`base`) puts the entry that its own table (`mine`) adds
// to base into theirs, by the game's insertion rule, so that neither entry is lost. All are
// whole file images. False when there is nothing to add (out is then theirs).
bool MergeHighScoreImages(const uint8_t* base, const uint8_t* mine, const uint8_t* theirs,
                          uint8_t* out);

// The one-line text entry, used for the high-score name.
struct TextEntryState {
  int32_t PosX;
  int32_t PosY;
  int32_t Font;
  int32_t Spacing;
  char* Target;       // where the finished name goes
  int32_t MaxLength;  // most characters accepted
  int32_t Length;     // characters typed so far
  char Buffer[75];    // the characters, the cursor "_", a zero byte
};
extern TextEntryState TextEntry;

void LoadHighScores();
void SaveHighScores();
void InitialHighScores();
void ShowHighScores();
void CheckHighScore(int32_t score, int32_t level);
// Puts the score in its place in the table in memory (the old name stays there until the name
// entry replaces it) and returns the place, or HighScoreCount when it earns none.
int32_t InsertHighScore(int32_t score, int32_t level);
void BeginNameEntry(int32_t x, int32_t y, int32_t font, int32_t spacing, char* target,
                    int32_t maxLength);
void NameEntryFrame();
