#include "engine/platform/screen.h"

#include <SDL.h>

namespace engine {

void Screen::setKeepAwake(bool on) {
    keepAwake_ = on;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (on)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

}  // namespace engine
