// kelime: options and config, the platform, the scene registry, and the game loop.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/options.h"
#include "app/scenes.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/microphone.h"
#include "engine/automation/program_host.h"
#include "engine/automation/script.h"
#include "engine/automation/script_stream.h"
#include "engine/core/frame.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/net/web_request.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/application.h"
#include "engine/platform/file_util.h"
#include "engine/platform/screen.h"
#include "engine/platform/settings.h"
#include "engine/render/render_scene.h"
#include "engine/render/renderer.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kHeadlessFrameSec = 1.0 / 60.0;

std::string readText(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = bool(in);
    std::ostringstream ss;
    if (in) ss << in.rdbuf();
    return ss.str();
}

// Messages printed beside the log pass the same redaction as its lines.
void say(const std::string& text) {
    std::fprintf(stderr, "kelime: %s\n", redactSecrets(text).c_str());
}

int usage(const std::string& error) {
    say(error);
    std::fputs(usageText(), stderr);
    return 2;
}

// The output is the renderer's drawable in pixels (more than the window's points on HiDPI).
void syncOutputSize(SDL_Window* window, Renderer& renderer) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer.sdl(), &w, &h) != 0 || w <= 0 || h <= 0)
        SDL_GetWindowSize(window, &w, &h);
    if (w > 0 && h > 0) Screen::setSize(w, h);
}

}  // namespace

int main(int argc, char** argv) {
    auto programStart = Clock::now();
#if defined(__GLIBC__)
    // One heap for every thread: the loaders' and the network's threads would each keep an
    // arena of their own holding freed picture and reply buffers (about 20 MB in an activity).
    // They allocate in few, large blocks, so sharing the lock costs nothing measurable.
    mallopt(M_ARENA_MAX, 1);
#endif
    Options opts;
    if (auto err = parseOptions(argc, argv, opts); !err.empty()) return usage(err);
    if (opts.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }

    // Directories, config file, log.
    AppPaths::setAppName("kelime");
    WebRequest::setUserAgent(std::string("kelime/") + KELIME_VERSION);
    // Loading libcurl beside the first frame slows the frame more than the wait costs a request.
    WebRequest::holdLibraryUntilPrepared();
    if (opts.configDir.empty()) opts.configDir = AppPaths::defaultConfigDir();
    if (!AppPaths::setConfigDir(opts.configDir))
        return usage("cannot create the config directory " + opts.configDir);
    std::vector<std::string> confWarnings;
    bool haveConf = false;
    std::string conf = readText(AppPaths::configDir() + "/kelime.conf", haveConf);
    if (haveConf) applyConfigFile(conf, opts, opts.given, confWarnings);
    if (!opts.projectId.empty()) log::addSecret(opts.projectId);
    if (opts.dataDir.empty()) opts.dataDir = AppPaths::defaultDataDir();
    if (!AppPaths::setDataDir(opts.dataDir))
        return usage("cannot create the data directory " + opts.dataDir);
    if (!opts.assetDir.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(opts.assetDir, ec))
            return usage("no asset directory " + opts.assetDir);
        AppPaths::setAssetDir(opts.assetDir);
    }
    std::string logPath =
        opts.logFile.empty() ? AppPaths::configDir() + "/kelime.log" : opts.logFile;
    if (!log::openFile(logPath)) say("cannot open the log file " + logPath);
    log::info(std::string("kelime ") + KELIME_VERSION + " starting; data " + AppPaths::dataDir() +
              ", config " + AppPaths::configDir());
    for (auto& w : confWarnings) log::warning(w);
    if (AppPaths::assetDir().empty()) {
        std::string looked;
        for (auto& d : AppPaths::assetDirCandidates(AppPaths::executableDir()))
            looked += (looked.empty() ? "" : ", ") + d;
        log::error("no asset directory found (looked in " + (looked.empty() ? "none" : looked) +
                   "); fonts, sounds and art will be missing: give --asset-dir");
    } else {
        log::info("assets from " + AppPaths::assetDir());
    }
    // A run killed while writing leaves its temporary files; nothing else writes here yet.
    for (const std::string& dir : {AppPaths::dataDir(), AppPaths::configDir()})
        if (int n = removeTemporaryFiles(dir))
            log::info("removed " + std::to_string(n) + " temporary files left in " + dir);
    Settings::instance().open(AppPaths::configDir() + "/settings.json");

    // The script is read before anything opens, so a bad one is bad usage.
    std::vector<ScriptCommand> script;
    ScriptStream stream;
    const bool streamed = !opts.script.empty() && ScriptStream::isPipe(opts.script);
    if (streamed) {
        std::string err;
        if (!stream.open(opts.script, err)) return usage(err);
    } else if (!opts.script.empty()) {
        bool ok = false;
        std::string text = readText(opts.script, ok);
        if (!ok) return usage("cannot read the script " + opts.script);
        auto parsed = parseScript(text);
        if (!parsed.error.empty()) {
            say("script " + opts.script + ": " + parsed.error);
            return 2;
        }
        script = std::move(parsed.commands);
    }

    Random::seed(opts.seed ? *opts.seed
                           : uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
    Screen::setSize(opts.width, opts.height);
    applyGameOptions(opts);

    // Platform.
    if (opts.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    } else {
        AppPaths::confineDriverCaches(AppPaths::configDir() + "/shader-cache");
    }
    // Audio opens after the first frame (AudioBackend initialises its own subsystem).
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log::error(std::string("SDL_Init failed: ") + SDL_GetError());
        return 2;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    TTF_Init();
    SDL_Window* window = nullptr;
    std::unique_ptr<Renderer> renderer;
    if (opts.headless) {
        renderer = Renderer::createSoftware();  // follows Screen: the turned frame, resizes
    } else {
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (opts.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window = SDL_CreateWindow("kelime", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  opts.width, opts.height, flags);
        if (!window) {
            log::error(std::string("cannot open a window: ") + SDL_GetError() +
                       " (try --headless)");
            return 2;
        }
        renderer = Renderer::createForWindow(window, true);
        // Only a run that reads frames back needs each one kept beside the window's own.
        const bool readsFrames =
            !opts.screenshot.empty() || streamed ||
            std::any_of(script.begin(), script.end(),
                        [](const ScriptCommand& c) { return c.kind == "screenshot"; });
        if (renderer) renderer->keepFrames(readsFrames);
        // HiDPI: the frame is drawn at the drawable size, not at the window's point size.
        if (renderer) syncOutputSize(window, *renderer);
    }
    if (!renderer) {
        log::error("no renderer could be made");
        return 2;
    }
#if defined(__GLIBC__)
    // Decoded pictures and sounds, replies, scratch rows, shape and text pictures come and go in
    // blocks of tens to hundreds of KiB: mapped on their own, each goes back to the system when
    // freed, rather than leaving holes in the heap that stay resident. A fixed threshold also
    // stops glibc raising it. Set once the platform is up: the GL driver's own start-up blocks
    // stay for the whole run, and mapping each of them apart made its renderer about 10 ms slower.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
#endif
    Renderer::setCurrent(renderer.get());
    if (!opts.micFile.empty()) Microphone::useFile(opts.micFile);
    Input::reset();
    MainThread::markCurrent();

    const auto platformReady = Clock::now();
    registerScenes();
    std::string first = opts.scene.empty() ? firstSceneName() : opts.scene;
    if (!SceneManager::has(first)) return usage("no scene named \"" + first + "\"");

    ProgramHost host(*renderer);
    std::unique_ptr<ScriptRunner> runner;
    if (!opts.script.empty()) runner = std::make_unique<ScriptRunner>(std::move(script), host);
    if (streamed) runner->setOpenEnded(true);

    SceneManager::loadImmediately(first);
    const auto sceneBuilt = Clock::now();
    FrameRunner frames;
    FrameHooks hooks;
    hooks.input = [](Scene& scene) { dispatchInput(scene); };
    hooks.render = [&](Scene& scene) { renderScene(scene, *renderer); };

    int exitCode = 0;
    long long frameNo = 0;
    auto last = Clock::now();
    bool firstFrameLogged = false;
    for (;;) {
        auto frameStart = Clock::now();
        double dt = kHeadlessFrameSec;
        if (!opts.headless) {
            dt = std::chrono::duration<double>(frameStart - last).count();
            dt = std::min(dt,
                          0.25);  // a stall (window drag, debugger) is one long frame, not a jump
        }
        last = frameStart;
        if (frameNo == 1) {
            // What the first frame did not need, once it is on screen. libcurl first: it opens on
            // the transfer worker, for the requests the first frame sent, while this thread opens
            // the sound device (tens of ms with a sound server) and asks for the screen-saver
            // inhibit (a session-bus round trip).
            WebRequest::prepare();
            AudioBackend::open(opts.headless ? AudioBackendKind::Null : AudioBackendKind::Mixer);
            Screen::setKeepAwake(true);
        }

        Input::beginFrame();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT) Application::quit();
            if (ev.type == SDL_WINDOWEVENT) {
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        syncOutputSize(window, *renderer);
                        break;
                    // As a phone app sent to the background: the game pauses, sound holds.
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        host.setFocused(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED:
                        host.setFocused(true);
                        break;
                    default:
                        break;
                }
            }
            if (ev.type == SDL_APP_WILLENTERBACKGROUND) host.setFocused(false);
            if (ev.type == SDL_APP_DIDENTERFOREGROUND) host.setFocused(true);
            Input::handleEvent(ev);
        }
        if (streamed && !stream.closed()) {
            // Lock-step: while every command so far has run, no frame runs until the next arrives.
            std::vector<ScriptCommand> more;
            std::string err;
            for (;;) {
                if (!stream.poll(more, err)) {
                    say("script " + opts.script + ": " + err);
                    exitCode = 2;
                    break;
                }
                if (!more.empty() || stream.closed() || !runner->waitingForInput()) break;
                stream.waitForData(50);
            }
            if (exitCode == 2) break;
            runner->append(std::move(more));
            if (stream.closed()) runner->setOpenEnded(false);
        }
        if (runner) {
            auto st = runner->beginFrame();
            if (st == ScriptRunner::Status::Failed || st == ScriptRunner::Status::BadScript) {
                say("script " + opts.script + ": " + runner->message());
                log::error("script " + opts.script + ": " + runner->message());
                exitCode = st == ScriptRunner::Status::Failed ? 1 : 2;
                break;
            }
            if (st == ScriptRunner::Status::Done) break;
        }
        if (Application::quitRequested()) break;

        frames.run(dt, hooks);
        ++frameNo;
        if (!firstFrameLogged) {
            firstFrameLogged = true;
            const auto now = Clock::now();
            auto ms = [](Clock::duration d) {
                return std::to_string(std::chrono::duration<double, std::milli>(d).count());
            };
            log::info("first frame after " + ms(now - programStart) + " ms (platform " +
                      ms(platformReady - programStart) + " ms, scene build " +
                      ms(sceneBuilt - platformReady) + " ms, frame " + ms(now - sceneBuilt) +
                      " ms)");
        }

        if (opts.headless) {
            // Local loads started in this frame finish before the next one begins.
            while (LocalLoads::count() > 0) MainThread::waitAndDrain(0.01);
            // With network or worker threads in flight, game time may not outrun the wall clock.
            if (PendingWork::count() > 0) {
                auto until = frameStart + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(kHeadlessFrameSec));
                std::this_thread::sleep_until(until);
            }
        }
        if (opts.frames >= 0 && frameNo >= opts.frames) break;
        if (opts.seconds > 0 && Time::realtime() + 1e-9 >= opts.seconds) {
            if (runner) {
                std::fprintf(stderr,
                             "kelime: the run's time limit of %g s ran out at script line %d\n",
                             opts.seconds, runner->currentLine());
                log::error("time limit ran out at script line " +
                           std::to_string(runner->currentLine()));
                exitCode = 3;
            }
            break;
        }
        if (Application::quitRequested()) break;
    }

    if (exitCode == 0 || exitCode == 1 || exitCode == 3) {
        std::string err;
        if (!opts.dump.empty() && !host.dump(opts.dump, err)) log::error("dump: " + err);
        if (!opts.screenshot.empty() && !host.screenshot(opts.screenshot, err))
            log::error("screenshot: " + err);
    }
    log::info("kelime exits with " + std::to_string(exitCode) + " after " +
              std::to_string(frameNo) + " frames");
    SceneManager::shutdown();
    WebRequest::shutdown();
    AudioBackend::close();
    Renderer::setCurrent(nullptr);
    renderer.reset();
    if (window) SDL_DestroyWindow(window);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    log::closeFile();
    return exitCode;
}
