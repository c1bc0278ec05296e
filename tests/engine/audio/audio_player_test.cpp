/*
 * Tests AudioPlayer in two settings. With the backend closed, position and end follow the engine
 * clock, so a test moves time by hand and gets exact answers. With the mixer open, sounds take
 * SDL_mixer channels and run in real time, so those tests count channels, wait in bounded loops
 * and call update() where a player has to catch up with a change. The backend, the clock and the
 * scene manager are global, so the fixtures reset what they use before each test.
 */
#include "engine/audio/audio_player.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_source.h"
#include "engine/core/frame.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "tests/engine/audio/audio_test_files.h"

using namespace engine;

namespace {

// Uses EXPECT because ASSERT needs a function returning void. A failed load therefore reaches the
// caller as a null clip.
std::shared_ptr<AudioClip> wavClip(double seconds) {
    const auto bytes = testfiles::makeWav(44100, 1, 16, seconds);
    std::string error;
    auto clip = AudioClip::loadMemory(bytes.data(), bytes.size(), error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

void advance(double seconds) {
    Time::beginFrame(seconds);
}

class NullPlayer : public ::testing::Test {
  protected:
    // Closing the backend is what puts players on the engine clock; resetting the time keeps one
    // test's advances out of the next.
    void SetUp() override {
        AudioBackend::close();
        Time::resetAll();
    }
    std::shared_ptr<AudioClip> oneSecond = wavClip(1.0);
};

TEST_F(NullPlayer, PlaysForTheClipLengthOnTheEngineClock) {
    AudioPlayer p;
    EXPECT_FALSE(p.isPlaying());
    p.play();  // no clip: nothing to play
    EXPECT_FALSE(p.isPlaying());
    p.setClip(oneSecond);
    p.play();
    EXPECT_TRUE(p.isPlaying());
    advance(0.9);
    EXPECT_TRUE(p.isPlaying());
    EXPECT_NEAR(p.time(), 0.9, 1e-6);
    // The total is now 1.1 s, past the end. No update() is called: isPlaying() and time() must
    // work this out from the clock, and time() falls back to 0.
    advance(0.2);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(p.time(), 0);
}

TEST_F(NullPlayer, PlayAgainRestartsFromTheStart) {
    AudioPlayer p;
    p.setClip(oneSecond);
    p.play();
    advance(0.8);
    p.play();
    // Without a restart the clip would stand at 1.6 s and have ended. Counted from the second
    // play() it is at 0.8 s, and the next step takes it to 1.1 s.
    advance(0.8);
    EXPECT_TRUE(p.isPlaying());
    advance(0.3);
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(NullPlayer, PauseHoldsThePosition) {
    AudioPlayer p;
    p.setClip(oneSecond);
    p.play();
    advance(0.4);
    p.pause();
    EXPECT_FALSE(p.isPlaying());
    EXPECT_TRUE(p.isPaused());
    advance(10);
    EXPECT_NEAR(p.time(), 0.4, 1e-6);
    p.unPause();
    EXPECT_TRUE(p.isPlaying());
    // The ten paused seconds must not count: 0.4 + 0.5 gives 0.9 s.
    advance(0.5);
    EXPECT_TRUE(p.isPlaying());
    EXPECT_NEAR(p.time(), 0.9, 1e-6);
    advance(0.2);
    EXPECT_FALSE(p.isPlaying());
    // Stop ends a pause: unPause afterwards plays nothing.
    p.play();
    p.pause();
    p.stop();
    p.unPause();
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(NullPlayer, LoopingNeverStopsAndWrapsItsTime) {
    AudioPlayer p;
    p.setClip(oneSecond);
    p.setLoop(true);
    p.play();
    advance(10.25);
    EXPECT_TRUE(p.isPlaying());
    EXPECT_NEAR(p.time(), 0.25, 1e-6);
    p.stop();
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(NullPlayer, LoopChangedMidPassAppliesAtOnce) {
    AudioPlayer p;
    p.setClip(oneSecond);
    p.play();
    advance(0.5);
    p.setLoop(true);  // switched on while playing once: goes round
    advance(2.0);
    EXPECT_TRUE(p.isPlaying());
    EXPECT_NEAR(p.time(), 0.5, 1e-6);
    // By now 2.5 s have passed since play(), more than the clip's length. Switching the loop off
    // must count from the current pass, at 0.5 s, or the clip would end at once. The next steps
    // reach 0.95 s and then 1.05 s.
    p.setLoop(false);  // this pass plays to its end, then stops
    advance(0.45);
    EXPECT_TRUE(p.isPlaying());
    advance(0.1);
    EXPECT_FALSE(p.isPlaying());
    p.setLoop(true);  // a clip that has ended stays ended
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(NullPlayer, OneShotsOverlapWithoutReplacingTheClip) {
    AudioPlayer p;
    auto twoSeconds = wavClip(2.0);
    p.playOneShot(oneSecond);
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(p.clip(), nullptr);
    advance(0.5);
    p.playOneShot(twoSeconds);  // sounds until 2.5 s
    advance(0.7);
    EXPECT_TRUE(p.isPlaying());
    p.pause();
    advance(5);
    p.unPause();
    // The pause came at 1.2 s of playing time, after the first one-shot had ended. The five
    // seconds away are left out, so this step reaches 2.4 s, just short of the second one's end at
    // 2.5 s.
    advance(1.2);
    EXPECT_TRUE(p.isPlaying());
    advance(0.2);
    EXPECT_FALSE(p.isPlaying());

    p.setClip(oneSecond);
    p.play();
    p.playOneShot(twoSeconds);
    p.stop();  // stops the one-shots too
    EXPECT_FALSE(p.isPlaying());
}

class MixerPlayer : public ::testing::Test {
  protected:
    void SetUp() override {
        Time::resetAll();
        // open() returns the kind it really got, so a fallback shows here. A fatal failure in
        // SetUp keeps the test body from running.
        ASSERT_EQ(AudioBackend::open(AudioBackendKind::Mixer), AudioBackendKind::Mixer)
            << "SDL's dummy audio driver should open";
    }
    void TearDown() override { AudioBackend::close(); }
};

TEST_F(MixerPlayer, EverySourceGetsItsOwnChannel) {
    auto clip = wavClip(5.0);
    std::vector<std::unique_ptr<AudioPlayer>> players;
    for (int i = 0; i < 40; ++i) {
        players.push_back(std::make_unique<AudioPlayer>());
        players.back()->setClip(clip);
        players.back()->play();
    }
    // SDL_mixer starts with 8 channels, so 40 players at once force the backend to allocate more.
    EXPECT_GE(AudioBackend::allocatedChannels(), 40);
    EXPECT_EQ(Mix_Playing(-1), 40);
    for (auto& p : players) EXPECT_TRUE(p->isPlaying());
    players[3]->pause();
    EXPECT_FALSE(players[3]->isPlaying());
    // Mix_Playing(-1) still counts a paused channel, so only Mix_Paused(-1) can show that the
    // pause reached the mixer.
    EXPECT_EQ(Mix_Paused(-1), 1);
    players[3]->unPause();
    EXPECT_TRUE(players[3]->isPlaying());
    players[3]->playOneShot(clip);
    EXPECT_EQ(Mix_Playing(-1), 41);
    // Players 10 to 39 go. The ten left hold a channel each, and player 3 has a second one for its
    // one-shot, which makes 11.
    players.resize(10);  // destroyed players halt and give their channels back
    EXPECT_EQ(Mix_Playing(-1), 11);
    players[0]->stop();
    EXPECT_FALSE(players[0]->isPlaying());

    // Looping switched off mid-play: the rest of the pass plays once, then the channel stops.
    auto shortClip = wavClip(0.05);
    AudioPlayer once;
    once.setClip(shortClip);
    once.setLoop(true);
    once.play();
    once.setLoop(false);
    EXPECT_TRUE(once.isPlaying());
    // The limit of 200 rounds, about a second, turns a channel that never stops into a failure
    // instead of a hang.
    for (int i = 0; i < 200 && once.isPlaying(); ++i)
        SDL_Delay(5);  // the dummy device plays in real time
    EXPECT_FALSE(once.isPlaying());
    // Switched on mid-pass: the pass ends and update() carries it into looping play.
    once.play();
    once.setLoop(true);
    SDL_Delay(150);
    EXPECT_TRUE(once.isPlaying());
    // The 50 ms pass was started without looping and is over after 150 ms. The player still
    // reports playing because the loop is on, but sound only goes on once update() restarts it, so
    // a looping player needs its regular update().
    once.update();
    SDL_Delay(150);
    EXPECT_TRUE(once.isPlaying());
    once.update();
    EXPECT_TRUE(once.isPlaying()) << "looping play keeps the channel busy";
    once.stop();

    const int channels = AudioBackend::allocatedChannels();
    // Ten channels are busy here: nine players, as player 0 was stopped, and the one-shot. Adding
    // 25 makes 35, which fits in the 40 or more already allocated.
    for (int i = 0; i < 25; ++i) {
        players.push_back(std::make_unique<AudioPlayer>());
        players.back()->setClip(clip);
        players.back()->play();
    }
    EXPECT_EQ(AudioBackend::allocatedChannels(), channels) << "released channels are reused";
}

TEST_F(MixerPlayer, SourceStopsWhenItsObjectIsSwitchedOffOrDestroyed) {
    auto clip = wavClip(5.0);
    // The scene builder captures the clip by value, so the registered function keeps its own hold
    // on it.
    SceneManager::registerScene("audio-scene", [clip](Scene& s) {
        auto& a = s.createObject("music").addComponent<AudioSource>();
        a.setClip(clip);
        a.setLoop(true);
        a.playOnAwake = true;
        s.createObject("voice").addComponent<AudioSource>().setClip(clip);
    });
    ASSERT_TRUE(SceneManager::loadImmediately("audio-scene"));
    FrameRunner runner;
    runner.run(1.0 / 60);
    Scene& scene = *SceneManager::active();
    auto* music = scene.find("music")->getComponent<AudioSource>();
    auto* voice = scene.find("voice")->getComponent<AudioSource>();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(voice->isPlaying());
    voice->play();
    EXPECT_EQ(Mix_Playing(-1), 2);

    // Switching the object off must silence it at once, with no frame run in between; switching it
    // on starts it again just as directly.
    music->gameObject().setActive(false);
    EXPECT_FALSE(music->isPlaying());
    music->gameObject().setActive(true);  // plays on awake again
    EXPECT_TRUE(music->isPlaying());

    // The count is taken after a frame has run, when the destroyed source must have given its
    // channel back. The voice pointer must not be used from here on.
    scene.destroy(voice->gameObject());
    runner.run(1.0 / 60);
    EXPECT_EQ(Mix_Playing(-1), 1);
    SceneManager::shutdown();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

}  // namespace

namespace {

void waitForLocalLoads() {
    // Gives up after 500 rounds without reporting it, so callers check ready() or failed()
    // themselves. The drain below also serves a count that is already zero on entry, when the loop
    // never runs.
    for (int i = 0; i < 500 && LocalLoads::count() > 0; ++i) MainThread::waitAndDrain(0.01);
    MainThread::drain();
}

TEST_F(MixerPlayer, MusicDecodedInTheBackgroundPlaysOnceItIsIn) {
    const auto dir = testfiles::scratchDir("background-music");
    const std::string path = (dir / "theme.wav").string();
    testfiles::writeBytes(path, testfiles::makeWav(22050, 1, 16, 2.0));
    auto clip = AudioClip::loadFileInBackground(path);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), path);
    AudioPlayer p;
    p.setClip(clip);
    p.setLoop(true);
    p.play();  // asked for while it may still be decoding
    EXPECT_TRUE(p.isPlaying());
    waitForLocalLoads();
    ASSERT_TRUE(clip->ready());
    EXPECT_NEAR(clip->length(), 2.0, 0.01);
    // The player asked for the clip before it was known to be decoded. After the load, update()
    // must leave it on exactly one channel, neither silent nor started twice.
    p.update();
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(Mix_Playing(-1), 1);

    // A file that does not decode leaves an empty clip that never plays.
    testfiles::writeBytes((dir / "bad.mp3").string(), {'I', 'D', '3', 0, 1, 2});
    auto bad = AudioClip::loadFileInBackground((dir / "bad.mp3").string());
    AudioPlayer q;
    q.setClip(bad);
    q.play();
    waitForLocalLoads();
    EXPECT_TRUE(bad->failed());
    q.update();
    EXPECT_FALSE(q.isPlaying());
    EXPECT_EQ(bad->frames(), 0u);
    EXPECT_EQ(Mix_Playing(-1), 1);
}

// The next scene asking for the theme the last one still holds gets that clip, not a second
// decode of it; once nothing holds it, it is decoded anew. The live count follows the clips.
TEST_F(MixerPlayer, MusicStillHeldIsSharedNotDecodedAgain) {
    const auto dir = testfiles::scratchDir("shared-music");
    const std::string path = (dir / "theme.wav").string();
    testfiles::writeBytes(path, testfiles::makeWav(44100, 2, 16, 1.0));
    // The live count covers the whole process, so the checks compare against this starting value.
    const size_t before = AudioClip::liveBytes();
    auto first = AudioClip::loadFileInBackground(path);
    auto second = AudioClip::loadFileInBackground(path);
    EXPECT_EQ(first, second);
    waitForLocalLoads();
    ASSERT_TRUE(first->ready());
    EXPECT_GE(AudioClip::liveBytes() - before, first->frames() * 4);
    // One decode is 44100 frames of 4 bytes, 176400 in all. The 64 KiB of slack is less than that,
    // so a second copy of the audio would break the limit.
    EXPECT_LT(AudioClip::liveBytes() - before, first->frames() * 4 + 64 * 1024);
    std::weak_ptr<AudioClip> gone = first;
    first.reset();
    second.reset();
    // The decoding thread lets go of its own hold just after it finishes.
    for (int i = 0; i < 500 && !gone.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(AudioClip::liveBytes(), before);
    auto again = AudioClip::loadFileInBackground(path);
    waitForLocalLoads();
    EXPECT_TRUE(again->ready());
    EXPECT_NEAR(again->length(), 1.0, 0.01);
}

TEST_F(MixerPlayer, ThemeStartedBeforeTheDeviceOpenedMovesOntoIt) {
    AudioBackend::close();
    AudioPlayer p;
    p.setClip(wavClip(3.0));
    p.setLoop(true);
    p.play();
    ASSERT_TRUE(p.isPlaying());
    ASSERT_EQ(AudioBackend::open(AudioBackendKind::Mixer), AudioBackendKind::Mixer);
    EXPECT_EQ(Mix_Playing(-1), 0);
    // Opening the device does not move sounds already playing on the engine clock; the player's
    // own update() does, which is why the mixer count is 0 before it and 1 after.
    p.update();
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_TRUE(p.isPlaying());
    p.stop();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

}  // namespace
