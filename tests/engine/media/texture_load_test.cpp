/*
 * Runs a coroutine inside a scene that awaits two textures and a sound from file URLs, one of the
 * textures being absent, and checks what it noted. The test first writes the files to a scratch
 * directory, then loads the scene, starts the coroutine and runs frames until notes appear. The
 * count of local loads must be 3 once the coroutine has started and 0 at the end.
 */
#include "engine/media/texture_load.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/frame.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/media/media_loader.h"
#include "engine/render/texture.h"
#include "tests/engine/audio/audio_test_files.h"

using namespace engine;

namespace {

// What an activity controller does: await a texture and a sound, then note what came back.
struct Loader : Behaviour {
    std::string base;
    std::vector<std::string> seen;
    Task loadBoth() {
        // All three loads begin before the first co_await, which is why the test can count 3 right
        // after starting the coroutine.
        auto texture = loadTexture(base + "resim.png");
        auto missing = loadTexture(base + "yok.png");
        auto sound = MediaLoader::loadSound(base + "ses.mp3");
        co_await texture;
        co_await missing;
        co_await sound;
        if (texture->ok())
            seen.push_back("texture " + std::to_string(texture->result()->width()) + "x" +
                           std::to_string(texture->result()->height()));
        // A failed load still resumes the coroutine, so the sound after it is reached.
        seen.push_back(missing->ok() ? "missing loaded?" : "missing failed");
        if (sound->ok()) seen.push_back("sound");
    }
};

TEST(TextureLoad, CoroutineAwaitsTexturesAndSoundsMadeOnTheGameThread) {
    auto dir = testfiles::scratchDir("texture-load");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 24, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 200, 30, 255));
    ASSERT_EQ(IMG_SavePNG(s, (dir / "resim.png").string().c_str()), 0);
    SDL_FreeSurface(s);
    std::filesystem::copy_file(testfiles::fixture("tone_1s_44k_mono.mp3"), dir / "ses.mp3");

    Time::resetAll();
    const std::string base = "file://" + dir.string() + "/";
    SceneManager::registerScene("texture-load", [base](Scene& scene) {
        auto& l = scene.createObject("loader").addComponent<Loader>();
        l.base = base;
    });
    ASSERT_TRUE(SceneManager::loadImmediately("texture-load"));
    auto* loader = SceneManager::active()->find("loader")->getComponent<Loader>();
    loader->startCoroutine(loader->loadBoth());
    EXPECT_EQ(LocalLoads::count(), 3);

    FrameRunner runner;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // No co_await stands between the notes, so one entry means that all are there. The time limit
    // turns a load that never ends into a failure.
    while (loader->seen.empty() && std::chrono::steady_clock::now() < limit) {
        runner.run(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(loader->seen, (std::vector<std::string>{"texture 24x16", "missing failed", "sound"}));
    EXPECT_EQ(LocalLoads::count(), 0);
    SceneManager::shutdown();
}

}  // namespace
