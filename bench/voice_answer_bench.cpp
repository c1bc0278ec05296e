// CPU time of one frame of the voice answer activity "HSS01" at its busiest, on the demo
// project's pictures and sounds: the pupil holds the microphone (the ring pulsing), the
// countdown runs, and every half second a wrong answer is judged (the heard text in red, the
// wrong sound). The frame alone (headless, no pixels) and drawn by the software renderer at
// 1280x720. The recognizer is a quiet stand-in: what it costs is measured by the speech library.
#include <benchmark/benchmark.h>

#include "bench/activity_scene_bench.h"

#include "game/activities/kinds.h"
#include "game/activities/voice_answer/controller.h"
#include "game/activities/voice_answer/speech_button.h"
#include "game/catalogue/settings_keys.h"
#include "game/speech/speech_plugin.h"

namespace {

using game::voice_answer::sescontroller;

class QuietPlugin : public game::SpeechPlugin {
  public:
    void setRecognizerLanguage(const std::string&) override {}
    void setGrammar(const std::vector<std::string>&) override {}
    void startRecognizer(const std::string&) override {}
    void stopRecognizer() override {}
    void setSynthesizer(const std::string&, float, float) override {}
    void speak(const std::string&) override {}
    void stopSpeaking() override {}
    void update() override {}
};

struct VoiceHeld : ActivitySceneBench {
    bool ok = false;
    int frame = 0;

    explicit VoiceHeld(bool draw) {
        game::setSpeechPlugin(std::make_unique<QuietPlugin>());
        engine::Settings::instance().setInt(game::settingsKey::selectPlugin, 1);
        if (!open({"Hayvanlar", "Söyle Bakalım", "hayvan-soyle", game::settingsKey::sesKomuTutorial,
                   "HSS01", game::registerActivityKinds},
                  draw))
            return;
        for (int i = 0; i < 30; ++i) step();
        auto* c = ctrl();
        if (!c) return;
        c->checkPlayable();
        for (int i = 0; i < 180; ++i) step();  // the first question is up
        c->micConnected = true;                // the bench machine may have no capture device
        c->seppechbutton->mobileDownControl();
        ok = c->oyunBasladiMi && c->seppechbutton->effect->activeSelf();
    }
    ~VoiceHeld() { game::setSpeechPlugin(nullptr); }
    sescontroller* ctrl() { return find<sescontroller>("sescontroller"); }
    void playFrame() {
        auto& c = *ctrl();
        c.currentTime = 20;  // never times out
        if (++frame % 30 == 0) c.soruCevapla("zebra");
        step();
    }
};

void run(benchmark::State& state, bool draw) {
    VoiceHeld held(draw);
    if (!held.ok) {
        state.SkipWithError("the first question did not come up (is build/content there?)");
        return;
    }
    for (auto _ : state) held.playFrame();
}

void BM_VoiceAnswerBusiestFrameHeadless(benchmark::State& state) {
    run(state, false);
}
void BM_VoiceAnswerBusiestFrameSoftware1280x720(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(BM_VoiceAnswerBusiestFrameHeadless)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_VoiceAnswerBusiestFrameSoftware1280x720)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
