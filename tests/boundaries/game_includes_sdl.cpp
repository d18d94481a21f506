// Compiled as game code; it must not compile.
#include <SDL.h>

#include "platform/platform.h"

int ProbeSdl() {
  return SDL_Init(0);
}
