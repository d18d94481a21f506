/*
 * Runs the game's start-up once and turns the sprite, glyph and tile tables it fills into lists
 * the tests can read. The first accessor called triggers that run through Once; later calls share
 * the stored result. A failed run leaves the lists empty and a reason in the failure text.
 */
#include "registered.h"

#include <unistd.h>

#include <climits>

#include "embedded_resources.h"
#include "platform/window.h"
#include "shell/startup.h"
#include "video/display.h"
#include "video/sheet_layout.h"
#include "video/sprites.h"

namespace {

struct Records {
  std::vector<Registered> frames, glyphs[2], tiles;
  std::string failure;
};

void Collect(std::vector<Registered>& out, const ImageRect* table, int count,
             const std::string& prefix) {
  for (int n = 0; n < count; ++n) {
    const ImageRect& r = table[n];
    // Unfilled entries are skipped, so a position in the list is not the number: with no frame 19
    // or 20 in the layout, frame 21 sits at position 19.
    if (r.Surface == nullptr) continue;
    std::string file = "(no slot)";
    // Starts at 1 because slot 0 has a null sheet name, which a std::string cannot take.
    for (int slot = 1; slot < SurfaceSlotCount; ++slot)
      if (DisplayState.Slots[slot].Surface == r.Surface) file = SheetFiles[slot];
    out.push_back({prefix + std::to_string(n), n, file, r.Left, r.Top, r.Right, r.Bottom});
  }
}

Records Run() {
  Records rec;
  RegisterEmbeddedResources();
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr || chdir(VORTANE_GAME_DIR) != 0) {
    rec.failure = "cannot enter " VORTANE_GAME_DIR;
    return rec;
  }
  const int32_t ok = StartUp(nullptr, SW_SHOW);
  // Goes back before the result is checked, so a failed start-up also restores the folder.
  if (chdir(cwd) != 0) rec.failure = "cannot go back to the test's folder";
  if (ok != 1) {
    rec.failure = "the start-up failed";
    return rec;
  }
  Collect(rec.frames, SpriteFrame, SpriteFrameCount, "frame ");
  for (int font = 0; font < 2; ++font)
    Collect(rec.glyphs[font], FontGlyph[font], GlyphsPerFont,
            "font " + std::to_string(font) + " glyph ");
  Collect(rec.tiles, BkgTile, BkgTileCount, "tile ");
  return rec;
}

const Records& Once() {
  static const Records rec = Run();
  return rec;
}

}  // namespace

const std::vector<Registered>& RegisteredFrames() {
  return Once().frames;
}
const std::vector<Registered>& RegisteredGlyphs(int font) {
  // The font must be 0 or 1; the index is not checked.
  return Once().glyphs[font];
}
const std::vector<Registered>& RegisteredTiles() {
  return Once().tiles;
}
const std::string& StartUpFailure() {
  return Once().failure;
}
