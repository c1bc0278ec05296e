// The floor under the game's start-up and memory: the least an SDL2 program does to show one
// frame in a window. It opens the window the game opens (same size and flags), makes the renderer
// the game would get (SDL_RENDER_DRIVER picks software or opengl, with the same hints), fills and
// presents one frame and exits. With --hold S it keeps the window open for S seconds, presenting
// every frame, so its resident memory can be read beside the game's. With --steps FILE it
// appends how long each step took (SDL_Init, the window, the renderer, the first frame), to be
// read beside the game's own "renderer: ... made in" log line.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    int width = 1280, height = 720;
    double holdSec = 0;
    bool audio = false;
    const char* stepsFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return 2;
        } else if (std::strcmp(argv[i], "--hold") == 0 && i + 1 < argc) {
            holdSec = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--steps") == 0 && i + 1 < argc) {
            stepsFile = argv[++i];
        } else if (std::strcmp(argv[i], "--audio") == 0) {
            audio = true;  // also open an audio device, as a game with sound does
        } else {
            std::fprintf(
                stderr,
                "usage: sdl-floor [--size WxH] [--hold SECONDS] [--audio] [--steps FILE]\n");
            return 2;
        }
    }
    if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        driver && SDL_strcasecmp(driver, "software") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // as the game does: no GL stack
    const Uint64 t0 = SDL_GetPerformanceCounter();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | (audio ? SDL_INIT_AUDIO : 0)) != 0) {
        std::fprintf(stderr, "sdl-floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_AudioDeviceID dev = 0;
    if (audio) {
        SDL_AudioSpec want{}, got{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        dev = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
        if (dev) SDL_PauseAudioDevice(dev, 0);
    }
    const Uint64 tInit = SDL_GetPerformanceCounter();
    SDL_Window* window =
        SDL_CreateWindow("sdl-floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "sdl-floor: %s\n", SDL_GetError());
        return 1;
    }
    const Uint64 tWindow = SDL_GetPerformanceCounter();
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // as the game does: no depth buffer for 2D
    SDL_Renderer* renderer = SDL_CreateRenderer(
        window, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "sdl-floor: %s\n", SDL_GetError());
        return 1;
    }
    const Uint64 tRenderer = SDL_GetPerformanceCounter();
    const Uint64 start = SDL_GetTicks64();
    bool first = true;
    for (;;) {
        SDL_Event ev;
        bool quit = false;
        while (SDL_PollEvent(&ev))
            if (ev.type == SDL_QUIT) quit = true;
        SDL_SetRenderDrawColor(renderer, 124, 200, 255, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        if (first && stepsFile) {
            const double ms = 1000.0 / double(SDL_GetPerformanceFrequency());
            if (FILE* f = std::fopen(stepsFile, "a")) {
                std::fprintf(
                    f, "init %.1f ms, window %.1f ms, renderer %.1f ms, first frame %.1f ms\n",
                    double(tInit - t0) * ms, double(tWindow - tInit) * ms,
                    double(tRenderer - tWindow) * ms,
                    double(SDL_GetPerformanceCounter() - tRenderer) * ms);
                std::fclose(f);
            }
        }
        first = false;
        if (quit || double(SDL_GetTicks64() - start) / 1000.0 >= holdSec) break;
        SDL_Delay(16);  // the software path has no vsync to wait on
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    if (dev) SDL_CloseAudioDevice(dev);
    SDL_Quit();
    return 0;
}
