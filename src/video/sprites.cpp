/*
 * Keeps tables of source rectangles on the image slots' surfaces and draws frames and glyphs from
 * them into the back buffer. A slot has to be loaded before its rectangles are registered, because
 * the surface pointer is copied into the record at that moment. Drawing looks the record up by
 * index and blits it once. An index outside its table is ignored, and a blit that meets a lost
 * surface has the surfaces restored but is not repeated.
 */
#include "video/sprites.h"

#include "shell/wndproc.h"
#include "video/display.h"

ImageRect SpriteFrame[SpriteFrameCount];
ImageRect FontGlyph[FontCount][GlyphsPerFont];
ImageRect BkgTile[BkgTileCount];

namespace {

ImageRect SlotRect(int32_t slot, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // A slot number out of range gives a record without a surface, which BlitRect later turns away.
  IDirectDrawSurface* surface =
      slot >= 0 && slot < SurfaceSlotCount ? DisplayState.Slots[slot].Surface : nullptr;
  return ImageRect{surface, left, top, right, bottom};
}

// One colour-keyed blit into the back buffer, issued once. An index outside its table or a
// record never registered draws nothing.
HRESULT BlitRect(const ImageRect& record, RECT rect, int32_t x, int32_t y) {
  if (record.Surface == nullptr || DisplayState.BackBuffer == nullptr) return DDERR_INVALIDPARAMS;
  return DisplayState.BackBuffer->BltFast(x, y, record.Surface, &rect, DDBLTFAST_SRCCOLORKEY);
}

RECT WholeRect(const ImageRect& record) {
  return RECT{record.Left, record.Top, record.Right, record.Bottom};
}

}  // namespace

void RegisterFrame(int32_t frame, int32_t slot, int32_t left, int32_t top, int32_t right,
                   int32_t bottom) {
  if (frame < 0 || frame >= SpriteFrameCount) return;
  SpriteFrame[frame] = SlotRect(slot, left, top, right, bottom);
}

void RegisterGlyph(int32_t font, int32_t glyph, int32_t slot, int32_t left, int32_t top,
                   int32_t right, int32_t bottom) {
  if (font < 0 || font >= FontCount || glyph < 0 || glyph >= GlyphsPerFont) return;
  FontGlyph[font][glyph] = SlotRect(slot, left, top, right, bottom);
}

void RegisterTile(int32_t tile, int32_t slot, int32_t left, int32_t top, int32_t right,
                  int32_t bottom) {
  if (tile < 0 || tile >= BkgTileCount) return;
  BkgTile[tile] = SlotRect(slot, left, top, right, bottom);
}

void DrawFrame(int32_t frame, int32_t x, int32_t y) {
  if (frame < 0 || frame >= SpriteFrameCount) return;
  const ImageRect& record = SpriteFrame[frame];
  // Other failure codes are dropped: BltFast does not clip, so a frame partly off the back buffer
  // is simply not drawn.
  if (BlitRect(record, WholeRect(record), x, y) == DDERR_SURFACELOST) {
    FatalError("Surface Lost");
    RestoreSurfaces();
  }
}

void DrawFrameClipped(int32_t frame, int32_t x, int32_t y, int32_t region) {
  if (frame < 0 || frame >= SpriteFrameCount || region < 0 || region >= ClipRegionCount) return;
  const ImageRect& record = SpriteFrame[frame];
  const ClipRegion& clip = DisplayState.ClipRegions[region];
  RECT r = WholeRect(record);
  const int32_t w = r.right - r.left;
  const int32_t h = r.bottom - r.top;
  // The right and bottom trims measure from the position asked for, since x and y may have moved
  // to the clip edge by then. With a region of 0..640, a 48-wide frame at x = 620 ends at 668 and
  // loses 28 columns on the right.
  const int32_t x0 = x;
  const int32_t y0 = y;
  // Source and destination move by the same amount, so the remaining pixels stay in place: at x =
  // -10 the frame loses 10 columns and is drawn at 0.
  if (clip.Left > x) {
    r.left += clip.Left - x;
    x = clip.Left;
  }
  if (clip.Top > y) {
    r.top += clip.Top - y;
    y = clip.Top;
  }
  if (x0 + w > clip.Right) r.right -= x0 + w - clip.Right;
  if (y0 + h > clip.Bottom) r.bottom -= y0 + h - clip.Bottom;
  // A frame wholly outside the region comes out empty or inverted; the platform refuses it.
  if (BlitRect(record, r, x, y) == DDERR_SURFACELOST) RestoreSurfaces();
}

void DrawGlyph(int32_t font, int32_t glyph, int32_t x, int32_t y) {
  if (font < 0 || font >= FontCount || glyph < 0 || glyph >= GlyphsPerFont) return;
  const ImageRect& record = FontGlyph[font][glyph];
  if (BlitRect(record, WholeRect(record), x, y) == DDERR_SURFACELOST) RestoreSurfaces();
}
