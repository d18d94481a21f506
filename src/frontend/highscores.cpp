#include "frontend/highscores.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "frontend/menus.h"
#include "frontend/modes.h"
#include "platform/user_files.h"
#include "shell/wndproc.h"
#include "video/display.h"

int32_t HighScoreValues[HighScoreCount] = {};
int32_t HighScoreLevels[HighScoreCount] = {};
char HighScoreNames[HighScoreCount][HighScoreNameSize] = {};
TextEntryState TextEntry = {};
UserFileContent HighScoreFileAtLoad;
std::vector<uint8_t> HighScoreTableAtLoad;

namespace {

constexpr const char* HighScoreFile = "high.scr";
constexpr int32_t RecordSize = HighScoreRecordSize;
constexpr int32_t FileSize = HighScoreFileSize;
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

// Reads one little-endian word at *pos. A word the file ends inside keeps its old value.
void ReadWord(const std::vector<uint8_t>& bytes, size_t* pos, int32_t* value) {
  if (bytes.size() - *pos < 4) {
    *pos = bytes.size();
    return;
  }
  const uint8_t* b = bytes.data() + *pos;
  *value =
      static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
  *pos += 4;
}

int32_t GetWord(const uint8_t* in) {
  return static_cast<int32_t>(static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
                              static_cast<uint32_t>(in[2]) << 16 |
                              static_cast<uint32_t>(in[3]) << 24);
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

// The table in memory as the file holds it.
std::vector<uint8_t> TableImage() {
  std::vector<uint8_t> image(FileSize, 0);
  for (int32_t i = 0; i < HighScoreCount; ++i) {
    unsigned char* record = image.data() + i * RecordSize;
    PutWord(record, HighScoreValues[i]);
    PutWord(record + 4, HighScoreLevels[i]);
    std::memcpy(record + 8, HighScoreNames[i], strnlen(HighScoreNames[i], HighScoreNameSize));
  }
  return image;
}

// The bytes a save writes, given the file as it is now under the save's lock.
std::optional<std::vector<uint8_t>> TableToWrite(const std::vector<uint8_t>& mine,
                                                 const UserFileContent& now) {
  // Unchanged since the load (or gone): the table in memory, as a save always wrote it.
  bool unchanged = now.state == UserFileState::kRead &&
                   HighScoreFileAtLoad.state == UserFileState::kRead &&
                   now.bytes == HighScoreFileAtLoad.bytes;
  if (now.state != UserFileState::kRead || unchanged) return mine;
  // Another game saved meanwhile. A table that is not whole cannot be merged into: the save
  // replaces it, as before.
  if (now.bytes.size() != static_cast<size_t>(FileSize) ||
      HighScoreTableAtLoad.size() != static_cast<size_t>(FileSize)) {
    return mine;
  }
  std::vector<uint8_t> out(FileSize);
  if (!MergeHighScoreImages(HighScoreTableAtLoad.data(), mine.data(), now.bytes.data(),
                            out.data())) {
    return std::nullopt;  // nothing of ours to add: the file stays as the other game left it
  }
  return out;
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
  HighScoreFileAtLoad = ReadUserFile(HighScoreFile, FileSize);
  if (HighScoreFileAtLoad.state == UserFileState::kMissing) {
    InitialHighScores();
    HighScoreTableAtLoad = TableImage();
    SaveHighScores();
    return;
  }
  if (HighScoreFileAtLoad.state == UserFileState::kUnreadable) {
    // Kept as it is: a table the player cannot read here is still the player's.
    InitialHighScores();
    HighScoreTableAtLoad = TableImage();
    return;
  }
  // The end of the file is no error: what was not read keeps what it held.
  const std::vector<uint8_t>& bytes = HighScoreFileAtLoad.bytes;
  size_t pos = 0;
  for (int32_t i = 0; i < HighScoreCount; ++i) {
    ReadWord(bytes, &pos, &HighScoreValues[i]);
    ReadWord(bytes, &pos, &HighScoreLevels[i]);
    size_t n = std::min(bytes.size() - pos, static_cast<size_t>(HighScoreNameSize));
    if (n > 0) std::memcpy(HighScoreNames[i], bytes.data() + pos, n);  // an empty file has no data
    pos += n;
  }
  // A name of 30 bytes without a zero is cut at 29 characters.
  for (int32_t i = 0; i < HighScoreCount; ++i) HighScoreNames[i][HighScoreNameSize - 1] = 0;
  HighScoreTableAtLoad = TableImage();
}

void SaveHighScores() {
  std::vector<uint8_t> mine = TableImage();
  // Written whole beside the old one and renamed over it once safely on disk, so that a failure
  // half-way never loses the old table. The game says nothing when it fails.
  UpdateUserFile(HighScoreFile, FileSize,
                 [&](const UserFileContent& now) { return TableToWrite(mine, now); });
}

bool MergeHighScoreImages(const uint8_t* base, const uint8_t* mine, const uint8_t* theirs,
                          uint8_t* out) {
  std::memcpy(out, theirs, FileSize);
  // The entry mine adds is where it first differs from base: records above it are base's.
  int32_t added = 0;
  while (added < HighScoreCount &&
         std::memcmp(base + added * RecordSize, mine + added * RecordSize, RecordSize) == 0) {
    ++added;
  }
  if (added == HighScoreCount) return false;
  const uint8_t* entry = mine + added * RecordSize;
  int32_t score = GetWord(entry);
  int32_t place = 0;
  while (place < HighScoreCount && GetWord(theirs + place * RecordSize) > score) ++place;
  if (place == HighScoreCount) return false;  // theirs is all better now
  std::memmove(out + (place + 1) * RecordSize, theirs + place * RecordSize,
               static_cast<size_t>(HighScoreCount - 1 - place) * RecordSize);
  std::memcpy(out + place * RecordSize, entry, RecordSize);
  return true;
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

int32_t InsertHighScore(int32_t score, int32_t level) {
  int32_t place = 0;
  while (place < HighScoreCount && HighScoreValues[place] > score) ++place;
  if (place == HighScoreCount) return place;
  // A new score stands above an equal older one; the last entry drops out.
  for (int32_t j = HighScoreCount - 1; j > place; --j) {
    HighScoreValues[j] = HighScoreValues[j - 1];
    HighScoreLevels[j] = HighScoreLevels[j - 1];
    std::memcpy(HighScoreNames[j], HighScoreNames[j - 1], HighScoreNameSize);
  }
  HighScoreValues[place] = score;
  HighScoreLevels[place] = level;
  return place;
}

void CheckHighScore(int32_t score, int32_t level) {
  LoadHighScores();
  int32_t place = InsertHighScore(score, level);
  if (place == HighScoreCount) {
    ShowHighScores();
    GameMode = ModeStill;
    return;
  }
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
