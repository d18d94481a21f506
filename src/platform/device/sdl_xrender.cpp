// The present path for X servers that scale: the 640 x 480 page goes to the server (by shared
// memory where it can), only its changed rows, and the server scales it into the window with
// XRender's nearest filter. The scaled picture never crosses: at 1080p that is 1.2 MB of page
// a frame at most instead of 4.9 MB of window.
//
// The server steps through the page in 16.16 fixed point, so a scale is taken only when that
// stepping picks, for every window pixel, the same page pixel as the processor's stretch
// (the middle of the area each covers). Every common screen's scale does; where one does not,
// the window's surface is drawn as on the surface path.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/blit.h"
#include "platform/device/sdl.h"
#include "platform/device/sdl_parts.h"

#if defined(VORTANE_XRENDER) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#define VORTANE_SERVER_SCALE 1
#endif

#ifdef VORTANE_SERVER_SCALE

namespace {

constexpr int kPageW = 640;
constexpr int kPageH = 480;
constexpr int64_t kFixedOne = 65536;
// Half units of 16.16 kept clear of a pixel's edge: the server rounds where each drawn
// run starts within half a unit.
constexpr int64_t kEdgeMargin = 4;

// The step and start, in 16.16, with which the server picks for each of shown pixels the
// same one of source pixels as the processor's stretch; false when none does.
bool ServerStep(int source, int shown, int32_t* step, int32_t* offset) {
  if (source <= 0 || shown <= 0) return false;
  const int64_t ideal = int64_t{source} * kFixedOne / shown;
  for (int64_t s : {ideal, ideal + 1}) {
    // The server takes pixel floor((s * (i + 0.5) + offset - 1) / 65536) for window pixel i;
    // in half units, with o2 = 2 * offset: floor((s * (2i + 1) - 2 + o2) / (2 * 65536)).
    int64_t lo = INT64_MIN, hi = INT64_MAX;
    for (int64_t i = 0; i < shown; ++i) {
      int64_t want = (2 * i + 1) * source / (2 * int64_t{shown});
      int64_t at = s * (2 * i + 1) - 2;
      lo = std::max(lo, want * 2 * kFixedOne + kEdgeMargin - at);
      hi = std::min(hi, (want + 1) * 2 * kFixedOne - 1 - kEdgeMargin - at);
    }
    if (lo > hi) continue;
    int64_t o2 = lo + (hi - lo) / 2;
    o2 -= o2 & 1;
    if (o2 < lo) o2 += 2;
    if (o2 > hi || s > INT32_MAX) continue;
    *step = static_cast<int32_t>(s);
    *offset = static_cast<int32_t>(o2 / 2);
    return true;
  }
  return false;
}

}  // namespace

struct SdlServerPage {
  Display* display = nullptr;
  ::Window window = 0;
  Pixmap pixmap = 0;
  GC gc = nullptr;
  Picture source = 0;
  Picture target = 0;
  XImage* image = nullptr;
  XShmSegmentInfo shm = {};
  bool shared = false;
  // The window size the transform was set for, and whether the server scales at it.
  int windowW = -1, windowH = -1;
  bool scales = false;
  int pageX = 0, pageY = 0, pageW = 0, pageH = 0;

  ~SdlServerPage() {
    if (display == nullptr) return;
    if (target != 0) XRenderFreePicture(display, target);
    if (source != 0) XRenderFreePicture(display, source);
    if (gc != nullptr) XFreeGC(display, gc);
    if (pixmap != 0) XFreePixmap(display, pixmap);
    if (shared) {
      XShmDetach(display, &shm);
      XSync(display, False);
    }
    if (image != nullptr) {
      if (shared) {
        shmdt(shm.shmaddr);
        image->data = nullptr;
      }
      XDestroyImage(image);
    }
    XSync(display, False);
  }
};

namespace {

// Errors of a request that may fail (an attach, a read of a window not shown), noted, not the
// end of the program as Xlib's own handler would make them.
bool requestFailed = false;
int NoteRequestError(Display*, XErrorEvent*) {
  requestFailed = true;
  return 0;
}

// The page's pixels in shared memory the server reads from; false (nothing made) where the
// server cannot share memory with us, a remote display for one.
bool ShareImage(SdlServerPage* p, Visual* visual, int depth) {
  if (XShmQueryExtension(p->display) == False) return false;
  XImage* image =
      XShmCreateImage(p->display, visual, depth, ZPixmap, nullptr, &p->shm, kPageW, kPageH);
  if (image == nullptr) return false;
  p->shm.shmid =
      shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * kPageH, IPC_CREAT | 0600);
  if (p->shm.shmid < 0) {
    XDestroyImage(image);
    return false;
  }
  void* at = shmat(p->shm.shmid, nullptr, 0);
  shmctl(p->shm.shmid, IPC_RMID, nullptr);     // gone once both sides let go
  if (reinterpret_cast<intptr_t>(at) == -1) {  // shmat's failure
    XDestroyImage(image);
    return false;
  }
  p->shm.shmaddr = static_cast<char*>(at);
  image->data = p->shm.shmaddr;
  p->shm.readOnly = False;
  XSync(p->display, False);
  requestFailed = false;
  auto* previous = XSetErrorHandler(NoteRequestError);
  Status attached = XShmAttach(p->display, &p->shm);
  XSync(p->display, False);
  XSetErrorHandler(previous);
  if (attached == False || requestFailed) {
    shmdt(p->shm.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    return false;
  }
  p->image = image;
  p->shared = true;
  return true;
}

}  // namespace

void ServerPageFree::operator()(SdlServerPage* page) const {
  delete page;
}

bool SdlDevice::OpenServer() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdl_->window.get(), &info) || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  Display* display = info.info.x11.display;
  int event = 0, error = 0, major = 0, minor = 0;
  // Transforms and filters came with RENDER 0.6.
  if (!XRenderQueryExtension(display, &event, &error) ||
      !XRenderQueryVersion(display, &major, &minor) || (major == 0 && minor < 6)) {
    return false;
  }
  // The page's words as they are in the window: 24-bit RGB (DirectColor too, which SDL takes
  // where it can, with a colour map that keeps each value).
  XWindowAttributes wa;
  if (XGetWindowAttributes(display, info.info.x11.window, &wa) == 0 || wa.depth != 24 ||
      (wa.visual->c_class != TrueColor && wa.visual->c_class != DirectColor) ||
      wa.visual->red_mask != 0xFF0000 || wa.visual->green_mask != 0xFF00 ||
      wa.visual->blue_mask != 0xFF) {
    return false;
  }
  XRenderPictFormat* windowFormat = XRenderFindVisualFormat(display, wa.visual);
  XRenderPictFormat* pageFormat = XRenderFindStandardFormat(display, PictStandardRGB24);
  if (windowFormat == nullptr || pageFormat == nullptr) return false;

  std::unique_ptr<SdlServerPage, ServerPageFree> p(new SdlServerPage);
  p->display = display;
  p->window = info.info.x11.window;
  if (!ShareImage(p.get(), wa.visual, wa.depth)) {
    p->image =
        XCreateImage(display, wa.visual, wa.depth, ZPixmap, 0, nullptr, kPageW, kPageH, 32, 0);
    if (p->image == nullptr) return false;
    p->image->data = static_cast<char*>(calloc(static_cast<size_t>(p->image->bytes_per_line),
                                               kPageH));  // XDestroyImage frees it
    if (p->image->data == nullptr) return false;
  }
  // The rows are written as this processor's 32-bit words.
  const int ownOrder = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
  if (p->image->bits_per_pixel != 32 || p->image->byte_order != ownOrder) return false;
  p->pixmap = XCreatePixmap(display, p->window, kPageW, kPageH, wa.depth);
  p->gc = XCreateGC(display, p->pixmap, 0, nullptr);
  p->source = XRenderCreatePicture(display, p->pixmap, pageFormat, 0, nullptr);
  XRenderSetPictureFilter(display, p->source, FilterNearest, nullptr, 0);
  p->target = XRenderCreatePicture(display, p->window, windowFormat, 0, nullptr);
  XSync(display, False);
  sdl_->server = std::move(p);
  return true;
}

bool SdlDevice::ShowServer(bool whole) {
  SdlServerPage* p = sdl_->server.get();
  int w = 0, h = 0;
  SDL_GetWindowSize(sdl_->window.get(), &w, &h);
  if (w <= 0 || h <= 0) return true;
  if (w != p->windowW || h != p->windowH) {
    p->windowW = w;
    p->windowH = h;
    PageRect(w, h, Scale(), &p->pageX, &p->pageY, &p->pageW, &p->pageH);
    XTransform t = {};
    p->scales = ServerStep(kPageW, p->pageW, &t.matrix[0][0], &t.matrix[0][2]) &&
                ServerStep(kPageH, p->pageH, &t.matrix[1][1], &t.matrix[1][2]);
    t.matrix[2][2] = XDoubleToFixed(1);
    if (p->scales) XRenderSetPictureTransform(p->display, p->source, &t);
    whole = true;
  }
  // A scale the server would not pick exactly: the processor stretches, as on the surface path.
  if (!p->scales) return false;
  if (whole) {
    const XRenderColor black = {0, 0, 0, 0xFFFF};
    XRectangle bars[4] = {
        {0, 0, static_cast<unsigned short>(w), static_cast<unsigned short>(p->pageY)},
        {0, static_cast<short>(p->pageY + p->pageH), static_cast<unsigned short>(w),
         static_cast<unsigned short>(h - p->pageY - p->pageH)},
        {0, static_cast<short>(p->pageY), static_cast<unsigned short>(p->pageX),
         static_cast<unsigned short>(p->pageH)},
        {static_cast<short>(p->pageX + p->pageW), static_cast<short>(p->pageY),
         static_cast<unsigned short>(w - p->pageX - p->pageW),
         static_cast<unsigned short>(p->pageH)}};
    XRenderFillRectangles(p->display, PictOpSrc, p->target, &black, bars, 4);
  }
  if (whole) std::fill(dirty_.begin(), dirty_.end(), 1);
  auto* rows = reinterpret_cast<uint32_t*>(p->image->data);
  const int pitch = p->image->bytes_per_line / 4;
  auto pageRow = [&](int y) {
    return static_cast<int>((int64_t{2} * y + 1) * kPageH / (int64_t{2} * p->pageH));
  };
  // Each run of changed page rows to the server, then the window rows that show it: rows far
  // apart (the score at the top, the bottom line) do not send all between them.
  int windowRow = 0;
  for (int first = 0; first < kPageH;) {
    if (dirty_[first] == 0) {
      ++first;
      continue;
    }
    int end = first;
    while (end < kPageH && dirty_[end] != 0) ++end;
    platform::ExpandPalette(rows + static_cast<ptrdiff_t>(first) * pitch, pitch,
                            &page_[static_cast<size_t>(first) * kPageW], kPageW, kPageW,
                            end - first, lut_.data());
    if (p->shared) {
      XShmPutImage(p->display, p->pixmap, p->gc, p->image, 0, first, 0, first, kPageW, end - first,
                   False);
    } else {
      XPutImage(p->display, p->pixmap, p->gc, p->image, 0, first, 0, first, kPageW, end - first);
    }
    while (windowRow < p->pageH && pageRow(windowRow) < first) ++windowRow;
    int top = windowRow;
    while (windowRow < p->pageH && pageRow(windowRow) < end) ++windowRow;
    if (top < windowRow) {
      XRenderComposite(p->display, PictOpSrc, p->source, 0, p->target, 0, top, 0, 0, p->pageX,
                       p->pageY + top, static_cast<unsigned>(p->pageW),
                       static_cast<unsigned>(windowRow - top));
    }
    first = end;
  }
  std::fill(dirty_.begin(), dirty_.end(), 0);
  // Done with the shared rows before the next frame writes them.
  XSync(p->display, False);
  return true;
}

bool SdlDevice::ReadServer(std::vector<uint32_t>* pixels, int* width, int* height) {
  SdlServerPage* p = sdl_->server.get();
  if (!p->scales) return false;
  XSync(p->display, False);
  auto* previous = XSetErrorHandler(NoteRequestError);
  XImage* shot = XGetImage(p->display, p->window, 0, 0, static_cast<unsigned>(p->windowW),
                           static_cast<unsigned>(p->windowH), AllPlanes, ZPixmap);
  XSync(p->display, False);
  XSetErrorHandler(previous);
  if (shot == nullptr) return false;
  pixels->assign(static_cast<size_t>(p->windowW) * p->windowH, 0);
  for (int y = 0; y < p->windowH; ++y) {
    for (int x = 0; x < p->windowW; ++x) {
      (*pixels)[static_cast<size_t>(y) * p->windowW + x] =
          0xFF000000u | static_cast<uint32_t>(XGetPixel(shot, x, y));
    }
  }
  XDestroyImage(shot);
  *width = p->windowW;
  *height = p->windowH;
  return true;
}

#else

struct SdlServerPage {};
void ServerPageFree::operator()(SdlServerPage* page) const {
  delete page;
}
bool SdlDevice::OpenServer() {
  return false;
}
bool SdlDevice::ShowServer(bool) {
  return false;
}
bool SdlDevice::ReadServer(std::vector<uint32_t>*, int*, int*) {
  return false;
}

#endif
