// The display's objects behind the interfaces the game holds: for the units of the layer and for
// its tests, never for the game.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display.h"

namespace platform {

class DirectDraw;
class Surface;

class Palette final : public IDirectDrawPalette {
 public:
  HRESULT GetEntries(DWORD flags, DWORD first, DWORD count, PALETTEENTRY* entries) override;
  HRESULT SetEntries(DWORD flags, DWORD first, DWORD count, PALETTEENTRY* entries) override;
  ULONG AddRef() override;
  ULONG Release() override;

  explicit Palette(DirectDraw* owner);
  ~Palette() override;
  Palette(const Palette&) = delete;
  Palette& operator=(const Palette&) = delete;
  const PALETTEENTRY* Entries() const { return entries_; }

 private:
  friend class DirectDraw;
  friend class Surface;
  void Destroy();
  void Orphan();  // the owner goes: dead now, freed at the last Release
  DirectDraw* owner_;
  ULONG refs_ = 1;
  bool dead_ = false;
  PALETTEENTRY entries_[256] = {};
};

class Surface final : public IDirectDrawSurface {
 public:
  HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* src, RECT* srcRect, DWORD flags) override;
  HRESULT Blt(RECT* dstRect, IDirectDrawSurface* src, RECT* srcRect, DWORD flags,
              DDBLTFX* fx) override;
  HRESULT Flip(IDirectDrawSurface* target, DWORD flags) override;
  HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) override;
  HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event) override;
  HRESULT Unlock(void* address) override;
  HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) override;
  HRESULT GetDC(HDC* out) override;
  HRESULT ReleaseDC(HDC dc) override;
  HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override;
  HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) override;
  HRESULT SetPalette(IDirectDrawPalette* palette) override;
  HRESULT Restore() override;
  HRESULT IsLost() override;
  ULONG AddRef() override;
  ULONG Release() override;

  Surface(DirectDraw* owner, int width, int height, DWORD caps);
  ~Surface() override;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Pitch() const { return pitch_; }
  uint8_t* Pixels() { return pixels_.data(); }
  const uint8_t* Pixels() const { return pixels_.data(); }
  bool IsPrimary() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) != 0; }
  bool Lost() const { return lost_; }
  void MarkLost() { lost_ = true; }
  void Touched();  // a write: the primary is presented at once
  bool Dead() const { return dead_; }
  bool HasKey() const { return hasKey_; }
  DDCOLORKEY Key() const { return key_; }
  const Palette* AttachedPalette() const { return palette_; }

 private:
  friend class DirectDraw;
  friend class Palette;
  void Destroy();
  void Orphan();  // the owner goes: dead now, freed at the last Release
  HRESULT Usable() const;
  DirectDraw* owner_;
  ULONG refs_ = 1;
  bool dead_ = false;
  int width_;
  int height_;
  int pitch_;
  DWORD caps_;
  std::vector<uint8_t> pixels_;
  bool hasKey_ = false;
  DDCOLORKEY key_ = {};
  Palette* palette_ = nullptr;
  Surface* back_ = nullptr;   // primary: the attached back buffer
  Surface* front_ = nullptr;  // back buffer: the primary it belongs to
  bool lost_ = false;
  int locks_ = 0;
  HDC dc_ = nullptr;
};

class DirectDraw final : public IDirectDraw {
 public:
  HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override;
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) override;
  HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, void* outer) override;
  HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out,
                        void* outer) override;
  ULONG AddRef() override;
  ULONG Release() override;

  DirectDraw();
  ~DirectDraw() override;
  DirectDraw(const DirectDraw&) = delete;
  DirectDraw& operator=(const DirectDraw&) = delete;
  Surface* Primary() const { return primary_; }
  // Shows the visible page now, or at the next refresh.
  void Present(bool waitRefresh);
  void Forget(Surface* s);
  void Forget(Palette* p);
  void LoseAll();

 private:
  friend class Surface;
  friend class Palette;
  void Destroy();
  ULONG refs_ = 1;
  bool dead_ = false;
  bool exclusive_ = false;
  bool modeSet_ = false;
  Surface* primary_ = nullptr;
  std::vector<Surface*> surfaces_;
  std::vector<Palette*> palettes_;
};

// Every surface and palette in the program is one of ours.
inline Surface* Impl(IDirectDrawSurface* s) {
  return static_cast<Surface*>(s);
}
inline Palette* Impl(IDirectDrawPalette* p) {
  return static_cast<Palette*>(p);
}

}  // namespace platform
