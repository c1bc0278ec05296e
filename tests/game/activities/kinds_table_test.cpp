// The kinds table is the one place that says what a question of each kind needs: the menu's
// launch count and the activity's own pruning must agree on it for every kind.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/scene_manager.h"
#include "game/activities/kinds.h"
#include "game/activity/activity_controller.h"
#include "game/activity/tutorial_controller.h"
#include "game/menu/game_menu_controller.h"
#include "tests/game/activity/activity_fixture.h"

namespace acttest {
namespace {

class KindsTableTest : public ActivityTest {
  protected:
    void SetUp() override {
        ActivityTest::SetUp();
        game::registerActivityKinds();
    }

    /// Every mix of picture, sound and text, each medium a real file; `n` questions in all
    /// (the mixes repeat), so a kind with an exact count can be given exactly that many.
    std::vector<Q> everyMix(int n) {
        std::vector<Q> qs;
        for (int i = 0; i < n; ++i) {
            const int mix = i % 8;
            const std::string w = "w" + std::to_string(i);
            Q q;
            q.text = (mix & 4) ? w : "";
            if (mix & 1) q.imageName = png(w + ".png");
            if (mix & 2) q.soundName = mp3(w + ".mp3");
            qs.push_back(q);
        }
        return qs;
    }

    int menuCount() {
        game::gameMenuController menu;
        menu.fileControl();
        return menu.AvailableCounter;
    }
};

TEST_F(KindsTableTest, EveryCodeHasOneRowAndAScene) {
    const std::set<std::string> codes = {"MGL01", "HWL01", "DQQ01", "COW01", "KKW01", "PGG02",
                                         "SR01",  "PGG01", "SWR01", "HSS01", "VL01"};
    std::set<std::string> seen;
    for (const auto& k : game::activityKinds()) {
        EXPECT_TRUE(seen.insert(k.code).second) << k.code << " twice";
        EXPECT_TRUE(engine::SceneManager::has(k.code)) << k.code;
        EXPECT_EQ(game::findActivityKind(k.code), &k);
    }
    EXPECT_EQ(seen, codes);
    EXPECT_EQ(game::findActivityKind("XYZ01"), nullptr);
}

// What the menu counts for an activity is exactly what its scene keeps after pruning, for the
// kinds that have a scene; the others keep by the same row.
TEST_F(KindsTableTest, AQuestionTheMenuCountsIsOneItsActivityKeeps) {
    for (const auto& kind : game::activityKinds()) {
        SCOPED_TRACE(kind.code);
        const int n = kind.exactQuestionCount > 0 ? kind.exactQuestionCount : 16;
        catalogue({{"U", "Etkinlik", "k", kind.code, everyMix(n)}});
        auto& questions = firebaseController::proje->units->back().csms->back().questions.value();
        for (auto& q : questions)
            if (q.text && q.text->empty()) q.text.reset();  // no text at all
        const int counted = menuCount();
        EXPECT_GT(counted, 0);

        int kept = 0;
        for (const auto& q : questions)
            kept += kind.keeps(q.imageName.has_value(), q.soundName.has_value(), q.text);
        EXPECT_EQ(kept, counted) << "the row's keep rule";

        if (!kind.build) continue;
        SceneManager::load(kind.code);
        frames(2);
        game::ActivityController* ctrl = nullptr;
        scene().forEach([&](engine::GameObject& o) {
            if (!ctrl) ctrl = o.getComponent<game::ActivityController>();
        });
        ASSERT_NE(ctrl, nullptr);
        run(0.2);
        EXPECT_EQ(static_cast<int>(ctrl->questionCount()), counted) << "the scene's pruning";
        game::TutorialController* tutorial = nullptr;
        scene().forEach([&](engine::GameObject& o) {
            if (!tutorial) tutorial = o.getComponent<game::TutorialController>();
        });
        ASSERT_NE(tutorial, nullptr);
        EXPECT_EQ(tutorial->settingsKey(), kind.tutorialKey)
            << "the row names the scene's tutorial";
        SceneManager::shutdown();
    }
}

}  // namespace
}  // namespace acttest
