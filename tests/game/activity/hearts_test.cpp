// The hearts: a row of full hearts over empty ones, lost from the last to the first with a
// burst at each, never below none.
#include "game/activity/hearts.h"

#include "tests/game/activity/activity_fixture.h"
#include "tests/game/activity/probe_activity.h"

namespace acttest {
namespace {

class HeartsTest : public ActivityTest {
  protected:
    void SetUp() override {
        ActivityTest::SetUp();
        registerProbeScene();
        catalogue({{"U", "Etkinlik", "k", "TST01", pictureQuestions(1)}});
        SceneManager::loadImmediately("TST01");
        run(1.2);
    }
    std::vector<std::string> shown() {
        std::vector<std::string> names;
        for (const char* n : {"can1", "can2", "can3", "can4"})
            if (scene().find(n)) names.push_back(n);
        return names;
    }
    size_t bursts() { return scene().findAll("kalpExpFx").size(); }
    game::Hearts hearts;
};

TEST_F(HeartsTest, LostFromTheLastIconWithABurstEachAndNeverBelowNone) {
    GameObject& row = game::buildHearts(
        scene(), scene().find("Canvas"), hearts, 4,
        {.row = "canlar", .slotPrefix = "canYeri", .fullPrefix = "can", .firstIndex = 1});
    EXPECT_EQ(row.childCount(), 4u);
    ASSERT_TRUE(scene().find("canYeri4"));
    EXPECT_EQ(hearts.left, 4);
    EXPECT_EQ(shown(), (std::vector<std::string>{"can1", "can2", "can3", "can4"}));

    EXPECT_EQ(hearts.lose(scene()), 3);
    EXPECT_EQ(shown(), (std::vector<std::string>{"can1", "can2", "can3"}));
    EXPECT_EQ(bursts(), 1u);
    hearts.lose(scene());
    hearts.lose(scene());
    EXPECT_EQ(hearts.lose(scene()), 0);
    EXPECT_TRUE(hearts.gone());
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(bursts(), 4u);
    // A loss with no heart left changes nothing and bursts nowhere.
    EXPECT_EQ(hearts.lose(scene()), 0);
    EXPECT_EQ(bursts(), 4u);
    run(2.2);
    EXPECT_EQ(bursts(), 0u);  // each burst goes after its life

    hearts.reset(4);
    EXPECT_EQ(shown().size(), 4u);
}

}  // namespace
}  // namespace acttest
