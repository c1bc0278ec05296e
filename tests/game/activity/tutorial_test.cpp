// The spoken tutorial: typing pace, the waits for the voice and the animation, the settings key,
// and the information panel.
#include <filesystem>

#include "engine/platform/app_paths.h"
#include "game/activities/kinds.h"
#include "game/activity/scene_pieces.h"
#include "game/activity/tutorials.h"
#include "game/catalogue/settings_keys.h"
#include "tests/game/activity/activity_fixture.h"

namespace acttest {
namespace {

using game::TutorialController;

// Silence of a chosen length: 4 seconds is 176400 samples. The tests care only about how long a
// voice lasts, so they can set its end without a sound file.
std::shared_ptr<AudioClip> silenceOf(double sec) {
    std::vector<float> samples(static_cast<size_t>(sec * 44100), 0.0f);
    return AudioClip::fromSamples(samples.data(), samples.size(), 44100, "voice");
}

// The result refers to the row that the lookup returned, not to a copy, so a test that wants to
// change a kind must copy it first. The code must be one that the lookup knows.
const game::ActivityKind& kind(const char* code) {
    const game::ActivityKind* k = game::findActivityKind(code);
    EXPECT_TRUE(k) << code;
    return *k;
}

// The kind each tutorial class plays in.
template <class T>
constexpr const char* kCode = nullptr;
// TutorialTest::open looks up its kind here. A tutorial class without a specialization gets the
// null code above and so cannot be opened that way.
template <>
constexpr const char* kCode<game::kartTutorial> = "MGL01";
template <>
constexpr const char* kCode<game::esbulTutorial> = "HWL01";
template <>
constexpr const char* kCode<game::droneTutorial> = "DQQ01";
template <>
constexpr const char* kCode<game::sesKomuTutorial> = "HSS01";

// Plain ASCII, so size() in bytes is also the number of characters, which the pace checks rely on.
const std::string k25 = "Kartlara iyi bak, haydi!!";  // 25 characters

// Each test opens a scene with its own lines and measures, in game time, when the shown text
// changes. The text alone marks the steps: empty before a line, its first letter when typing
// begins, empty again when the line is cleared.
class TutorialTest : public ActivityTest {
  public:
    /// A scene with tutorial class T, its panel and the given lines; line `hintLine` gets the
    /// tap hint as its animation.
    template <class T>
    void open(std::vector<game::TutorialLine> lines, bool withInfo = false, int hintLine = -1) {
        // The arguments are captured by value, because the registered builder stays behind after
        // open returns.
        SceneManager::registerScene("TUT", [lines, withInfo, hintLine](Scene& s) {
            game::ActivityScene parts = game::buildActivityScene(s);
            auto& t = s.createObject("tutorial").addComponent<T>(kind(kCode<T>));
            auto& hint = game::buildTapHint(s, parts.tutorial, {0, 0});
            // The captured lines are const, and the hint exists only once the scene is being
            // built, so its address goes into a copy. The hint is built in every case but given to
            // a line only when hintLine is 0 or more.
            auto withHint = lines;
            if (hintLine >= 0) withHint[static_cast<size_t>(hintLine)].animation = &hint;
            game::buildTutorialPanel(s, parts, t, withHint);
            if (withInfo) game::buildInfoPanel(s, parts, t, "Bilgi");
        });
        SceneManager::loadImmediately("TUT");
    }
    TutorialController& tutorial() {
        return *scene().find("tutorial")->getComponent<TutorialController>();
    }

  protected:
    std::string shown() { return tutorial().tutorialText->text(); }
    // Gives a line its clip directly, without a file. Call it after open, when the lines exist,
    // and before the line starts.
    void setVoice(size_t line, double sec) {
        tutorial()._konusmaMetniList[0]._lettersList[line].metinSes = silenceOf(sec);
    }
    /// Game time of the first frame in which `cond` holds.
    double timeWhen(const std::function<bool()>& cond, double maxSec = 20) {
        // A condition that is never met fails the test here but still returns a time, so the
        // comparison that follows may fail as well.
        EXPECT_TRUE(runUntil(cond, maxSec));
        return Time::time();
    }
};

// The tests' tolerance unit: a change can be seen only at a frame, so a measured time may be off
// by a frame or two.
constexpr double kFrame = 1.0 / 60;

TEST_F(TutorialTest, ALineTypesAtItsPaceThenWaitsASecondAndTheLastWritesTheKey) {
    // The fourth field marks the last line, the one after which the tutorial stops and its key is
    // written.
    open<game::kartTutorial>({{k25, ""}, {"Son.", "", nullptr, true}});
    frame();
    const double first = timeWhen([&] { return !shown().empty(); });
    EXPECT_NEAR(first, 0.01 + 1.0, 2 * kFrame) << "the panel opens, then one second";
    EXPECT_TRUE(scene().find("tutorialPanel"));
    run(0.5);
    // Half a second at 0.04 s a character is 12.5, and the first one was there at the start, so
    // about 13.
    EXPECT_NEAR(static_cast<double>(shown().size()), 13, 1) << "0.04 s a character";
    const double cleared = timeWhen([&] { return shown().empty(); });
    // 25 characters take 1.0 s and the pause after them another 1.0 s, so the line is cleared 2.0
    // s after its first letter.
    EXPECT_NEAR(cleared - first, 25 * 0.04 + 1.0, 2 * kFrame);
    // Still unwritten after the first line: someone who leaves halfway will be shown the tutorial
    // again.
    EXPECT_EQ(Settings::instance().getInt(game::settingsKey::tutorialKart), 0);
    const double second = timeWhen([&] { return !shown().empty(); });
    EXPECT_NEAR(second - cleared, 1.0, 2 * kFrame);
    EXPECT_EQ(shown(), "S");
    EXPECT_TRUE(runUntil([&] { return !scene().find("tutorialPanel"); }, 5));
    EXPECT_EQ(Settings::instance().getInt(game::settingsKey::tutorialKart), 1);
    EXPECT_EQ(tutorial().metinIndex, 2);
    for (const char* other : {game::settingsKey::tutorialEsbul, game::settingsKey::sesKomuTutorial})
        EXPECT_FALSE(Settings::instance().has(other)) << other;
}

TEST_F(TutorialTest, TheVoiceHoldsTheNextLineAndTheAnimationStaysFourSecondsAndUntilTheVoiceEnds) {
    open<game::kartTutorial>({{k25, ""}, {"Dokun!", ""}, {"Son.", "", nullptr, true}}, false, 1);
    setVoice(0, 4.0);
    setVoice(1, 6.0);
    frame();
    const double first = timeWhen([&] { return !shown().empty(); });
    const double cleared = timeWhen([&] { return shown().empty(); });
    // Without a voice this line would clear after 2.0 s; the four-second voice is longer and
    // decides.
    EXPECT_NEAR(cleared - first, 4.0, 3 * kFrame) << "the voice outlasts typing and the second";

    const double second = timeWhen([&] { return shown() == "D"; });
    EXPECT_FALSE(scene().find("tapHint"));
    const double hintOn = timeWhen([&] { return scene().find("tapHint") != nullptr; });
    // "Dokun!" has six characters, so the hint is due 0.24 s after the first letter.
    EXPECT_NEAR(hintOn - second, 6 * 0.04, 2 * kFrame) << "shown once the line is typed";
    const double hintOff = timeWhen([&] { return scene().find("tapHint") == nullptr; });
    // Four seconds from 0.24 s would end at 4.24 s, but the voice runs until 6.0 s, and the later
    // of the two counts.
    EXPECT_NEAR(hintOff - second, 6.0, 3 * kFrame) << "kept until the six-second voice ended";
}

// A script's voices are decoded as their lines come and let go once the next line has its own:
// seconds of speech are never all held at once.
TEST_F(TutorialTest, EachVoiceIsDecodedWhenItsLineComesAndLetGoAfterIt) {
    open<game::kartTutorial>({{"Bir.", "tutorialKart-1.mp3"},
                              {"İki.", "tutorialKart-2.mp3"},
                              {"Son.", "", nullptr, true}});
    for (const auto& line : tutorial()._konusmaMetniList[0]._lettersList)
        EXPECT_EQ(line.metinSes, nullptr) << "nothing decoded while the scene is built";
    // The source belongs to the scene and stays the same from line to line; only its clip changes.
    AudioSource* voice = tutorial().tutorialAS.get();
    frame();
    ASSERT_TRUE(runUntil([&] { return shown() == "B"; }));
    ASSERT_TRUE(voice->clip());
    EXPECT_TRUE(voice->clip()->ready());
    EXPECT_GT(voice->clip()->length(), 0.5);
    // A weak pointer does not keep the clip alive, so it expires only if neither the audio source
    // nor the line still holds it.
    std::weak_ptr<AudioClip> first = voice->clip();
    ASSERT_TRUE(runUntil([&] { return shown() == "İ"; }, 20));
    ASSERT_TRUE(voice->clip());
    EXPECT_TRUE(first.expired()) << "the first line's voice was let go";
}

TEST_F(TutorialTest, TurkishLettersAreTypedOneCharacterAtATime) {
    open<game::kartTutorial>({{"Çığ düştü", "", nullptr, true}});
    frame();
    ASSERT_TRUE(runUntil([&] { return !shown().empty(); }));
    EXPECT_EQ(shown(), "Ç");
    // Three frames are 0.05 s, just over the 0.04 s for one more character.
    frames(3);
    EXPECT_EQ(shown(), "Çı");
    // Both sizes are in bytes, and the accented letters take more than one each, so this holds
    // only when the whole line is there.
    ASSERT_TRUE(runUntil([&] { return shown().size() == std::string("Çığ düştü").size(); }, 2));
}

TEST_F(TutorialTest, ASeenTutorialDoesNotStartAndOtherActivitiesStillShowTheirs) {
    // Stored before the scene opens, as the tutorial decides at its start whether to run.
    Settings::instance().setInt(game::settingsKey::tutorialKart, 1);
    open<game::kartTutorial>({{"Merhaba", "", nullptr, true}});
    run(3);
    EXPECT_FALSE(scene().find("tutorialPanel"));
    EXPECT_TRUE(shown().empty());

    open<game::esbulTutorial>({{"Merhaba", "", nullptr, true}});
    // The panel should open almost at once, so 1.5 s leaves ample time without reaching the end of
    // the line.
    run(1.5);
    EXPECT_TRUE(scene().find("tutorialPanel"));
}

TEST_F(TutorialTest, TheInformationPanelHoldsTheTypingOnlyWhereTheTutorialSaysSo) {
    struct Case {
        // The tutorial class is a template argument and cannot be kept as a value, so each case
        // holds a call that opens its own.
        std::function<void(TutorialTest&)> open;
        bool holds;
    };
    const std::vector<game::TutorialLine> lines = {{k25, "", nullptr, true}};
    const Case cases[] = {
        {[&](TutorialTest& t) { t.open<game::sesKomuTutorial>(lines, true); }, true},
        {[&](TutorialTest& t) { t.open<game::droneTutorial>(lines, true); }, true},
        {[&](TutorialTest& t) { t.open<game::esbulTutorial>(lines, true); }, false},
    };
    for (const Case& c : cases) {
        c.open(*this);
        frame();
        ASSERT_TRUE(runUntil([&] { return !shown().empty(); }));
        tap("open");
        EXPECT_TRUE(scene().find("infoPanel"));
        const size_t typed = shown().size();
        // Half a second would add about 12 characters, and the line has 25, so typing cannot have
        // stopped merely by reaching the end.
        run(0.5);
        EXPECT_EQ(shown().size() == typed, c.holds) << tutorial().typeName();
        tap("close");
        EXPECT_FALSE(scene().find("infoPanel"));
        EXPECT_EQ(Time::timeScale(), 1);
    }
}

TEST_F(TutorialTest, TheSkipButtonEndsItAsIfHeard) {
    // The first line has both a hint and a five-second voice, so the skip comes with a voice
    // playing, an animation attached and a line still to follow.
    open<game::kartTutorial>({{k25, ""}, {"Son.", "", nullptr, true}}, false, 0);
    setVoice(0, 5);
    frame();
    ASSERT_TRUE(runUntil([&] { return !shown().empty(); }));
    EXPECT_TRUE(tutorial().explaining());
    EXPECT_TRUE(TutorialController::explainingIn(scene()));
    tap("tutorialGec");
    EXPECT_EQ(Settings::instance().getInt(tutorial().settingsKey()), 1);
    EXPECT_FALSE(tutorial().explaining());
    EXPECT_FALSE(TutorialController::explainingIn(scene()));
    EXPECT_FALSE(tutorial().tutorialAS->isPlaying());
    EXPECT_FALSE(scene().find("tutorialPanel"));
    EXPECT_FALSE(scene().find("tapHint")) << "the line's animation goes too";
    // Longer than the rest of the voice, the pause and the next line together, so a script still
    // running would have typed "Son." by now.
    run(8);
    EXPECT_EQ(shown(), "") << "no later line is typed";
    EXPECT_FALSE(scene().find("tutorialPanel"));
}

TEST_F(TutorialTest, EveryActivityReadsItsOwnKeyFromItsKind) {
    using game::ActivityKind;
    struct Case {
        std::unique_ptr<TutorialController> tutorial;
        const char* key;
    };
    // Built straight from their kinds with no scene, since the key comes from the row given to the
    // constructor.
    const Case all[] = {
        {std::make_unique<game::kartTutorial>(kind("MGL01")), "tutorialKart"},
        {std::make_unique<game::esbulTutorial>(kind("HWL01")), "tutorialEsbul"},
        {std::make_unique<game::droneTutorial>(kind("DQQ01")), "tutorialDrone"},
        {std::make_unique<game::heceCumleTutorial>(kind("COW01")), "heceCumleTutorial"},
        {std::make_unique<game::kargoTutorial>(kind("KKW01")), "kargoTutorial"},
        {std::make_unique<game::marioPlatformTutorial>(kind("PGG02")), "marioPlatformTutorial"},
        {std::make_unique<game::silingShotTutorial>(kind("SR01")), "tutorialSlingShot"},
        {std::make_unique<game::spacePlatformTutorial>(kind("PGG01")), "tutorialSpacePlatform"},
        {std::make_unique<game::spaceWordTutorial>(kind("SWR01")), "spaceWordTutorial"},
        {std::make_unique<game::sesKomuTutorial>(kind("HSS01")), "sesKomuTutorial"},
    };
    for (const Case& c : all) EXPECT_EQ(c.tutorial->settingsKey(), c.key) << c.tutorial->typeName();
    EXPECT_EQ(all[0].tutorial->infoMode(), game::TutorialInfo::None);
    // A class takes whatever key its row gives.
    ActivityKind other = kind("MGL01");
    // A change to the copy only; the table's own row keeps its key for the other tests.
    other.tutorialKey = "baskaAnahtar";
    EXPECT_EQ(game::kartTutorial(other).settingsKey(), "baskaAnahtar");
}

TEST_F(TutorialTest, EveryKindsTutorialReadsItsVoicedLinesFromTheSharedList) {
    for (const game::ActivityKind& k : game::activityKinds()) {
        // Kinds without a build function have no scene to play a tutorial in, so they are passed
        // over.
        if (!k.build) continue;
        const auto lines = game::tutorialLines(k.tutorialKey);
        ASSERT_GE(lines.size(), 2u) << k.code << " " << k.tutorialKey;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_FALSE(lines[i].text.empty()) << k.tutorialKey << " " << i;
            // Voice files are numbered from 1: the line at index 0 of tutorialKart is
            // tutorialKart-1.mp3.
            EXPECT_EQ(lines[i].voiceFile,
                      std::string(k.tutorialKey) + "-" + std::to_string(i + 1) + ".mp3");
            EXPECT_TRUE(
                std::filesystem::exists(engine::AppPaths::assetPath("voice/" + lines[i].voiceFile)))
                << lines[i].voiceFile;
            EXPECT_EQ(lines[i].isStop, i + 1 == lines.size()) << "only the last line stops";
        }
    }
    // An unknown key gives an empty list and not an error.
    EXPECT_TRUE(game::tutorialLines("yokBoyleAnahtar").empty());
}

TEST_F(TutorialTest, AKindsOwnLinesPlayWithTheirAnimationOnTheLineNamed) {
    SceneManager::registerScene("TUT", [](Scene& s) {
        game::ActivityScene parts = game::buildActivityScene(s);
        auto& t = s.createObject("tutorial").addComponent<game::kartTutorial>(kind("MGL01"));
        // Only the animation is given here, with its line counted from 1, so 3 means index 2 in
        // the check below. The texts and voices come from the shared list under the kind's key.
        game::buildTutorialPanel(s, parts, t,
                                 {{3, &game::buildTapHint(s, parts.tutorial, {0, 0})}});
    });
    SceneManager::loadImmediately("TUT");
    const auto& lines = tutorial()._konusmaMetniList.at(0)._lettersList;
    const auto shared = game::tutorialLines("tutorialKart");
    // Must hold before the loop, which reads both lists with one index.
    ASSERT_EQ(lines.size(), shared.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].metinler, shared[i].text);
        EXPECT_EQ(lines[i].metinSesDosyasi,
                  engine::AppPaths::assetPath("voice/" + shared[i].voiceFile))
            << "voice of line " << i + 1;
        EXPECT_EQ(lines[i].animasyon != nullptr, i == 2) << "line " << i + 1;
    }
}

}  // namespace
}  // namespace acttest
