/*
 * Tests object boxes for contact: ObjectsOverlap turns each slot's position and box offsets into
 * world edges, moves at most one box by a world width, and leaves the comparison to RectsOverlap.
 */
#include "game/collision.h"

#include "game/objects.h"
#include "video/background.h"

int32_t RectsOverlap(int32_t l1, int32_t t1, int32_t r1, int32_t b1, int32_t l2, int32_t t2,
                     int32_t r2, int32_t b2) {
  // On each axis, spans meet when either end of the first lies within the second, or the first
  // encloses the second; 0..10 and 10..20 touch and count.
  bool across = (l2 <= l1 && l1 <= r2) || (l2 <= r1 && r1 <= r2) || (l2 >= l1 && r2 <= r1);
  if (!across) {
    return 0;
  }
  return ((t2 <= t1 && t1 <= b2) || (t2 <= b1 && b1 <= b2) || (t2 >= t1 && b2 <= b1)) ? 1 : 0;
}

int32_t ObjectsOverlap(int32_t a, int32_t b) {
  const GameObject& oa = ObjectTable[a];
  const GameObject& ob = ObjectTable[b];
  if (oa.InUse == 0 || ob.InUse == 0) {
    return 0;
  }
  const int32_t w = WorldTilesX * 32;
  int32_t al = oa.X + oa.BoxLeft, at = oa.Y + oa.BoxTop;
  int32_t ar = oa.X + oa.BoxRight, ab = oa.Y + oa.BoxBottom;
  int32_t bl = ob.X + ob.BoxLeft, bt = ob.Y + ob.BoxTop;
  int32_t br = ob.X + ob.BoxRight, bb = ob.Y + ob.BoxBottom;
  // A box reaching past the world's right end meets objects near x = 0 one world-width left.
  if (ar > w && br < oa.X) {
    return RectsOverlap(al - w, at, ar - w, ab, bl, bt, br, bb);
  }
  if (br > w && ar < ob.X) {
    return RectsOverlap(al, at, ar, ab, bl - w, bt, br - w, bb);
  }
  return RectsOverlap(al, at, ar, ab, bl, bt, br, bb);
}
