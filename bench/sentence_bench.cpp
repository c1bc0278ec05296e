// CPU time of one frame of the sentence building scene "COW01" while a word card is being
// dragged, on the demo project's sentences: the frame alone (headless, no pixels) and the frame
// drawn by the software renderer at 1280x720. The pointer sweeps to and fro between the tray and
// the answer row, so the card keeps entering and leaving the row's trigger and passing over the
// other cards; it is never let go, so the sentence never completes.
#include <benchmark/benchmark.h>

#include "bench/activity_scene_bench.h"

#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "game/activities/kinds.h"
#include "game/activities/sentence/controller.h"
#include "game/catalogue/settings_keys.h"

namespace {

using namespace engine;

struct CardInHand : ActivitySceneBench {
    int frame = 0;
    bool ok = false;

    explicit CardInHand(bool draw) {
        if (!open({"Okul", "Cümle Kur", "okul-cumle", game::settingsKey::heceCumleTutorial, "COW01",
                   game::registerActivityKinds},
                  draw, [this](Scene&) { feedPointer(); }))
            return;
        for (int i = 0; i < 30; ++i) step();
        if (auto* c = ctrl()) c->checkPlayable();
        // Dealt in full: the time bar runs from the end of the first deal.
        for (int i = 0; i < 600 && ctrl() && !ctrl()->sureBasladiMi; ++i) step();
        GameObject* card = firstCard();
        if (!card) return;
        hold(screenOf(Vec3(RectTransform::of(*card).worldCenter())));
        step();
        pointer.y += 40;
        step();
        ok = card->parent() && card->parent()->name == "efektKatmani";
    }
    game::sentence::heceCumleController* ctrl() {
        return find<game::sentence::heceCumleController>("heceCumleController");
    }
    GameObject* firstCard() {
        auto* c = ctrl();
        return c && c->itemParent && c->itemParent->childCount() > 0 ? c->itemParent->child(0)
                                                                     : nullptr;
    }
    void dragFrame() {
        // Two seconds from the tray's left down across the row, and two seconds back.
        const int t = frame++ % 240;
        const float k = t < 120 ? t / 120.0f : (240 - t) / 120.0f;
        pointer = {200 + k * 860, 200 + k * 340};
        step();
    }
};

void run(benchmark::State& state, bool draw) {
    CardInHand play(draw);
    if (!play.ok) {
        state.SkipWithError(
            "the sentence was not dealt or the drag did not begin (is build/content there?)");
        return;
    }
    for (auto _ : state) play.dragFrame();
}

void BM_SentenceDragFrameHeadless(benchmark::State& state) {
    run(state, false);
}
void BM_SentenceDragFrameSoftware1280x720(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(BM_SentenceDragFrameHeadless)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_SentenceDragFrameSoftware1280x720)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
