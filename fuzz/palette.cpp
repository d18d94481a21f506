// The palette from a picture file and from a bitmap resource.
#include "fuzz_support.h"
#include "video/bitmap_load.h"

// Both loads must yield a palette whatever the bytes are, even for an empty or malformed input; a
// null result counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IDirectDraw* dd = fuzz::Display();
  const std::string& path = fuzz::WriteScratch("palette.bmp", data, size);
  PALETTEENTRY entries[256];
  if (IDirectDrawPalette* p = LoadPaletteObject(dd, path.c_str())) {
    p->GetEntries(0, 0, 256, entries);
    p->Release();
  } else {
    fuzz::Broken("no palette from a file");
  }
  // The same bytes go in again under the name FUZZ, which the second load asks for instead of a
  // path.
  RegisterResource("FUZZ", RT_BITMAP, data, size);
  if (IDirectDrawPalette* p = LoadPaletteObject(dd, "FUZZ")) {
    p->GetEntries(0, 0, 256, entries);
    for (const PALETTEENTRY& e : entries) {
      if (e.peFlags != 0) fuzz::Broken("a resource colour with flags");
    }
    p->Release();
  } else {
    fuzz::Broken("no palette from a resource");
  }
  ClearResources();
  return 0;
}
