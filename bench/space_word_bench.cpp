// CPU time of one frame of the space word scene "SWR01" at its busiest, on the demo project's
// sounds: the two word buttons up with the time bar counting, the astronaut hopping across the
// bridge and a support's dust burst every second. The frame alone (headless, no pixels) and the
// frame drawn by the software renderer at 1280x720. The astronaut is put back at the start when
// it reaches the far end, and the time bar is kept from running out.
#include <benchmark/benchmark.h>

#include "bench/activity_scene_bench.h"

#include "engine/core/scene_manager.h"
#include "game/activities/kinds.h"
#include "game/activities/space_word/character.h"
#include "game/activities/space_word/controller.h"
#include "game/catalogue/settings_keys.h"

namespace {

using namespace engine;
using game::space_word::platform3charCont;
using game::space_word::spaceWordController;

struct WordsUpAndWalking : ActivitySceneBench {
    bool ok = false;
    int frame = 0;
    float startX = 0;

    explicit WordsUpAndWalking(bool draw) {
        if (!open({"Okul", "Uzay Köprüsü", "okul-kopru", game::settingsKey::spaceWordTutorial,
                   "SWR01", game::registerActivityKinds},
                  draw))
            return;
        for (int i = 0; i < 30; ++i) step();
        if (auto* c = ctrl()) c->checkPlayable();
        for (int i = 0; i < 120 && ctrl() && !ctrl()->asking(); ++i) step();
        if (!ctrl() || !ctrl()->asking()) return;
        if (auto* a = ctrl()->anim.get()) a->setTrigger("Jump");
        platform3charCont::cross = true;
        startX = character()->transform().position().x;
        ok = true;
    }
    ~WordsUpAndWalking() { platform3charCont::cross = false; }
    spaceWordController* ctrl() { return find<spaceWordController>("spaceWordController"); }
    GameObject* character() {
        Scene* s = SceneManager::active();
        return s ? s->find("karakter") : nullptr;
    }
    void playFrame() {
        auto* c = ctrl();
        c->currentTime = c->maxTime;
        GameObject* who = character();
        Vec3 p = who->transform().position();
        if (p.x > startX + 14.4f) who->transform().setPosition({startX, p.y, p.z});
        if (++frame % 60 == 0)
            if (GameObject* support = c->supportItems[size_t(frame / 60 % 3)].get())
                SceneManager::active()->instantiate(c->poofFX, support->transform().position(), 0,
                                                    c->gameCanvas.get());
        step();
    }
};

void run(benchmark::State& state, bool draw) {
    WordsUpAndWalking play(draw);
    if (!play.ok) {
        state.SkipWithError("the space word scene asked no word (is build/content there?)");
        return;
    }
    for (auto _ : state) play.playFrame();
}

void BM_SpaceWordFrameHeadless(benchmark::State& state) {
    run(state, false);
}
void BM_SpaceWordFrameSoftware1280x720(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(BM_SpaceWordFrameHeadless)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_SpaceWordFrameSoftware1280x720)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
