#include "game/objects.h"

#include "video/background.h"
#include "video/sprites.h"

GameObject ObjectTable[ObjectTableSize];
int32_t WrapX = 0;
int32_t WrapY = 0;

namespace {

int32_t FrameWidth(int32_t frame) {
  return SpriteFrame[frame].Right - SpriteFrame[frame].Left;
}

int32_t FrameHeight(int32_t frame) {
  return SpriteFrame[frame].Bottom - SpriteFrame[frame].Top;
}

int32_t Abs(int32_t v) {
  return v < 0 ? -v : v;
}

// The nearer of the direct offset and the one seen a world's size away. A jammer or splitter
// keeps the x it was spawned at, up to nearly two world widths, so the position is brought into
// the world first; otherwise one that lies far to the right of the camera would map a whole
// world too far right, off the radar.
int32_t WrapToView(int32_t pos, int32_t camera, int32_t worldSize, int32_t viewSize) {
  if (worldSize > 0) pos = PosMod(pos, worldSize);
  int32_t d = pos - camera;
  int32_t e = camera > pos ? d + worldSize : d - worldSize;
  if (e >= d) {
    return Abs(e - viewSize) < Abs(d) ? e : d;
  }
  return Abs(e) < Abs(d - viewSize) ? e : d;
}

}  // namespace

void ClearObjects() {
  for (int32_t i = 0; i < ObjectTableSize; i++) {
    ObjectTable[i].InUse = 0;
  }
}

int32_t AllocObject(UpdateFn update, int32_t x, int32_t y, int32_t baseFrame, int32_t frame) {
  // No free slot: the last one is overwritten, whatever it held (NOT-BUGS.md).
  int32_t slot = ObjectTableSize - 1;
  for (int32_t i = 0; i < ObjectTableSize; i++) {
    if (ObjectTable[i].InUse == 0) {
      slot = i;
      break;
    }
  }
  GameObject& o = ObjectTable[slot];
  o.InUse = 1;
  o.Dead = 0;
  o.Update = update;
  o.BaseFrame = baseFrame;
  o.Frame = frame;
  o.X = x;
  o.Y = y;
  o.FixedX = x * 32;
  o.FixedY = y * 32;
  o.Width = FrameWidth(baseFrame);
  o.Height = FrameHeight(baseFrame);
  return slot;
}

void RemoveObject(int32_t slot) {
  if (ObjectTable[slot].InUse == 1) {
    ObjectTable[slot].InUse = 0;
  }
}

int32_t PosMod(int32_t a, int32_t b) {
  int32_t r = a % b;
  return r < 0 ? r + b : r;
}

int32_t WorldToScreenX(int32_t x, int32_t /*layer*/) {
  if (WrapX == 0) {
    return x - ScrollX;
  }
  return WrapToView(x, ScrollX, WorldTilesX * 32, ViewWidth);
}

int32_t WorldToScreenY(int32_t y, int32_t /*layer*/) {
  if (WrapY == 0) {
    return y - ScrollY;
  }
  return WrapToView(y, ScrollY, WorldTilesY * 32, ViewHeight);
}

int32_t IsOnScreenX(int32_t slot) {
  const GameObject& o = ObjectTable[slot];
  int32_t sx = WorldToScreenX(o.X, 0);
  return (-FrameWidth(o.Frame) < sx && sx < ViewWidth) ? 1 : 0;
}

int32_t IsOnScreenY(int32_t slot) {
  const GameObject& o = ObjectTable[slot];
  int32_t sy = WorldToScreenY(o.Y, 0);
  return (-FrameHeight(o.Frame) < sy && sy < ViewHeight) ? 1 : 0;
}

int32_t IsOnScreen(int32_t slot) {
  return IsOnScreenX(slot) == 1 ? IsOnScreenY(slot) : 0;
}
