// Owners of SDL handles, each freeing its handle when it goes, for the code that talks to SDL.
#pragma once

#include <SDL.h>

#include <memory>

namespace sdl {

template <auto Free>
struct Freer {
  template <typename T>
  void operator()(T* handle) const {
    Free(handle);
  }
};

using Surface = std::unique_ptr<SDL_Surface, Freer<SDL_FreeSurface>>;
using Window = std::unique_ptr<SDL_Window, Freer<SDL_DestroyWindow>>;
using Renderer = std::unique_ptr<SDL_Renderer, Freer<SDL_DestroyRenderer>>;
using Texture = std::unique_ptr<SDL_Texture, Freer<SDL_DestroyTexture>>;
using GameController = std::unique_ptr<SDL_GameController, Freer<SDL_GameControllerClose>>;

// A surface's pixels, locked for the owner's life; Locked() says whether the lock was given.
class SurfaceLock {
 public:
  explicit SurfaceLock(SDL_Surface* surface)
      : surface_(SDL_LockSurface(surface) == 0 ? surface : nullptr) {}
  ~SurfaceLock() {
    if (surface_ != nullptr) SDL_UnlockSurface(surface_);
  }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;
  bool Locked() const { return surface_ != nullptr; }

 private:
  SDL_Surface* surface_;
};

}  // namespace sdl
