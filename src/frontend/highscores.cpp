#include "frontend/highscores.h"

#include <cstdio>
#include <cstring>

#include "frontend/menus.h"
#include "frontend/modes.h"
#include "platform/locations.h"
#include "shell/wndproc.h"
#include "video/display.h"

int32_t HighScoreValues[HighScoreCount] = {};
int32_t HighScoreLevels[HighScoreCount] = {};
char HighScoreNames[HighScoreCount][HighScoreNameSize] = {};
TextEntryState TextEntry = {};

namespace {

constexpr const char* HighScoreFile = "high.scr";
constexpr int32_t RecordSize = 38;
constexpr int32_t FileSize = HighScoreCount * RecordSize;  // 380
// Characters Buffer has room for besides the cursor and the zero byte.
constexpr int32_t BufferChars = static_cast<int32_t>(sizeof(TextEntry.Buffer)) - 2;

const char* const InitialNames[HighScoreCount] = {"SuperHero", "Hero",    "Top Ace", "Master",
                                                  "Ace",       "Average", "Novice",  "Weakling",
                                                  "Worm",      "Sponge"};

// A table name: at most 29 characters, zeros up to 30 bytes.
void SetName(char* name, const char* text) {
  std::memset(name, 0, HighScoreNameSize);
  std::memcpy(name, text, strnlen(text, HighScoreNameSize - 1));
}

// Reads one little-endian word. A word the file ends inside keeps its old value.
void ReadWord(FILE* file, int32_t* value) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, file) == 4) {
    *value =
        static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                             static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
  }
}

void PutWord(unsigned char* out, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  out[0] = static_cast<unsigned char>(v);
  out[1] = static_cast<unsigned char>(v >> 8);
  out[2] = static_cast<unsigned char>(v >> 16);
  out[3] = static_cast<unsigned char>(v >> 24);
}

// The three screens of the table share one font and spacing.
void DrawTableText(int32_t x, int32_t y, const char* text) {
  DrawString(x, y, text, 0, 14);
}

}  // namespace

void InitialHighScores() {
  for (int32_t i = 0; i < HighScoreCount; ++i) {
    HighScoreValues[i] = (10 - i) * 1000;
    HighScoreLevels[i] = 10 - i;
    SetName(HighScoreNames[i], InitialNames[i]);
  }
}

void LoadHighScores() {
  for (int32_t i = 0; i < HighScoreCount; ++i) {
    SetName(HighScoreNames[i], "12345678901234567890123456789");
  }
  FILE* file = OpenUserFile(HighScoreFile);
  if (file == nullptr) {
    InitialHighScores();
    SaveHighScores();
    return;
  }
  // The end of the file is no error: what was not read keeps what it held.
  for (int32_t i = 0; i < HighScoreCount; ++i) {
    ReadWord(file, &HighScoreValues[i]);
    if (std::ferror(file)) break;
    ReadWord(file, &HighScoreLevels[i]);
    if (std::ferror(file)) break;
    for (int32_t j = 0; j < HighScoreNameSize; ++j) {
      if (std::fread(&HighScoreNames[i][j], 1, 1, file) != 1 && std::ferror(file)) break;
    }
    if (std::ferror(file)) break;
  }
  if (std::ferror(file)) {
    // The damaged file stays until the next save replaces it.
    std::fclose(file);
    InitialHighScores();
    return;
  }
  std::fclose(file);
  // A name of 30 bytes without a zero is cut at 29 characters.
  for (int32_t i = 0; i < HighScoreCount; ++i) HighScoreNames[i][HighScoreNameSize - 1] = 0;
}

void SaveHighScores() {
  unsigned char image[FileSize] = {};
  for (int32_t i = 0; i < HighScoreCount; ++i) {
    unsigned char* record = image + i * RecordSize;
    PutWord(record, HighScoreValues[i]);
    PutWord(record + 4, HighScoreLevels[i]);
    std::memcpy(record + 8, HighScoreNames[i], strnlen(HighScoreNames[i], HighScoreNameSize));
  }
  // Replaced only once the new table is safely on disk, so that a failure half-way never
  // loses the old one. The game says nothing when it fails.
  SaveUserFile(HighScoreFile, image, FileSize);
}

void ShowHighScores() {
  LoadHighScores();
  if (ShowImageFile("data23.ruk", 0) == 0) FatalError("File Missing!");
  SaveScreen();
  DrawSavedScreen();
  DrawTableText(61, 125, "Name");
  DrawTableText(411, 125, "Score");
  DrawTableText(509, 125, "Level");
  for (int32_t i = 0; i < HighScoreCount; ++i) {
    int32_t y = 150 + 16 * i;
    DrawTableText(61, y, HighScoreNames[i]);
    // Numbers are right-aligned: the score ends at x 481, the level at x 565.
    char text[16];
    int32_t n = std::snprintf(text, sizeof(text), "%d", HighScoreValues[i]);
    DrawTableText(397 + (6 - n) * 14, y, text);
    n = std::snprintf(text, sizeof(text), "%d", HighScoreLevels[i]);
    DrawTableText(537 + (2 - n) * 14, y, text);
  }
  FlipPage();
}

void CheckHighScore(int32_t score, int32_t level) {
  LoadHighScores();
  int32_t place = 0;
  while (place < HighScoreCount && HighScoreValues[place] > score) ++place;
  if (place == HighScoreCount) {
    ShowHighScores();
    GameMode = ModeStill;
    return;
  }
  // A new score stands above an equal older one; the last entry drops out.
  for (int32_t j = HighScoreCount - 1; j > place; --j) {
    HighScoreValues[j] = HighScoreValues[j - 1];
    HighScoreLevels[j] = HighScoreLevels[j - 1];
    std::memcpy(HighScoreNames[j], HighScoreNames[j - 1], HighScoreNameSize);
  }
  HighScoreValues[place] = score;
  HighScoreLevels[place] = level;
  BeginNameEntry(180, 190, 0, 14, HighScoreNames[place], 20);
}

void BeginNameEntry(int32_t x, int32_t y, int32_t font, int32_t spacing, char* target,
                    int32_t maxLength) {
  if (ShowImageFile("data23.ruk", 0) == 0) FatalError("File Missing!");
  SaveScreen();
  DrawSavedScreen();
  DrawString(64, 110, "Congratulations!", 1, 32);
  DrawString(166, 150, "You have a High Score!", 0, 14);
  DrawString(159, 170, "Please enter your name:", 0, 14);
  FlipPage();
  // The finished picture is the backdrop of every name-entry frame.
  SaveScreen();

  GameMode = ModeNameEntry;
  TextEntry.PosX = x;
  TextEntry.PosY = y;
  TextEntry.Font = font;
  TextEntry.Spacing = spacing;
  TextEntry.Target = target;
  TextEntry.MaxLength = maxLength;
  TextEntry.Length = 0;
  std::memset(TextEntry.Buffer, 0, sizeof(TextEntry.Buffer));
  TextEntry.Buffer[0] = '_';

  // Nothing typed or held before this moment counts.
  CharPending = 0;
  InputFlags.KeyBack = 0;
  InputFlags.KeySpace = 0;
  InputFlags.KeyReturn = 0;
}

void NameEntryFrame() {
  DrawSavedScreen();
  DrawString(TextEntry.PosX, TextEntry.PosY, TextEntry.Buffer, TextEntry.Font, TextEntry.Spacing);
  FlipPage();

  // Space to "z" only; a character that is not taken stays pending.
  if (CharPending == 1 && TextEntry.Length < TextEntry.MaxLength &&
      TextEntry.Length < BufferChars && PendingChar >= 32 && PendingChar <= 122) {
    CharPending = 0;
    TextEntry.Buffer[TextEntry.Length] = static_cast<char>(PendingChar & 0xFF);
    TextEntry.Length += 1;
    TextEntry.Buffer[TextEntry.Length] = '_';
    TextEntry.Buffer[TextEntry.Length + 1] = 0;
  }

  if (InputFlags.KeyBack == 1 && TextEntry.Length > 0) {
    InputFlags.KeyBack = 0;
    TextEntry.Length -= 1;
    TextEntry.Buffer[TextEntry.Length] = '_';
    TextEntry.Buffer[TextEntry.Length + 1] = 0;
  }

  if (InputFlags.KeyReturn == 1) {
    InputFlags.KeyReturn = 0;
    TextEntry.Buffer[TextEntry.Length] = 0;  // the cursor goes
    const char* name = TextEntry.Length == 0 ? "Anonymous" : TextEntry.Buffer;
    SetName(TextEntry.Target, name);  // the target is a table name
    SaveHighScores();
    ShowHighScores();
    GameMode = ModeStill;
  }
}
