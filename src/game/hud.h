#pragma once
#include <cstdint>

// The message lines, radar, score and lives drawn over play, and the zooming big message.

constexpr int32_t MessageLineCount = 3;
constexpr int32_t MessageFrames = 150;  // frames a posted line stays on screen
constexpr int32_t MessageCells = 45;    // character cells per line in the strip

struct MessageLine {
  int32_t Active;      // 0 or 1
  int32_t FramesLeft;  // 0..150
  int32_t Length;      // characters rendered
};

extern MessageLine MessageLines[MessageLineCount];
// The text each line was last posted with, for tools that show the game's state.
extern char MessageTexts[MessageLineCount][MessageCells + 1];
extern int32_t RadarCursor;  // slot where the next radar scan starts

void ShowMessage(const char* text);
void DrawMessages();
void DrawRadar();
// The radar's blip frame for a kind, or -1 for kinds it does not show.
int32_t RadarBlipFrame(int32_t kind);
void DrawScore();
void ClearMessages();
void BigMessage(const char* text);
