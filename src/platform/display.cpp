/*
 * Carries out DirectDraw calls in software, for a single 640 x 480 display of 8-bit palette
 * pixels. A DirectDraw object lists the surfaces and palettes made from it, and blits, fills,
 * locks and DCs change a surface's bytes in ordinary memory. Whatever alters the primary ends in
 * DirectDraw::Present, which hands its pixels and palette to the device. Calls must come in order:
 * exclusive level, display mode, then the primary surface with its optional back buffer. Objects
 * count references, and one emptied before its last Release is marked dead, so its methods refuse
 * work without touching the owner it no longer has.
 */
#include "platform/display.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/blit.h"
#include "platform/device/faults.h"
#include "platform/display_objects.h"
#include "platform/internal.h"
#include "platform/window.h"

using platform::DirectDraw;
using platform::Palette;
using platform::Surface;

namespace {

// Longest side CreateSurface takes for an off-screen surface. At 16384 x 16384 the pixels come to
// 268,435,456 bytes, so the sizes and the rounded pitch stay within an int.
constexpr int kMaxSide = 16384;
constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

// The one DirectDraw object, or null. It is a plain pointer that holds no reference:
// DirectDrawCreate sets it and DirectDraw::Destroy clears it.
DirectDraw* live = nullptr;

// Objects are freed at their last Release. One whose owner went first (the back buffer with its
// primary, everything with the DirectDraw object) is emptied at once but kept while the game
// still holds it, answering DDERR_INVALIDOBJECT, until that last Release or a platform reset.
struct Orphans {
  std::vector<Surface*> surfaces;
  std::vector<Palette*> palettes;
};
Orphans& Orphaned() {
  static auto* o = new Orphans;  // never destroyed, like the other layer state
  return *o;
}
// An item that is not in the list leaves it unchanged; the others keep their order.
template <typename T>
void Unlist(std::vector<T*>* list, T* item) {
  list->erase(std::remove(list->begin(), list->end(), item), list->end());
}

// Every display object not yet freed.
size_t alive = 0;

// Shown by Present while the primary has no palette attached.
const PALETTEENTRY kBlack[256] = {};

// A rectangle inside a w x h area, not empty, not inverted.
bool Inside(const RECT& r, int w, int h) {
  // Each side is checked, so a rectangle that passes has a width of 1 to w and a height of 1 to h,
  // and callers can subtract its sides and index with them without further tests.
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= w &&
         r.bottom <= h;
}

RECT Whole(const Surface* s) {
  return RECT{0, 0, s->Width(), s->Height()};
}

// Right and bottom are exclusive, so rectangles that only touch do not overlap: with columns 0 to
// 10 and 10 to 20, 10 < 10 is false.
bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The blitter is busy for this call (without a wait flag) or was waited for (with one).
bool Busy(bool wait) {
  // Without a fault source the blitter is never busy. With one, a caller that does not wait gets
  // its answer as it is; a caller that waits keeps asking until the answer is no, so it never sees
  // true, and the loop ends only if the source stops saying busy.
  FaultSource* faults = platform::Dev().Faults();
  if (!faults) return false;
  if (!wait) return faults->TakeBlitterBusy();
  while (faults->TakeBlitterBusy()) {
  }
  return false;
}

// Clears the whole description but for the caller's dwSize, then fills it from the surface.
// lpSurface stays null here; Lock adds it afterwards.
void FillDesc(const Surface* s, DWORD caps, DDSURFACEDESC* desc) {
  DWORD size = desc->dwSize;
  std::memset(desc, 0, sizeof(*desc));
  desc->dwSize = size;
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = static_cast<DWORD>(s->Width());
  desc->dwHeight = static_cast<DWORD>(s->Height());
  // The pitch is the width rounded up to a multiple of 16, so a surface 100 wide has rows 112
  // bytes apart. Whoever walks the pixels must step by this, not by the width.
  desc->lPitch = s->Pitch();
  desc->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
  desc->ddpfPixelFormat.dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
  desc->ddpfPixelFormat.dwRGBBitCount = 8;
  desc->ddsCaps.dwCaps = caps;
  if (s->HasKey()) {
    desc->dwFlags |= DDSD_CKSRCBLT;
    desc->ddckCKSrcBlt = s->Key();
  }
}

}  // namespace

namespace platform {

// Does nothing when no DirectDraw object exists. The surfaces stay lost until Restore.
void LoseAllSurfaces() {
  if (live != nullptr) live->LoseAll();
}

// Null when there is no DirectDraw object, no primary, or no palette on the primary.
const PALETTEENTRY* DisplayPalette() {
  if (live == nullptr || live->Primary() == nullptr) return nullptr;
  const Palette* p = live->Primary()->AttachedPalette();
  return p != nullptr ? p->Entries() : nullptr;
}

// Drops the DirectDraw object's references one by one, however many the game still holds; the last
// one runs Destroy, which clears live and so ends the loop.
void ResetDisplay() {
  while (live != nullptr) live->Release();
  // Read after the loop, since destroying the DirectDraw object is what adds its leftovers to
  // these lists. They are deleted without regard to their counts, so pointers the game kept to
  // them are invalid from here on.
  Orphans& o = Orphaned();
  for (Surface* s : o.surfaces) delete s;
  for (Palette* p : o.palettes) delete p;
  o.surfaces.clear();
  o.palettes.clear();
}

// Orphans count too: the number drops in the destructors, not when an object is emptied.
size_t LiveDisplayObjects() {
  return alive;
}

}  // namespace platform

HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out, void* outer) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (guid != nullptr || outer != nullptr) return DDERR_INVALIDPARAMS;
  // A second object is refused until the first has had its last Release.
  if (live != nullptr) return DDERR_GENERIC;  // one display, one owner
  live = new DirectDraw();
  *out = live;
  return DD_OK;
}

// ---------------------------------------------------------------------------------------------
// DirectDraw

DirectDraw::DirectDraw() {
  ++alive;
}
DirectDraw::~DirectDraw() {
  --alive;
}

ULONG DirectDraw::AddRef() {
  return dead_ ? 0 : ++refs_;
}

// Returns the references left. The last one empties the object and frees it.
ULONG DirectDraw::Release() {
  if (--refs_ > 0) return refs_;
  Destroy();
  delete this;
  return 0;
}

// Each Orphan takes its object off the list through Forget, which is what lets the loops end. The
// back buffer stands after the primary in surfaces_, so without the primary first it would be
// emptied once by the loop and again by the primary, when its owner_ is already null. Surfaces go
// before palettes so that a palette held only by a surface is freed with it and never becomes an
// orphan.
void DirectDraw::Destroy() {
  // Everything made from the object goes with it; the primary first, as it takes its back buffer.
  if (primary_ != nullptr) primary_->Orphan();
  while (!surfaces_.empty()) surfaces_.back()->Orphan();
  while (!palettes_.empty()) palettes_.back()->Orphan();
  if (modeSet_) platform::Dev().SetDisplayActive(false);
  modeSet_ = false;
  exclusive_ = false;
  dead_ = true;
  if (live == this) live = nullptr;
}

// Called as a surface is emptied. Clearing primary_ stops Present from reading freed pixels and
// lets CreateSurface make a new primary.
void DirectDraw::Forget(Surface* s) {
  surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), s), surfaces_.end());
  if (primary_ == s) primary_ = nullptr;
}

void DirectDraw::Forget(Palette* p) {
  palettes_.erase(std::remove(palettes_.begin(), palettes_.end(), p), palettes_.end());
}

// Back buffers are marked as well, since every surface lists itself here when constructed.
void DirectDraw::LoseAll() {
  for (Surface* s : surfaces_) s->MarkLost();
}

// Sends the visible page to the device, or does nothing before a mode is set or without a primary.
// Flip and SetEntries ask to wait for the refresh; drawing on the primary and changing its palette
// do not.
void DirectDraw::Present(bool waitRefresh) {
  if (primary_ == nullptr || !modeSet_) return;
  const PALETTEENTRY* pal = kBlack;
  if (primary_->palette_ != nullptr) pal = primary_->palette_->Entries();
  platform::Dev().Present(primary_->Pixels(), primary_->Pitch(), pal, waitRefresh);
}

// Exclusive is tested first, so it wins when both levels are given, and it needs the full-screen
// flag and an existing window. The window is only checked, not kept.
HRESULT DirectDraw::SetCooperativeLevel(HWND hwnd, DWORD flags) {
  if (dead_) return DDERR_INVALIDOBJECT;
  if ((flags & DDSCL_EXCLUSIVE) != 0) {
    if ((flags & DDSCL_FULLSCREEN) == 0 || !IsWindow(hwnd)) return DDERR_INVALIDPARAMS;
    exclusive_ = true;
    return DD_OK;
  }
  if ((flags & DDSCL_NORMAL) != 0) {
    exclusive_ = false;
    return DD_OK;
  }
  return DDERR_INVALIDPARAMS;
}

// Needs the exclusive level. Setting modeSet_ is what allows a primary to be created and Present
// to reach the device.
HRESULT DirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) {
  if (dead_) return DDERR_INVALIDOBJECT;
  if (!exclusive_) return DDERR_NOEXCLUSIVEMODE;
  if (width != kScreenW || height != kScreenH || bitsPerPixel != 8) return DDERR_INVALIDMODE;
  modeSet_ = true;
  platform::Dev().SetDisplayActive(true);
  return DD_OK;
}

HRESULT DirectDraw::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, void* outer) {
  if (out != nullptr) *out = nullptr;
  if (dead_) return DDERR_INVALIDOBJECT;
  if (desc == nullptr || out == nullptr || outer != nullptr) return DDERR_INVALIDPARAMS;
  // Caps count only when the caller marks them as filled in; otherwise the request is for an
  // off-screen surface.
  DWORD caps = (desc->dwFlags & DDSD_CAPS) != 0 ? desc->ddsCaps.dwCaps : 0;
  if ((caps & DDSCAPS_PRIMARYSURFACE) != 0) {
    if (!modeSet_) return DDERR_NOEXCLUSIVEMODE;
    if (primary_ != nullptr) return DDERR_GENERIC;
    DWORD backs = (desc->dwFlags & DDSD_BACKBUFFERCOUNT) != 0 ? desc->dwBackBufferCount : 0;
    bool flipping = (caps & DDSCAPS_FLIP) != 0;
    // The flip flag and the back buffer count must agree: flip with a count of 0 is refused, and
    // so is a count of 1 without flip.
    if (flipping != (backs > 0)) return DDERR_INVALIDCAPS;
    if (backs > 1) return DDERR_INVALIDPARAMS;  // one back buffer is all the game needs
    auto* p =
        new Surface(this, kScreenW, kScreenH, caps | DDSCAPS_FRONTBUFFER | DDSCAPS_VIDEOMEMORY);
    if (backs == 1) {
      auto* b =
          new Surface(this, kScreenW, kScreenH,
                      DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY);
      // The back buffer's first reference belongs to the primary, which gives it up in
      // Surface::Destroy. The game gets its own through GetAttachedSurface.
      p->back_ = b;
      b->front_ = p;
    }
    primary_ = p;
    *out = p;
    return DD_OK;
  }
  if ((desc->dwFlags & DDSD_WIDTH) == 0 || (desc->dwFlags & DDSD_HEIGHT) == 0) {
    return DDERR_INVALIDPARAMS;
  }
  // The sides are unsigned, so a negative size arrives as a huge number and fails here, before the
  // casts to int.
  if (desc->dwWidth < 1 || desc->dwWidth > kMaxSide || desc->dwHeight < 1 ||
      desc->dwHeight > kMaxSide) {
    return DDERR_INVALIDPARAMS;
  }
  // The choice only changes the caps stored and reported; the pixels are in the same kind of
  // buffer either way.
  if ((caps & DDSCAPS_SYSTEMMEMORY) == 0) caps |= DDSCAPS_VIDEOMEMORY;
  auto* s = new Surface(this, static_cast<int>(desc->dwWidth), static_cast<int>(desc->dwHeight),
                        caps | DDSCAPS_OFFSCREENPLAIN);
  if ((desc->dwFlags & DDSD_CKSRCBLT) != 0) s->SetColorKey(DDCKEY_SRCBLT, &desc->ddckCKSrcBlt);
  *out = s;
  return DD_OK;
}

HRESULT DirectDraw::CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out,
                                  void* outer) {
  if (out != nullptr) *out = nullptr;
  if (dead_) return DDERR_INVALIDOBJECT;
  if (out == nullptr || entries == nullptr || outer != nullptr) return DDERR_INVALIDPARAMS;
  if ((flags & DDPCAPS_8BIT) == 0) return DDERR_INVALIDPARAMS;  // 256 colours only
  auto* p = new Palette(this);
  // Copies the full table, so the caller's array must hold all 256 entries.
  std::memcpy(p->entries_, entries, sizeof(p->entries_));
  *out = p;
  return DD_OK;
}

// ---------------------------------------------------------------------------------------------
// Palette

Palette::Palette(DirectDraw* owner) : owner_(owner) {
  // Listed with the owner so that its Destroy can find and orphan the palette.
  owner_->palettes_.push_back(this);
  ++alive;
}
Palette::~Palette() {
  --alive;
}

// A dead palette takes no new references and answers 0.
ULONG Palette::AddRef() {
  return dead_ ? 0 : ++refs_;
}

ULONG Palette::Release() {
  if (--refs_ > 0) return refs_;
  // An orphan has already left its owner and is only taken off the orphan list. A live palette
  // must go through Destroy, or its owner would keep a pointer to freed memory.
  if (dead_) {
    Unlist(&Orphaned().palettes, this);
  } else {
    Destroy();
  }
  delete this;
  return 0;
}

void Palette::Destroy() {
  // Every surface holding it holds a reference, so none does by now.
  owner_->Forget(this);
  owner_ = nullptr;
  dead_ = true;
}

// Empties the palette but keeps it allocated for whoever still holds a reference; the last Release
// takes it off this list again.
void Palette::Orphan() {
  Destroy();
  Orphaned().palettes.push_back(this);
}

HRESULT Palette::GetEntries(DWORD /*flags*/, DWORD first, DWORD count, PALETTEENTRY* entries) {
  if (dead_) return DDERR_INVALIDOBJECT;
  // Testing first before subtracting keeps 256 - first from wrapping, and no sum is formed that
  // could overflow. From entry 250, a count of 6 passes and 7 is refused.
  if (entries == nullptr || first >= 256 || count > 256 - first) return DDERR_INVALIDPARAMS;
  std::memcpy(entries, entries_ + first, count * sizeof(PALETTEENTRY));
  return DD_OK;
}

HRESULT Palette::SetEntries(DWORD /*flags*/, DWORD first, DWORD count, PALETTEENTRY* entries) {
  if (dead_) return DDERR_INVALIDOBJECT;
  if (entries == nullptr || first >= 256 || count > 256 - first) return DDERR_INVALIDPARAMS;
  // memmove, as the caller's entries may overlap the palette's own.
  std::memmove(entries_ + first, entries, count * sizeof(PALETTEENTRY));
  Surface* primary = owner_->primary_;
  // The display palette changes at the next refresh, as the hardware did.
  if (primary != nullptr && primary->palette_ == this) owner_->Present(true);
  return DD_OK;
}

// ---------------------------------------------------------------------------------------------
// Surface

Surface::Surface(DirectDraw* owner, int width, int height, DWORD caps)
    : owner_(owner), width_(width), height_(height), pitch_((width + 15) & ~15), caps_(caps) {
  // Slack after the last row: a 32-bit read at any pixel stays inside the buffer.
  pixels_.assign(static_cast<size_t>(pitch_) * height_ + 16, 0);
  // Listed with the owner, which marks it lost in LoseAll and orphans it in Destroy.
  owner_->surfaces_.push_back(this);
  ++alive;
}
Surface::~Surface() {
  --alive;
}

ULONG Surface::AddRef() {
  return dead_ ? 0 : ++refs_;
}

ULONG Surface::Release() {
  if (--refs_ > 0) return refs_;
  if (dead_) {
    Unlist(&Orphaned().surfaces, this);
  } else {
    Destroy();
  }
  delete this;
  return 0;
}

// Must run once per surface: Destroy uses owner_ and then sets it to null.
void Surface::Orphan() {
  Destroy();
  Orphaned().surfaces.push_back(this);
}

// Gives up all the surface holds while the object itself stays allocated. Release deletes it right
// after; Orphan keeps it for its remaining holders.
void Surface::Destroy() {
  dead_ = true;
  if (back_ != nullptr) {
    // The back buffer goes with the primary, which held one reference to it.
    Surface* back = back_;
    back_ = nullptr;
    // The game may still hold the back buffer after the primary is gone, so it must not keep a
    // pointer to it.
    back->front_ = nullptr;
    // Orphan first, then Release: the primary's reference may be the last one, and Release would
    // then delete the surface before it could be emptied.
    back->Orphan();
    back->Release();
  }
  if (dc_ != nullptr) platform::DestroySurfaceDC(dc_);
  dc_ = nullptr;
  if (palette_ != nullptr) palette_->Release();
  palette_ = nullptr;
  // The device hears of the buffer while its address is still valid. No device may be installed by
  // now, hence the test.
  if (Device* dev = platform::InstalledDevice()) dev->PageFreed(pixels_.data());
  // Swapping with an empty vector gives the memory back; clear would keep it allocated.
  std::vector<uint8_t>().swap(pixels_);
  owner_->Forget(this);
  owner_ = nullptr;
}

// A dead surface is reported as invalid even if it was also lost.
HRESULT Surface::Usable() const {
  if (dead_) return DDERR_INVALIDOBJECT;
  if (lost_) return DDERR_SURFACELOST;
  return DD_OK;
}

// Called after each change to the pixels. Only the current primary is shown; drawing on a back
// buffer stays unseen until Flip.
void Surface::Touched() {
  if (IsPrimary() && owner_->primary_ == this) owner_->Present(false);
}

HRESULT Surface::BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, RECT* srcRect, DWORD flags) {
  Surface* src = platform::Impl(source);
  if (dead_) return DDERR_INVALIDOBJECT;
  if (src == nullptr || src->dead_) return DDERR_INVALIDPARAMS;
  if (lost_ || src->lost_) return DDERR_SURFACELOST;
  if ((flags & DDBLTFAST_DESTCOLORKEY) != 0) return DDERR_UNSUPPORTED;
  if (Busy((flags & DDBLTFAST_WAIT) != 0)) return DDERR_WASSTILLDRAWING;
  if (locks_ > 0 || src->locks_ > 0) return DDERR_SURFACEBUSY;
  RECT r = srcRect != nullptr ? *srcRect : Whole(src);
  if (!Inside(r, src->width_, src->height_)) return DDERR_INVALIDRECT;
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  // When the source is wider than the target, width_ - w is negative and turns into a huge
  // unsigned number: 640 - 700 becomes 4294967236, which lets any ordinary x through. The last two
  // tests catch that case.
  if (x > static_cast<DWORD>(width_ - w) || y > static_cast<DWORD>(height_ - h) || w > width_ ||
      h > height_) {
    return DDERR_INVALIDRECT;
  }
  const RECT d{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x) + w,
               static_cast<LONG>(y) + h};
  const uint8_t* sp = src->Pixels() + static_cast<ptrdiff_t>(r.top) * src->pitch_ + r.left;
  int spitch = src->pitch_;
  std::vector<uint8_t> temp;
  // Copying within one surface onto itself could overwrite source rows before they are read, so
  // the source is first set aside in a packed copy whose pitch is its width.
  if (src == this && Overlap(r, d)) {
    temp.resize(static_cast<size_t>(w) * h);
    platform::CopyRows(temp.data(), w, sp, spitch, w, h);
    sp = temp.data();
    spitch = w;
  }
  uint8_t* dp = Pixels() + static_cast<ptrdiff_t>(d.top) * pitch_ + d.left;
  // Asking for a colour key on a source that has none gives a plain copy. So does a key whose low
  // end is above 255, which no 8-bit pixel can match.
  const bool keyed = (flags & DDBLTFAST_SRCCOLORKEY) != 0 && src->hasKey_ &&
                     src->key_.dwColorSpaceLowValue <= 0xFF;
  if (keyed) {
    uint8_t lo = static_cast<uint8_t>(src->key_.dwColorSpaceLowValue);
    // Limited before the cast: a range of 250 to 300 becomes 250 to 255, where a bare cast would
    // turn 300 into 44 and leave the range empty.
    uint8_t hi = static_cast<uint8_t>(std::min<DWORD>(src->key_.dwColorSpaceHighValue, 0xFF));
    platform::CopyRowsKeyRange(dp, pitch_, sp, spitch, w, h, lo, hi);
  } else {
    platform::CopyRows(dp, pitch_, sp, spitch, w, h);
  }
  Touched();
  return DD_OK;
}

HRESULT Surface::Blt(RECT* dstRect, IDirectDrawSurface* source, RECT* srcRect, DWORD flags,
                     DDBLTFX* fx) {
  Surface* src = platform::Impl(source);
  if (dead_) return DDERR_INVALIDOBJECT;
  const bool wait = (flags & DDBLT_WAIT) != 0;
  RECT d = dstRect != nullptr ? *dstRect : Whole(this);
  // A fill is handled first and ignores the source. The low byte of dwFillColor is the palette
  // index written.
  if ((flags & DDBLT_COLORFILL) != 0) {
    if (fx == nullptr) return DDERR_INVALIDPARAMS;
    if (lost_) return DDERR_SURFACELOST;
    if (Busy(wait)) return DDERR_WASSTILLDRAWING;
    if (locks_ > 0) return DDERR_SURFACEBUSY;
    if (!Inside(d, width_, height_)) return DDERR_INVALIDRECT;
    platform::FillRows(Pixels() + static_cast<ptrdiff_t>(d.top) * pitch_ + d.left, pitch_,
                       d.right - d.left, d.bottom - d.top, static_cast<uint8_t>(fx->dwFillColor));
    Touched();
    return DD_OK;
  }
  if (src == nullptr || src->dead_) return DDERR_INVALIDPARAMS;
  if (lost_ || src->lost_) return DDERR_SURFACELOST;
  if (Busy(wait)) return DDERR_WASSTILLDRAWING;
  if (locks_ > 0 || src->locks_ > 0) return DDERR_SURFACEBUSY;
  RECT r = srcRect != nullptr ? *srcRect : Whole(src);
  if (!Inside(r, src->width_, src->height_) || !Inside(d, width_, height_)) {
    return DDERR_INVALIDRECT;
  }
  bool keyed = false;
  DDCOLORKEY key = {};
  // The key in fx takes precedence over the source's own. With DDBLT_KEYSRC and no key on the
  // source, every pixel is copied.
  if ((flags & DDBLT_KEYSRCOVERRIDE) != 0) {
    if (fx == nullptr) return DDERR_INVALIDPARAMS;
    keyed = true;
    key = fx->ddckSrcColorkey;
  } else if ((flags & DDBLT_KEYSRC) != 0 && src->hasKey_) {
    keyed = true;
    key = src->key_;
  }
  // Decided before the casts below, which would turn a low end of 256 into index 0.
  if (keyed && key.dwColorSpaceLowValue > 0xFF) keyed = false;  // no pixel can match
  uint8_t lo = static_cast<uint8_t>(key.dwColorSpaceLowValue);
  uint8_t hi = static_cast<uint8_t>(std::min<DWORD>(key.dwColorSpaceHighValue, 0xFF));
  const int sw = r.right - r.left, sh = r.bottom - r.top;
  const int dw = d.right - d.left, dh = d.bottom - d.top;
  const uint8_t* sp = src->Pixels() + static_cast<ptrdiff_t>(r.top) * src->pitch_ + r.left;
  int spitch = src->pitch_;
  std::vector<uint8_t> temp;
  if (src == this && Overlap(r, d)) {
    temp.resize(static_cast<size_t>(sw) * sh);
    platform::CopyRows(temp.data(), sw, sp, spitch, sw, sh);
    sp = temp.data();
    spitch = sw;
  }
  uint8_t* dp = Pixels() + static_cast<ptrdiff_t>(d.top) * pitch_ + d.left;
  // Equal sizes are copied row by row; StretchRows gets the rest, with the same key range.
  if (sw == dw && sh == dh) {
    if (keyed) {
      platform::CopyRowsKeyRange(dp, pitch_, sp, spitch, sw, sh, lo, hi);
    } else {
      platform::CopyRows(dp, pitch_, sp, spitch, sw, sh);
    }
  } else {
    platform::StretchRows(dp, pitch_, dw, dh, sp, spitch, sw, sh, keyed, lo, hi);
  }
  Touched();
  return DD_OK;
}

HRESULT Surface::Flip(IDirectDrawSurface* target, DWORD flags) {
  if (dead_) return DDERR_INVALIDOBJECT;
  if (!IsPrimary() || back_ == nullptr) return DDERR_NOTFLIPPABLE;
  if (target != nullptr && target != back_) return DDERR_INVALIDPARAMS;
  if (lost_ || back_->lost_) return DDERR_SURFACELOST;
  if (Busy((flags & DDFLIP_WAIT) != 0)) return DDERR_WASSTILLDRAWING;
  // A lock or a DC was given out for the pixels of one page, so the pages cannot change places
  // while either is open on the primary or the back buffer.
  if (locks_ > 0 || back_->locks_ > 0 || dc_ != nullptr || back_->dc_ != nullptr) {
    return DDERR_SURFACEBUSY;
  }
  // The primary always denotes the visible page: the pages change places.
  pixels_.swap(back_->pixels_);
  // Comes after the swap, so the device gets the page just drawn. The back buffer now holds the
  // picture that was on screen before, not a blank page.
  owner_->Present(true);
  return DD_OK;
}

HRESULT Surface::GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) {
  if (out != nullptr) *out = nullptr;
  if (dead_) return DDERR_INVALIDOBJECT;
  if (caps == nullptr || out == nullptr) return DDERR_INVALIDPARAMS;
  if ((caps->dwCaps & DDSCAPS_BACKBUFFER) == 0 || back_ == nullptr) return DDERR_NOTFOUND;
  // The caller owns this reference and must Release it; the primary keeps its own.
  back_->AddRef();
  *out = back_;
  return DD_OK;
}

HRESULT Surface::Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE /*event*/) {
  if (HRESULT hr = Usable(); hr != DD_OK) return hr;
  if (desc == nullptr) return DDERR_INVALIDPARAMS;
  if (Busy((flags & DDLOCK_WAIT) != 0)) return DDERR_WASSTILLDRAWING;
  if (dc_ != nullptr) return DDERR_SURFACEBUSY;
  RECT r = rect != nullptr ? *rect : Whole(this);
  if (!Inside(r, width_, height_)) return DDERR_INVALIDRECT;
  FillDesc(this, caps_, desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  // Points at the rectangle's corner, not at the start of the surface: with a pitch of 640, left
  // 10 and top 2 give offset 1290.
  desc->lpSurface = Pixels() + static_cast<ptrdiff_t>(r.top) * pitch_ + r.left;
  // Locks are counted, so several may be open at once, and each needs its own Unlock. Blits, Flip
  // and GetDC are refused until the count is back to 0.
  ++locks_;
  return DD_OK;
}

// The address is ignored. A lost surface can still be unlocked, so a lock taken before the loss
// can be closed. On the primary each Unlock shows the page.
HRESULT Surface::Unlock(void* /*address*/) {
  if (dead_) return DDERR_INVALIDOBJECT;
  if (locks_ == 0) return DDERR_NOTLOCKED;
  --locks_;
  Touched();
  return DD_OK;
}

// Works on a lost surface too, and gives no pixel pointer.
HRESULT Surface::GetSurfaceDesc(DDSURFACEDESC* desc) {
  if (dead_) return DDERR_INVALIDOBJECT;
  if (desc == nullptr) return DDERR_INVALIDPARAMS;
  FillDesc(this, caps_, desc);
  return DD_OK;
}

// One DC at a time, and not while the surface is locked; Lock in turn refuses while a DC is out.
HRESULT Surface::GetDC(HDC* out) {
  if (out != nullptr) *out = nullptr;
  if (HRESULT hr = Usable(); hr != DD_OK) return hr;
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  if (dc_ != nullptr) return DDERR_DCALREADYCREATED;
  if (locks_ > 0) return DDERR_SURFACEBUSY;
  dc_ = platform::CreateSurfaceDC(this);
  if (dc_ == nullptr) return DDERR_CANTCREATEDC;
  *out = dc_;
  return DD_OK;
}

HRESULT Surface::ReleaseDC(HDC dc) {
  if (dead_) return DDERR_INVALIDOBJECT;
  // Takes back only the DC that GetDC handed out, so a second release of it fails.
  if (dc == nullptr || dc != dc_) return DDERR_INVALIDPARAMS;
  platform::DestroySurfaceDC(dc_);
  dc_ = nullptr;
  Touched();
  return DD_OK;
}

HRESULT Surface::SetColorKey(DWORD flags, DDCOLORKEY* key) {
  if (dead_) return DDERR_INVALIDOBJECT;
  if ((flags & DDCKEY_SRCBLT) == 0) return DDERR_UNSUPPORTED;
  // A null key removes the one set before.
  if (key == nullptr) {
    hasKey_ = false;
    return DD_OK;
  }
  // The key is a range with both ends included; equal ends name a single index.
  if (key->dwColorSpaceHighValue < key->dwColorSpaceLowValue) return DDERR_INVALIDPARAMS;
  hasKey_ = true;
  key_ = *key;
  return DD_OK;
}

HRESULT Surface::GetColorKey(DWORD flags, DDCOLORKEY* key) {
  if (dead_) return DDERR_INVALIDOBJECT;
  if ((flags & DDCKEY_SRCBLT) == 0 || key == nullptr) return DDERR_INVALIDPARAMS;
  if (!hasKey_) return DDERR_NOCOLORKEY;
  *key = key_;
  return DD_OK;
}

HRESULT Surface::SetPalette(IDirectDrawPalette* given) {
  Palette* palette = platform::Impl(given);
  if (dead_) return DDERR_INVALIDOBJECT;
  // A dead palette would not count the reference taken below.
  if (palette != nullptr && palette->dead_) return DDERR_INVALIDPARAMS;
  // Setting the same palette again changes no count and shows nothing.
  if (palette == palette_) return DD_OK;
  // The surface's own reference keeps the palette alive after the game lets go of it. A null
  // palette detaches the old one, and a primary then shows black.
  if (palette != nullptr) palette->AddRef();
  if (palette_ != nullptr) palette_->Release();
  palette_ = palette;
  // The primary's palette is the display's: on screen at once.
  if (IsPrimary() && owner_->primary_ == this) owner_->Present(false);
  return DD_OK;
}

HRESULT Surface::Restore() {
  if (dead_) return DDERR_INVALIDOBJECT;
  // Restoring the primary brings its back buffer back in the same call.
  bool anyLost = lost_ || (back_ != nullptr && back_->lost_);
  if (!anyLost) return DD_OK;
  // On failure nothing has changed yet: the surfaces stay lost and the call can be made again.
  if (FaultSource* faults = platform::Dev().Faults(); faults && faults->TakeRestoreFailure()) {
    return DDERR_WRONGMODE;
  }
  // The memory comes back, its content does not.
  lost_ = false;
  std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
  if (back_ != nullptr && back_->lost_) {
    back_->lost_ = false;
    std::fill(back_->pixels_.begin(), back_->pixels_.end(), uint8_t{0});
  }
  Touched();
  return DD_OK;
}

HRESULT Surface::IsLost() {
  if (dead_) return DDERR_INVALIDOBJECT;
  return lost_ ? DDERR_SURFACELOST : DD_OK;
}
