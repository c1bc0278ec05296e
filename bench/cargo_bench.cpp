// CPU time of one frame of the cargo letters "KKW01" at its busiest, on the demo project's fruit
// words: in every measured frame a crate is tapped, a right one starting its glide with a burst
// or a wrong one shaking with its burst (never the wrong tap that would lose the word), while the
// earlier glides and bursts still run. The quiet stretches between words (the 5 s after a
// completed word, the next word being dealt) are stepped outside the timing. The frame alone
// (headless, no pixels) and the frame drawn by the software renderer at 1280x720.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/activity_scene_bench.h"

#include "engine/ui/button.h"
#include "game/activities/cargo/controller.h"
#include "game/activities/kinds.h"

namespace {

using namespace engine;
using game::cargo::kargoController;

struct CargoTapping : ActivitySceneBench {
    bool ok = false;
    int frame = 0;
    std::vector<std::shared_ptr<kargoController::soruClass>> words;

    explicit CargoTapping(bool draw) {
        if (!open({"Meyveler", "Kargo Harfleri", "meyve-kargo", "kargoTutorial", "KKW01",
                   game::registerActivityKinds},
                  draw))
            return;
        for (int i = 0; i < 30; ++i) step();
        auto* c = ctrl();
        if (!c || c->soruList.empty()) return;
        words = c->soruList;  // dealt again and again, so play never reaches the end
        c->checkPlayable();
        ok = waitBusy(600);
    }
    kargoController* ctrl() { return find<kargoController>("kargoController"); }
    bool busy() {
        auto* c = ctrl();
        return c && c->slotsReady && !c->kelimeBitti && !c->oyunBitti;
    }
    bool waitBusy(int maxFrames) {
        for (int i = 0; i < maxFrames && !busy(); ++i) {
            auto* c = ctrl();
            if (c && c->soruList.size() < 2)
                for (const auto& w : words)
                    if (std::find(c->soruList.begin(), c->soruList.end(), w) == c->soruList.end())
                        c->soruList.push_back(w);
            step();
        }
        return busy();
    }
    GameObject* crate(bool right) {
        auto& c = *ctrl();
        const std::string& want = c.current->letters[size_t(c.lettersCevapSayisi)];
        for (auto& h : c.objList) {
            GameObject* box = h.get();
            auto* b = box ? box->getComponent<Button>() : nullptr;
            if (b && b->enabled() && (box->name == want) == right) return box;
        }
        return nullptr;
    }
    void busyFrame() {
        auto& c = *ctrl();
        const bool wrongAllowed = c.wrongCount + 1 < c.letterCount;
        GameObject* box = crate(frame++ % 2 == 0 || !wrongAllowed);
        if (box) c.cevapVer(*box);
        step();
    }
};

void run(benchmark::State& state, bool draw) {
    CargoTapping game(draw);
    if (!game.ok) {
        state.SkipWithError("no word was dealt (is build/content there?)");
        return;
    }
    for (auto _ : state) {
        if (!game.busy()) {
            state.PauseTiming();
            const bool again = game.waitBusy(1200);
            state.ResumeTiming();
            if (!again) {
                state.SkipWithError("the next word never came");
                return;
            }
        }
        game.busyFrame();
    }
}

void BM_CargoBusiestFrameHeadless(benchmark::State& state) {
    run(state, false);
}
void BM_CargoBusiestFrameSoftware1280x720(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(BM_CargoBusiestFrameHeadless)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CargoBusiestFrameSoftware1280x720)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
