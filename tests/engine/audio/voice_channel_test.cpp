// Voices take turns on one channel, music sinks under them, and the program's trip to the
// background holds every sound until it comes back.
#include <gtest/gtest.h>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_player.h"
#include "engine/core/time.h"
#include "tests/engine/audio/audio_test_files.h"

using namespace engine;

namespace {

std::shared_ptr<AudioClip> wavClip(double seconds) {
    const auto bytes = testfiles::makeWav(44100, 1, 16, seconds);
    std::string error;
    auto clip = AudioClip::loadMemory(bytes.data(), bytes.size(), error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

class VoiceChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AudioBackend::close();
        Time::resetAll();
    }
    void TearDown() override { AudioPlayer::setApplicationPaused(false); }
    // One frame of `seconds`: every player's per-frame update, as AudioSource gives it.
    void frame(double seconds, std::initializer_list<AudioPlayer*> players) {
        Time::beginFrame(seconds);
        for (AudioPlayer* p : players) p->update();
    }
    static AudioPlayer& voice(AudioPlayer& p, std::shared_ptr<AudioClip> clip) {
        p.setRole(AudioRole::Voice);
        p.setClip(std::move(clip));
        return p;
    }
};

TEST_F(VoiceChannelTest, VoicesTakeTurnsInTheOrderAsked) {
    AudioPlayer tutorial, instruction, word;
    voice(tutorial, wavClip(1.0));
    voice(instruction, wavClip(0.5));
    voice(word, wavClip(0.3));
    tutorial.play();
    instruction.play();
    word.play();
    instruction.play();  // asked again while waiting: keeps its place, is not doubled
    EXPECT_TRUE(AudioPlayer::voiceSpeaking());
    EXPECT_FALSE(tutorial.isQueued());
    EXPECT_TRUE(instruction.isQueued());
    EXPECT_TRUE(word.isQueued());
    EXPECT_EQ(AudioPlayer::voicesQueued(), 2u);
    // Waiting counts as playing, so "wait until it has finished" waits for the turn too.
    EXPECT_TRUE(instruction.isPlaying());
    EXPECT_EQ(instruction.time(), 0);

    // At most one voice sounds at any moment: step through and watch who speaks.
    std::vector<const AudioPlayer*> order;
    for (int i = 0; i < 150; ++i) {
        frame(1.0 / 60, {&tutorial, &instruction, &word});
        int sounding = 0;
        for (AudioPlayer* p : {&tutorial, &instruction, &word}) {
            if (p->isPlaying() && !p->isQueued()) {
                ++sounding;
                if (order.empty() || order.back() != p) order.push_back(p);
            }
        }
        ASSERT_LE(sounding, 1) << "frame " << i;
    }
    EXPECT_EQ(order, (std::vector<const AudioPlayer*>{&tutorial, &instruction, &word}));
    EXPECT_FALSE(AudioPlayer::voiceSpeaking());
    EXPECT_EQ(AudioPlayer::voicesQueued(), 0u);
    // The word started only once the instruction had ended (1.0 + 0.5 s in).
    EXPECT_GE(word.lastPlayedRealtime(), 1.5 - 1e-9);
}

TEST_F(VoiceChannelTest, AStoppedOrDestroyedVoiceGivesUpItsTurn) {
    AudioPlayer first, second;
    voice(first, wavClip(1.0));
    voice(second, wavClip(1.0));
    {
        AudioPlayer gone;
        voice(gone, wavClip(1.0));
        first.play();
        gone.play();
        second.play();
        EXPECT_EQ(AudioPlayer::voicesQueued(), 2u);
    }
    EXPECT_EQ(AudioPlayer::voicesQueued(), 1u);
    first.stop();  // the speaker stops: the next waiting voice starts at once
    EXPECT_FALSE(second.isQueued());
    EXPECT_TRUE(second.isPlaying());
    frame(0.5, {&first, &second});
    EXPECT_NEAR(second.time(), 0.5, 1e-6);

    // Effects are never queued, nor is a one-shot on a voice's source (a "right" sound).
    AudioPlayer tap;
    tap.setClip(wavClip(0.2));
    tap.play();
    EXPECT_FALSE(tap.isQueued());
    EXPECT_TRUE(tap.isPlaying());
    AudioPlayer feedback;
    voice(feedback, wavClip(1.0));
    feedback.playOneShot(wavClip(0.2));
    EXPECT_FALSE(feedback.isQueued());
    EXPECT_TRUE(feedback.isPlaying());
    EXPECT_EQ(feedback.time(), 0);  // its own voice clip has not started
}

TEST_F(VoiceChannelTest, MusicDucksWhileAVoiceSpeaksAndComesBackAfter) {
    AudioPlayer music, speech;
    music.setRole(AudioRole::Music);
    music.setClip(wavClip(1.0));
    music.setLoop(true);
    music.setVolume(0.8f);
    music.play();
    voice(speech, wavClip(0.5));
    EXPECT_FLOAT_EQ(music.effectiveVolume(), 0.8f);
    speech.play();
    for (int i = 0; i < 20; ++i) frame(1.0 / 60, {&music, &speech});
    EXPECT_NEAR(music.effectiveVolume(), 0.8f * AudioPlayer::duckLevel(), 1e-5);
    for (int i = 0; i < 40; ++i) frame(1.0 / 60, {&music, &speech});
    EXPECT_FALSE(speech.isPlaying());
    EXPECT_FLOAT_EQ(music.effectiveVolume(), 0.8f);
    EXPECT_TRUE(music.isPlaying());
}

TEST_F(VoiceChannelTest, TheBackgroundHoldsEverySoundWhereItWas) {
    AudioPlayer music, speech, paused;
    music.setRole(AudioRole::Music);
    music.setClip(wavClip(2.0));
    music.play();
    voice(speech, wavClip(1.0));
    speech.play();
    paused.setClip(wavClip(1.0));
    paused.play();
    paused.pause();  // paused by the game itself: coming back must not start it
    frame(0.25, {&music, &speech, &paused});

    AudioPlayer::setApplicationPaused(true);
    EXPECT_FALSE(music.isPlaying());
    EXPECT_FALSE(speech.isPlaying());
    frame(5, {&music, &speech, &paused});
    EXPECT_NEAR(speech.time(), 0.25, 1e-6);
    AudioPlayer late;
    late.setClip(wavClip(1.0));
    late.play();  // played while away: silent
    EXPECT_EQ(late.effectiveVolume(), 0);

    AudioPlayer::setApplicationPaused(false);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(speech.isPlaying());
    EXPECT_TRUE(paused.isPaused());
    EXPECT_EQ(late.effectiveVolume(), 1);
    frame(0.5, {&music, &speech, &paused});
    EXPECT_NEAR(speech.time(), 0.75, 1e-6);
}

TEST_F(VoiceChannelTest, LastClipTellsWhatAOneShotPlayedAndWhen) {
    AudioPlayer source;
    auto pop = wavClip(0.1);
    EXPECT_EQ(source.lastClip(), nullptr);
    frame(2, {&source});
    source.playOneShot(pop);
    EXPECT_EQ(source.lastClip(), pop);
    EXPECT_EQ(source.clip(), nullptr);  // the one-shot leaves no main clip behind
    EXPECT_NEAR(source.lastPlayedRealtime(), 2, 1e-9);
    frame(1, {&source});
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.lastClip(), pop);  // still told after it has ended
}

}  // namespace
