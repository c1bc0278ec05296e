// CPU time of one frame of the matching scene "HWL01" while a word card is being dragged, on the
// demo project's pictures and sounds: the frame alone (headless, no pixels) and the frame drawn
// by the software renderer at 1280x720. The pointer sweeps to and fro across the picture row, so
// the card keeps entering and leaving picture triggers and passing over the other word cards.
#include <benchmark/benchmark.h>

#include "bench/activity_scene_bench.h"

#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "game/activities/kinds.h"
#include "game/activities/matching/controller.h"
#include "game/catalogue/settings_keys.h"

namespace {

using namespace engine;

struct CardInHand : ActivitySceneBench {
    int frame = 0;
    bool ok = false;

    explicit CardInHand(bool draw) {
        if (!open({"Hayvanlar", "Eşleştir", "hayvan-esle", game::settingsKey::tutorialEsbul,
                   "HWL01", game::registerActivityKinds},
                  draw, [this](Scene&) { feedPointer(); }))
            return;
        for (int i = 0; i < 30; ++i) step();
        if (auto* c = ctrl()) c->checkPlayable();
        for (int i = 0; i < 200 && ctrl() && !ctrl()->dogruCevap; ++i) step();
        GameObject* card = firstWordCard();
        if (!card) return;
        // Press on the card and carry it off; the drag begins past the threshold.
        hold(screenOf(Vec3(RectTransform::of(*card).worldCenter())));
        step();
        pointer.y += 40;
        step();
        // A card in hand leaves its row for the layer it is dragged in, in front of the rest.
        ok = card->parent() && card->parent() != ctrl()->txtItemParent.get();
    }
    game::matching::eslestirController* ctrl() {
        return find<game::matching::eslestirController>("control");
    }
    GameObject* firstWordCard() {
        auto* c = ctrl();
        return c && c->txtItemParent && c->txtItemParent->childCount() > 0
                   ? c->txtItemParent->child(0)
                   : nullptr;
    }
    void dragFrame() {
        // Two seconds across the picture row and two seconds back.
        const int t = frame++ % 240;
        const float k = t < 120 ? t / 120.0f : (240 - t) / 120.0f;
        pointer = {180 + k * 920, 300 + k * 140};
        step();
    }
};

void run(benchmark::State& state, bool draw) {
    CardInHand play(draw);
    if (!play.ok) {
        state.SkipWithError(
            "the matching board did not come up or the drag did not begin (is build/content "
            "there?)");
        return;
    }
    for (auto _ : state) play.dragFrame();
}

void BM_MatchingDragFrameHeadless(benchmark::State& state) {
    run(state, false);
}
void BM_MatchingDragFrameSoftware1280x720(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(BM_MatchingDragFrameHeadless)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_MatchingDragFrameSoftware1280x720)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
