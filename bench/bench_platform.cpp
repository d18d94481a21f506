// The display's hot paths against SDL's blitter and plain memcpy, on identical 8-bit data:
// colour-keyed BltFast (sprites of opaque and transparent runs, about 40 % transparent, many
// sprites and positions so that no branch predictor learns one mask), the opaque full-view
// copy, and the expansion of a page through its palette.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/blit.h"
#include "platform/device/headless.h"
#include "platform/display_objects.h"
#include "platform/platform.h"

namespace {

// Draw i takes sprite i % 32 and position i % 256, so the sequence repeats after 256 draws and a
// sprite meets 8 different positions in it. Draw 300, for example, puts sprite 12 at position 44.
constexpr int kSprites = 32;
constexpr int kPositions = 256;

// One picture in the forms the variants need: the three surfaces are filled from `pixels`, so all
// of them draw identical data. Index 0 is the transparent one throughout.
struct Sprite {
  std::vector<uint8_t> pixels;  // w x h, tightly packed
  IDirectDrawSurface* ours = nullptr;
  SDL_Surface* plain = nullptr;
  SDL_Surface* rle = nullptr;
};

// The sprites and target positions of one block size. A position keeps the whole w x h block
// inside 640 x 480, which the unchecked copies in KernelKeyed and RowMemcpy depend on.
struct SizeSet {
  int w, h;
  std::vector<Sprite> sprites;
  std::vector<std::pair<int, int>> positions;
};

// The state shared by the checks and the benchmarks. Setup fills it before anything is timed, and
// it stays in place until the process ends.
struct World {
  HeadlessDevice dev;
  HWND hwnd = nullptr;
  IDirectDraw* dd = nullptr;
  IDirectDrawSurface* target = nullptr;  // 640 x 480, ours
  SDL_Surface* sdlTarget = nullptr;      // 640 x 480 INDEX8
  std::vector<uint8_t> rawTarget;        // 640 x 480 for memcpy
  SDL_Palette* palette = nullptr;
  // Held by pointer so that a SizeSet keeps its address while this vector grows.
  std::vector<std::unique_ptr<SizeSet>> sizes;
  std::vector<uint8_t> page;  // a 640 x 480 picture for the expansion
  // The colours of `palette` as 0xAARRGGBB with alpha 0xFF, so that our expansion and SDL's can be
  // compared value for value.
  uint32_t lut[256];
  SDL_Surface* sdlPage = nullptr;
  SDL_Surface* sdlArgb = nullptr;
};

World* world = nullptr;

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DefWindowProcA(h, m, w, l);
}

// Needs world->dd, so Setup creates the DirectDraw object before the first call.
IDirectDrawSurface* Offscreen(int w, int h) {
  DDSURFACEDESC d = {};
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  d.dwWidth = static_cast<DWORD>(w);
  d.dwHeight = static_cast<DWORD>(h);
  IDirectDrawSurface* s = nullptr;
  world->dd->CreateSurface(&d, &s, nullptr);
  return s;
}

// Copies row by row because SDL may pad its rows beyond w, while `pitch` is the step of the
// source. Sprites, page and sdlTarget share world->palette, so an 8-bit to 8-bit blit keeps the
// indices instead of mapping them to near colours. The palette must therefore exist before the
// first call.
SDL_Surface* SdlCopy(const uint8_t* px, int w, int h, int pitch) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
  SDL_SetSurfacePalette(s, world->palette);
  for (int y = 0; y < h; ++y) {
    std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, px + y * pitch, w);
  }
  return s;
}

// Builds the sprites and positions of one size and adds them to the world. All random numbers come
// from the caller's generator in turn, so a change in the order of sizes or in the number of draws
// changes the data of everything made afterwards.
void MakeSize(int w, int h, std::mt19937& rng) {
  auto set = std::make_unique<SizeSet>();
  set->w = w;
  set->h = h;
  for (int k = 0; k < kSprites; ++k) {
    Sprite s;
    s.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      int x = 0;
      // A coin toss starts each row, so the runs of neighbouring rows do not line up.
      bool opaque = rng() % 2 == 0;
      while (x < w) {
        // Runs of 1 to 12 pixels: transparent ones a little shorter, about 40 % overall.
        int run = 1 + static_cast<int>(rng() % (opaque ? 12 : 8));
        // Opaque runs average 6.5 pixels and transparent ones 4.5, which gives 4.5 / 11, or about
        // 41 % transparent. The second condition cuts the last run off at the row's end.
        for (int i = 0; i < run && x < w; ++i, ++x) {
          // An opaque pixel is 1 to 255 and never 0, because 0 is the key: an opaque 0 would
          // vanish in the keyed draws.
          s.pixels[static_cast<size_t>(y) * w + x] =
              opaque ? static_cast<uint8_t>(1 + rng() % 255) : 0;
        }
        opaque = !opaque;
      }
    }
    s.ours = Offscreen(w, h);
    // The surface's pitch may be wider than w, so the tightly packed rows are placed one at a
    // time.
    for (int y = 0; y < h; ++y) {
      std::memcpy(platform::Impl(s.ours)->Pixels() + y * platform::Impl(s.ours)->Pitch(),
                  &s.pixels[static_cast<size_t>(y) * w], w);
    }
    // The key is a range from low to high; 0 to 0 makes index 0 alone transparent, matching the
    // key given to SDL below.
    DDCOLORKEY key = {0, 0};
    s.ours->SetColorKey(DDCKEY_SRCBLT, &key);
    s.plain = SdlCopy(s.pixels.data(), w, h, w);
    SDL_SetColorKey(s.plain, SDL_TRUE, 0);
    s.rle = SdlCopy(s.pixels.data(), w, h, w);
    SDL_SetColorKey(s.rle, SDL_TRUE, 0);
    // SDL does the run-length encoding at the first blit, not here. Verify draws all the sprites
    // before any timing starts, so the encoding does not count in the measured loops.
    SDL_SetSurfaceRLE(s.rle, 1);
    set->sprites.push_back(std::move(s));
  }
  for (int p = 0; p < kPositions; ++p) {
    // The + 1 lets a block touch the right and bottom edges. For 640 x 450 it leaves x = 0 as the
    // one choice and y from 0 to 30.
    set->positions.emplace_back(static_cast<int>(rng() % (640 - w + 1)),
                                static_cast<int>(rng() % (480 - h + 1)));
  }
  world->sizes.push_back(std::move(set));
}

// Returns null for a size that MakeSize has not built. The benchmarks use the result unchecked, so
// the sizes they ask for must be among those in Setup.
SizeSet* Size(int w, int h) {
  for (auto& s : world->sizes) {
    if (s->w == w && s->h == h) return s.get();
  }
  return nullptr;
}

void OursKeyed(SizeSet* s, int i) {
  Sprite& sp = s->sprites[i % kSprites];
  auto [x, y] = s->positions[i % kPositions];
  world->target->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), sp.ours, nullptr,
                         DDBLTFAST_SRCCOLORKEY);
}

// A keyed copy kernel alone, without BltFast's checks around it: what the call itself costs.
void KernelKeyed(SizeSet* s, int i, platform::KeyedFn copy) {
  Sprite& sp = s->sprites[i % kSprites];
  auto [x, y] = s->positions[i % kPositions];
  platform::Surface* t = platform::Impl(world->target);
  platform::Surface* from = platform::Impl(sp.ours);
  // The target address is y rows of the surface's pitch plus x bytes, at one byte a pixel. Nothing
  // is clipped here; the positions made in MakeSize keep the block inside the target.
  copy(t->Pixels() + static_cast<ptrdiff_t>(y) * t->Pitch() + x, t->Pitch(), from->Pixels(),
       from->Pitch(), s->w, s->h, 0, 0);
}

void SdlKeyed(SizeSet* s, int i, bool rle) {
  Sprite& sp = s->sprites[i % kSprites];
  auto [x, y] = s->positions[i % kPositions];
  // Built anew for each call because SDL_BlitSurface writes the clipped rectangle back into it.
  SDL_Rect dst = {x, y, s->w, s->h};
  SDL_BlitSurface(rle ? sp.rle : sp.plain, nullptr, world->sdlTarget, &dst);
}

// Copies the transparent zeros too, so its result matches the unkeyed BltFast and not the keyed
// draws.
void RowMemcpy(SizeSet* s, int i) {
  Sprite& sp = s->sprites[i % kSprites];
  auto [x, y] = s->positions[i % kPositions];
  for (int r = 0; r < s->h; ++r) {
    std::memcpy(&world->rawTarget[static_cast<size_t>(y + r) * 640 + x],
                &sp.pixels[static_cast<size_t>(r) * s->w], s->w);
  }
}

// Every variant must draw the same pixels: keyed ones against each other, the plain copy
// against its unkeyed self.
bool Verify() {
  for (auto& set : world->sizes) {
    // 64 draws take each of the 32 sprites twice, at two different positions.
    for (int i = 0; i < 64; ++i) {
      // Both targets start from the same non-zero background. A transparent 0 that is wrongly
      // written then shows up as a difference from 7.
      std::memset(platform::Impl(world->target)->Pixels(), 7,
                  platform::Impl(world->target)->Pitch() * 480);
      std::memset(world->sdlTarget->pixels, 7, world->sdlTarget->pitch * 480);
      OursKeyed(set.get(), i);
      SdlKeyed(set.get(), i, false);
      // Tightly packed copies of the full targets, free of the two pitches, so that whole vectors
      // can be compared. This also catches pixels written outside the sprite's block.
      std::vector<uint8_t> ours(640 * 480), sdl(640 * 480), rle(640 * 480);
      for (int y = 0; y < 480; ++y) {
        std::memcpy(
            &ours[y * 640],
            platform::Impl(world->target)->Pixels() + y * platform::Impl(world->target)->Pitch(),
            640);
        std::memcpy(&sdl[y * 640],
                    static_cast<uint8_t*>(world->sdlTarget->pixels) + y * world->sdlTarget->pitch,
                    640);
      }
      // The same SDL target serves the run-length coded draw, so the plain draw has to be wiped
      // first, or it would hide pixels that the second one misses.
      std::memset(world->sdlTarget->pixels, 7, world->sdlTarget->pitch * 480);
      SdlKeyed(set.get(), i, true);
      for (int y = 0; y < 480; ++y) {
        std::memcpy(&rle[y * 640],
                    static_cast<uint8_t*>(world->sdlTarget->pixels) + y * world->sdlTarget->pitch,
                    640);
      }
      if (ours != sdl || ours != rle) {
        std::fprintf(stderr, "keyed blits differ at %dx%d sprite %d\n", set->w, set->h, i);
        return false;
      }
      // The unkeyed copy equals the row memcpy.
      std::memset(platform::Impl(world->target)->Pixels(), 7,
                  platform::Impl(world->target)->Pitch() * 480);
      std::fill(world->rawTarget.begin(), world->rawTarget.end(), 7);
      Sprite& sp = set->sprites[i % kSprites];
      auto [x, y] = set->positions[i % kPositions];
      // The sprite's surface still has its colour key set; this flag makes the copy ignore it.
      world->target->BltFast(x, y, sp.ours, nullptr, DDBLTFAST_NOCOLORKEY);
      RowMemcpy(set.get(), i);
      for (int r = 0; r < 480; ++r) {
        if (std::memcmp(platform::Impl(world->target)->Pixels() +
                            r * platform::Impl(world->target)->Pitch(),
                        &world->rawTarget[r * 640], 640) != 0) {
          std::fprintf(stderr, "opaque copy differs at %dx%d\n", set->w, set->h);
          return false;
        }
      }
    }
  }
  // Expansion: every kernel against SDL's.
  SDL_BlitSurface(world->sdlPage, nullptr, world->sdlArgb, nullptr);
  for (const platform::ExpandKernel& k : platform::ExpandKernels()) {
    std::vector<uint32_t> ours(640 * 480);
    k.expand(ours.data(), 640, world->page.data(), 640, 640, 480, world->lut);
    for (int y = 0; y < 480; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(
          static_cast<uint8_t*>(world->sdlArgb->pixels) + y * world->sdlArgb->pitch);
      for (int x = 0; x < 640; ++x) {
        // The alpha SDL writes is forced to 0xFF before comparing, so its colours alone matter.
        // Our side is taken as it is and must carry the table's 0xFF.
        if ((row[x] | 0xFF000000u) != ours[y * 640 + x]) {
          std::fprintf(stderr, "palette expansion (%s) differs at %d,%d\n", k.name, x, y);
          return false;
        }
      }
    }
  }
  return true;
}

// Returns false if DirectDraw cannot be created or if Verify finds a difference. The order counts:
// the device is installed before the window and DirectDraw are made, the window exists before
// SetCooperativeLevel, and the DirectDraw object, palette and targets exist before MakeSize and
// Verify use them.
bool Setup() {
  world = new World();
  SetDevice(&world->dev);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = &Proc;
  wc.lpszClassName = "Bench";
  RegisterClassA(&wc);
  world->hwnd = CreateWindowExA(0, "Bench", "Bench", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                nullptr, nullptr);
  if (DirectDrawCreate(nullptr, &world->dd, nullptr) != DD_OK) return false;
  world->dd->SetCooperativeLevel(world->hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  world->dd->SetDisplayMode(640, 480, 8);
  world->target = Offscreen(640, 480);
  world->rawTarget.assign(640 * 480, 0);
  world->palette = SDL_AllocPalette(256);
  SDL_Color colors[256];
  // A fixed seed gives the same colours, sprites, positions and page in each run, so timings of
  // different runs compare the same work.
  std::mt19937 rng(1234);
  for (int i = 0; i < 256; ++i) {
    colors[i] = SDL_Color{static_cast<Uint8>(rng()), static_cast<Uint8>(rng()),
                          static_cast<Uint8>(rng()), 255};
    // Red 0x12, green 0x34 and blue 0x56 become 0xFF123456, the layout of an ARGB8888 pixel read
    // as a 32-bit value.
    world->lut[i] = 0xFF000000u | (colors[i].r << 16) | (colors[i].g << 8) | colors[i].b;
  }
  SDL_SetPaletteColors(world->palette, colors, 0, 256);
  world->sdlTarget = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 8, SDL_PIXELFORMAT_INDEX8);
  SDL_SetSurfacePalette(world->sdlTarget, world->palette);
  // These are the sizes that the function Sizes and the direct calls to Size ask for; the lists
  // must be changed together.
  for (auto [w, h] : {std::pair{48, 32}, {64, 64}, {200, 120}, {640, 450}}) MakeSize(w, h, rng);
  world->page.resize(640 * 480);
  for (auto& p : world->page) p = static_cast<uint8_t>(rng());
  world->sdlPage = SdlCopy(world->page.data(), 640, 480, 640);
  world->sdlArgb = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888);
  return Verify();
}

// Reports pixels as the items, so the rate shown is pixels per second; for keyed draws the
// transparent ones count too. The product is 64-bit from the start: 10,000 pages of 307,200 pixels
// already exceed a 32-bit int.
void Pixels(benchmark::State& state, int w, int h) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * w * h);
}

void BM_KeyedBltFast(benchmark::State& state) {
  SizeSet* s = Size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int i = 0;
  for (auto _ : state) OursKeyed(s, i++);
  benchmark::DoNotOptimize(platform::Impl(world->target)->Pixels()[0]);
  Pixels(state, s->w, s->h);
}

// `copy` is the kernel that main binds at registration, while the size comes from the arguments
// added by Sizes. Set against BM_KeyedBltFast at the same size, the difference is the cost of the
// call around the kernel.
void BM_KeyedKernel(benchmark::State& state, platform::KeyedFn copy) {
  SizeSet* s = Size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int i = 0;
  for (auto _ : state) KernelKeyed(s, i++, copy);
  benchmark::DoNotOptimize(platform::Impl(world->target)->Pixels()[0]);
  Pixels(state, s->w, s->h);
}

void BM_KeyedSdl(benchmark::State& state) {
  SizeSet* s = Size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int i = 0;
  for (auto _ : state) SdlKeyed(s, i++, false);
  Pixels(state, s->w, s->h);
}

void BM_KeyedSdlRle(benchmark::State& state) {
  SizeSet* s = Size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int i = 0;
  for (auto _ : state) SdlKeyed(s, i++, true);
  Pixels(state, s->w, s->h);
}

void BM_RowMemcpy(benchmark::State& state) {
  SizeSet* s = Size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int i = 0;
  for (auto _ : state) RowMemcpy(s, i++);
  benchmark::DoNotOptimize(world->rawTarget[0]);
  Pixels(state, s->w, s->h);
}

void BM_OpaqueBltFast(benchmark::State& state) {
  SizeSet* s = Size(640, 450);
  int i = 0;
  for (auto _ : state) {
    Sprite& sp = s->sprites[i % kSprites];
    // The increment belongs here, after the sprite was chosen, so that sprite and position come
    // from the same i.
    auto [x, y] = s->positions[i++ % kPositions];
    world->target->BltFast(x, y, sp.ours, nullptr, DDBLTFAST_NOCOLORKEY);
  }
  Pixels(state, 640, 450);
}

void BM_ExpandPalette(benchmark::State& state) {
  // Allocated and zeroed outside the loop, so neither the allocation nor the first touch of its
  // memory is timed.
  std::vector<uint32_t> out(640 * 480);
  for (auto _ : state) {
    platform::ExpandPalette(out.data(), 640, world->page.data(), 640, 640, 480, world->lut);
    benchmark::DoNotOptimize(out.data());
  }
  Pixels(state, 640, 480);
}

void BM_ExpandKernel(benchmark::State& state, platform::ExpandFn expand) {
  std::vector<uint32_t> out(640 * 480);
  for (auto _ : state) {
    expand(out.data(), 640, world->page.data(), 640, 640, 480, world->lut);
    benchmark::DoNotOptimize(out.data());
  }
  Pixels(state, 640, 480);
}

// The floor: writing the expansion's 1.2 MB of output.
void BM_ExpandOutputMemcpy(benchmark::State& state) {
  // Both vectors are written in full here, so their memory is already in place when the copying is
  // timed.
  std::vector<uint32_t> from(640 * 480, 0xFF102030u), out(640 * 480);
  for (auto _ : state) {
    std::memcpy(out.data(), from.data(), out.size() * 4);
    benchmark::DoNotOptimize(out.data());
  }
  Pixels(state, 640, 480);
}

#if defined(__SSE2__)
// Only the writing of the page's output, 16 bytes a store: plain stores, and streaming ones,
// which bypass the caches. A page is smaller than the last-level cache of most processors,
// and there streaming writes it more slowly, so the kernels use plain stores.
template <bool kStream>
void BM_ExpandOutputFill(benchmark::State& state) {
  std::vector<uint32_t> out(640 * 480);  // 16-byte aligned, as malloc gives
  // Both kinds of store below fault on an address that is not a multiple of 16, so the alignment
  // is a precondition.
  auto* o = reinterpret_cast<__m128i*>(out.data());
  const __m128i v = _mm_set1_epi32(static_cast<int>(0xFF102030u));
  for (auto _ : state) {
    // Four pixels a store: 307,200 pixels take 76,800 stores.
    for (size_t i = 0; i < out.size() / 4; ++i) {
      if (kStream) {
        _mm_stream_si128(o + i, v);
      } else {
        _mm_store_si128(o + i, v);
      }
    }
    // Streaming stores are weakly ordered and may still wait in write-combining buffers; the fence
    // completes them within the iteration that made them.
    if (kStream) _mm_sfence();
    benchmark::DoNotOptimize(out.data());
  }
  Pixels(state, 640, 480);
}
BENCHMARK_TEMPLATE(BM_ExpandOutputFill, false)->Name("BM_ExpandOutputFill/plain");
BENCHMARK_TEMPLATE(BM_ExpandOutputFill, true)->Name("BM_ExpandOutputFill/streaming");
#endif

void BM_ExpandPaletteSdl(benchmark::State& state) {
  for (auto _ : state) SDL_BlitSurface(world->sdlPage, nullptr, world->sdlArgb, nullptr);
  Pixels(state, 640, 480);
}

// The zoomed messages: a 200 x 120 block stretched to a share of its size (percent), keyed.
void BM_ZoomStretch(benchmark::State& state) {
  SizeSet* s = Size(200, 120);
  // Integer division cuts fractions off: 137 percent gives 274 x 164, the height being 164.4
  // before the cut.
  const int w = static_cast<int>(200 * state.range(0) / 100);
  const int h = static_cast<int>(120 * state.range(0) / 100);
  std::vector<uint8_t> out(static_cast<size_t>(w) * h);
  const std::vector<uint8_t>& from = s->sprites[0].pixels;
  for (auto _ : state) {
    platform::StretchRows(out.data(), w, w, h, from.data(), 200, 200, 120, true, 0, 0);
    benchmark::DoNotOptimize(out.data());
  }
  // The rate counts the pixels of the stretched output, not those of the 200 x 120 source.
  Pixels(state, w, h);
}

// The page widened to a window's whole scale: 2 (1280 x 960) and 4 (2560 x 1920), alone.
void BM_ExpandStretch(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  // At scale 4 this is 2560 x 1920, or 4,915,200 pixels of four bytes.
  std::vector<uint32_t> out(static_cast<size_t>(640 * scale) * 480 * scale);
  for (auto _ : state) {
    platform::ExpandStretch(out.data(), 640 * scale, 640 * scale, 480 * scale, 0, 480 * scale,
                            world->page.data(), 640, 640, 480, world->lut);
    benchmark::DoNotOptimize(out.data());
  }
  Pixels(state, 640 * scale, 480 * scale);
}

// Gives a benchmark its width as range(0) and its height as range(1). Each pair needs a set built
// in Setup, since Size finds nothing for others.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({48, 32})->Args({64, 64})->Args({200, 120})->Args({640, 450});
}

// These registrations run before main and so before Setup. They merely record functions and
// arguments; the bodies first touch `world` in RunSpecifiedBenchmarks.
BENCHMARK(BM_KeyedBltFast)->Apply(Sizes);
BENCHMARK(BM_KeyedSdl)->Apply(Sizes);
BENCHMARK(BM_KeyedSdlRle)->Apply(Sizes);
BENCHMARK(BM_RowMemcpy)->Apply(Sizes);
BENCHMARK(BM_OpaqueBltFast);
BENCHMARK(BM_ExpandPalette);
BENCHMARK(BM_ExpandPaletteSdl);
BENCHMARK(BM_ExpandOutputMemcpy);
BENCHMARK(BM_ZoomStretch)->Arg(50)->Arg(137)->Arg(250);
BENCHMARK(BM_ExpandStretch)->Arg(2)->Arg(4);

}  // namespace

int main(int argc, char** argv) {
  // The comparison comes first, so no timing is reported for variants that draw different pixels.
  if (!Setup()) {
    std::fprintf(stderr, "the variants do not draw the same pixels\n");
    return 1;
  }
  std::puts("all variants draw identical pixels");
  // The kernel lists are obtained by a call at run time, so their benchmarks are registered here,
  // one per entry, with the function pointer bound as an extra argument. This has to happen before
  // RunSpecifiedBenchmarks.
  for (const platform::ExpandKernel& k : platform::ExpandKernels()) {
    benchmark::RegisterBenchmark((std::string("BM_ExpandKernel/") + k.name).c_str(),
                                 &BM_ExpandKernel, k.expand);
  }
  // Unlike the expansion kernels, which work on the fixed page, these read their block size from
  // the state, so they need Sizes applied.
  for (const platform::KeyedKernel& k : platform::KeyedKernels()) {
    benchmark::RegisterBenchmark((std::string("BM_KeyedKernel/") + k.name).c_str(), &BM_KeyedKernel,
                                 k.copy)
        ->Apply(Sizes);
  }
  benchmark::Initialize(&argc, argv);
  // An option the library does not know ends the program before anything is timed.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
