// A picture file and a bitmap resource through the game's loader: LoadImageA, a surface of the
// picture's size, the copy by colour, a reload; and LoadImageA's own resizing.
#include "fuzz_support.h"
#include "video/bitmap_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IDirectDraw* dd = fuzz::Display();
  const std::string& path = fuzz::WriteScratch("picture.bmp", data, size);
  if (IDirectDrawSurface* s = LoadBitmapSurface(dd, path.c_str(), 0, 0)) {
    ReloadBitmapSurface(s, path.c_str());
    SetSurfaceColorKey(s, RGB(0, 0, 0));
    s->Release();
  }
  if (size > 14) {
    RegisterResource("FUZZ", RT_BITMAP, data + 14, size - 14);
    if (IDirectDrawSurface* s = LoadBitmapSurface(dd, "FUZZ", 0, 0)) s->Release();
    // Sizes from the last bytes: smaller, larger, one side kept.
    int cx = data[size - 1] % 80, cy = data[size - 2] % 80;
    if (HANDLE h = LoadImageA(GetModuleHandleA(nullptr), "FUZZ", IMAGE_BITMAP, cx, cy, 0)) {
      BITMAP info = {};
      if (GetObjectA(h, sizeof info, &info) != sizeof info) fuzz::Broken("no size");
      if ((cx != 0 && info.bmWidth != cx) || (cy != 0 && info.bmHeight != cy)) {
        fuzz::Broken("not the size asked for");
      }
      DeleteObject(h);
    }
    ClearResources();
  }
  return 0;
}
