#include "game/hud.h"

#include <cstring>

#include "game/enemies/kinds.h"
#include "game/objects.h"
#include "game/player.h"
#include "game/random.h"
#include "game/waves.h"
#include "sound/effects.h"
#include "video/background.h"
#include "video/display.h"
#include "video/frames.h"
#include "video/sheet_layout.h"
#include "video/sprites.h"

MessageLine MessageLines[MessageLineCount];
char MessageTexts[MessageLineCount][MessageCells + 1];
int32_t RadarCursor;

namespace {

constexpr int32_t CellSize = 14;  // font 0 glyphs
constexpr int32_t RadarLeft = 120;
constexpr int32_t RadarTop = 448;
constexpr int32_t RadarWidth = 400;
constexpr int32_t RadarHeight = 32;
constexpr int32_t RadarBlipLimit = 100;
constexpr int32_t ScoreY = 457;
constexpr int32_t BigGlyph = 32;  // font 1 glyphs
// Tries of one stretched glyph of the big message before it is given up.
constexpr int32_t BigGlyphTries = 1000;

}  // namespace

int32_t RadarBlipFrame(int32_t kind) {
  if (kind == KindPlayer || kind == KindCity) return FrameBlipWhite;
  if (const EnemyKind* enemy = FindEnemyKind(kind)) return enemy->RadarBlip;
  if (kind >= KindFirstEnemy) return FrameBlipRed;  // no such kind is ever spawned
  return -1;
}

namespace {

// Glyph of a character in a font, or -1 outside the font's table.
int32_t GlyphOf(unsigned char c) {
  int32_t glyph = static_cast<int32_t>(c) - 32;
  return glyph >= 0 && glyph < GlyphsPerFont ? glyph : -1;
}

void StretchBigGlyph(int32_t glyph, RECT dest) {
  if (glyph < 0) return;
  const ImageRect& record = FontGlyph[1][glyph];
  IDirectDrawSurface* back = DisplayState.BackBuffer;
  if (record.Surface == nullptr || back == nullptr) return;
  RECT src{record.Left, record.Top, record.Right, record.Bottom};
  // Repeated until it is drawn, but never forever: a lost surface is restored and the glyph
  // left out of this step, and a blit that keeps failing is given up.
  for (int32_t attempt = 0; attempt < BigGlyphTries; ++attempt) {
    HRESULT result = back->Blt(&dest, record.Surface, &src, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
    if (result == DD_OK) return;
    if (result == DDERR_SURFACELOST) {
      RestoreSurfaces();
      return;
    }
  }
}

// Writes all 45 cells of strip row k from text and keeps a copy of it; returns the length. A
// text without its zero within the 45 cells fills the whole line; a character the font does not
// have is written as a blank, so that no cell of an older text shows through.
int32_t RenderLine(int32_t k, const char* text) {
  IDirectDrawSurface* strip = DisplayState.MessageStrip;
  int32_t length = MessageCells;
  int32_t ended = 0;
  for (int32_t i = 0; i < MessageCells; ++i) {
    int32_t glyph = 0;
    if (!ended) {
      if (text[i] == '\0') {
        ended = 1;
        length = i;
      } else {
        glyph = GlyphOf(static_cast<unsigned char>(text[i]));
        if (glyph < 0 || FontGlyph[0][glyph].Surface == nullptr) glyph = 0;
      }
    }
    MessageTexts[k][i] = ended ? '\0' : text[i];
    const ImageRect& record = FontGlyph[0][glyph];
    if (strip == nullptr || record.Surface == nullptr) continue;
    RECT src{record.Left, record.Top, record.Right, record.Bottom};
    strip->BltFast(CellSize * i, CellSize * k, record.Surface, &src, DDBLTFAST_NOCOLORKEY);
  }
  MessageTexts[k][MessageCells] = '\0';
  return length;
}

// Nothing else restores the strip: after a loss it comes back blank, so the lines still showing
// are rendered into it again from their texts.
void RecoverStrip() {
  IDirectDrawSurface* strip = DisplayState.MessageStrip;
  if (strip == nullptr || strip->IsLost() != DDERR_SURFACELOST) return;
  if (strip->Restore() != DD_OK) return;
  for (int32_t k = 0; k < MessageLineCount; ++k) {
    if (MessageLines[k].Active) RenderLine(k, MessageTexts[k]);
  }
}

}  // namespace

void ShowMessage(const char* text) {
  if (text == nullptr) text = "";
  int32_t line = -1;
  for (int32_t k = MessageLineCount - 1; k >= 0 && line < 0; --k) {
    if (!MessageLines[k].Active) line = k;
  }
  if (line < 0) {
    line = MessageLineCount - 1;
    for (int32_t k = MessageLineCount - 2; k >= 0; --k) {
      if (MessageLines[k].FramesLeft < MessageLines[line].FramesLeft) line = k;
    }
  }
  MessageLine& entry = MessageLines[line];
  entry.Length = RenderLine(line, text);
  entry.Active = 1;
  entry.FramesLeft = MessageFrames;
}

void DrawMessages() {
  int32_t active = 0;
  for (const MessageLine& line : MessageLines) active += line.Active ? 1 : 0;
  if (active > 0) RecoverStrip();
  // Closest to expiring first, and among equals in line order: the table is tiny, so pick the
  // next line each time rather than sorting.
  int32_t drawn = 0;
  int32_t taken[MessageLineCount] = {};
  IDirectDrawSurface* back = DisplayState.BackBuffer;
  IDirectDrawSurface* strip = DisplayState.MessageStrip;
  while (drawn < active) {
    int32_t next = -1;
    for (int32_t k = 0; k < MessageLineCount; ++k) {
      if (!MessageLines[k].Active || taken[k]) continue;
      if (next < 0 || MessageLines[k].FramesLeft < MessageLines[next].FramesLeft) next = k;
    }
    taken[next] = 1;
    if (back != nullptr && strip != nullptr) {
      RECT src{0, CellSize * next, CellSize * MessageLines[next].Length,
               CellSize * next + CellSize};
      back->BltFast(0, CellSize * drawn, strip, &src, DDBLTFAST_SRCCOLORKEY);
    }
    ++drawn;
  }
  for (MessageLine& line : MessageLines) {
    if (!line.Active) continue;
    line.FramesLeft -= 1;
    if (line.FramesLeft <= 0) {
      line.FramesLeft = 0;
      line.Active = 0;
    }
  }
}

void ClearMessages() {
  for (MessageLine& line : MessageLines) {
    line.Active = 0;
    line.FramesLeft = 0;
  }
}

void DrawRadar() {
  DrawFrame(FramePanel, 0, RadarTop);
  // Drawn every frame, jammed or not, so that the random sequence does not depend on it.
  const int32_t top = Rand() % (NoiseHeight - RadarHeight);
  const int32_t left = Rand() % (NoiseWidth - RadarWidth);
  if (JammerState == 2) {
    IDirectDrawSurface* back = DisplayState.BackBuffer;
    IDirectDrawSurface* noise = DisplayState.Slots[NoiseSlot].Surface;
    if (back != nullptr && noise != nullptr) {
      RECT src{left, top, left + RadarWidth, top + RadarHeight};
      back->BltFast(RadarLeft, RadarTop, noise, &src, DDBLTFAST_NOCOLORKEY);
    }
    return;
  }
  const int32_t w = WorldTilesX * 32;
  const int32_t h = WorldTilesY * 32;
  if (w <= 0 || h <= 0) return;
  const int32_t ox = RadarLeft + ((w - ViewWidth) / 2 * RadarWidth) / w;
  if (RadarCursor < 0 || RadarCursor >= ObjectTableSize) RadarCursor = 0;
  int32_t blips = 0;
  while (blips < RadarBlipLimit) {
    const GameObject& object = ObjectTable[RadarCursor];
    if (object.InUse) {
      const int32_t frame = RadarBlipFrame(object.Kind);
      if (frame >= 0) {
        const int32_t bx = ox + (WorldToScreenX(object.X, 0) * RadarWidth) / w;
        const int32_t by = RadarTop + (object.Y * RadarHeight) / h;
        DrawFrameClipped(frame, bx, by, 1);
        ++blips;
      }
    }
    if (++RadarCursor >= ObjectTableSize) {
      RadarCursor = 0;
      break;
    }
  }
}

void DrawScore() {
  int32_t rest = Score;
  int32_t x = 18;
  for (int32_t unit = 100000; unit >= 1; unit /= 10) {
    DrawGlyph(0, rest / unit + 16, x, ScoreY);
    rest %= unit;
    x += CellSize;
  }
  DrawGlyph(0, Lives + 16, 608, ScoreY);
}

void BigMessage(const char* text) {
  if (text == nullptr) return;
  const int32_t n = static_cast<int32_t>(std::strlen(text));
  // Each letter shrinks from 480 x 480 at (160, 0) into its 32 x 32 cell on row 200 (5 x 40).
  int32_t x = (ScreenWidth - BigGlyph * n) / 2;
  SaveScreen();
  for (int32_t i = 0; i < n; ++i) {
    const int32_t glyph = GlyphOf(static_cast<unsigned char>(text[i]));
    for (int32_t s = 0; s <= 5; ++s) {
      DrawSavedScreen();
      RECT dest;
      dest.left = 160 + s * ((x - 160) / 5);
      dest.top = s * 40;
      dest.right = dest.left + (5 - s) * 96;
      dest.bottom = dest.top + (5 - s) * 96;
      if (s == 5) {
        dest.right += BigGlyph;
        dest.bottom += BigGlyph;
      }
      StretchBigGlyph(glyph, dest);
      FlipPage();
    }
    SoundPlay(SoundShot, PlayModeVoice);
    x += BigGlyph;
    SaveScreen();
  }
}
