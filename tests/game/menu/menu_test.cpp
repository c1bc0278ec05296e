// The menu scene in-process: buttons filled from the catalogue, the two screens, the music
// toggles, the launch checks (counting rules, freshness, the probe) and the path into an activity.
#include <cmath>
#include <map>

#include "tests/game/cache/loopback_fixture.h"
#include "tests/game/cache/media_bytes.h"
#include "tests/game/cache/zip_bytes.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/file_util.h"
#include "engine/platform/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/activities/kinds.h"
#include "game/activity/sounds.h"
#include "game/cache/activity_downloader.h"
#include "game/cache/bulk_downloader.h"
#include "game/catalogue/game_config.h"
#include "game/catalogue/settings_keys.h"
#include "game/menu/game_menu_controller.h"
#include "game/menu/menu_scenes.h"
#include "game/menu/small_menus.h"

using namespace game;
using kelime_test::Loopback;
using fc = firebaseController;

namespace {

// Makes a question with just the parts asked for; the others stay unset, which is what the
// counting rules look at. File names repeat the key, so q1 gives q1q1.png, and the addresses stay
// empty until serveMedia() fills them in. The default date is older than the 2026 stamps used in
// the records below, so such records count as current.
fc::questionsModel question(const std::string& key, bool picture, bool sound, bool text,
                            engine::DateTime date = engine::DateTime::fromUtc(2025, 1, 1)) {
    fc::questionsModel q;
    q.key = key;
    if (picture) {
        q.imageName = key + key + ".png";
        q.image = "";
    }
    if (sound) {
        q.soundName = key + key + ".mp3";
        q.sound = "";
    }
    if (text) q.text = "word " + key;
    q.updateDate = date;
    return q;
}

/// The code of a kind the tests add to the table without a scene of its own.
constexpr const char* kNoSceneCode = "YOK01";

fc::csmModel activity(const std::string& name, const std::string& key, const std::string& code,
                      std::vector<fc::questionsModel> qs = {}) {
    fc::csmModel c;
    c.name = name;
    c.key = key;
    c.code = code;
    c.questions = std::move(qs);
    return c;
}

// Puts a small catalogue behind the real menu scene: one unit with four activities, among them an
// unknown code and a code without a scene, and a second unit with one activity. Tests change this
// static catalogue before openMenu(), since the buttons are filled from it when the scene starts.
class Menu : public Loopback {
  protected:
    void SetUp() override {
        Loopback::SetUp();
        static bool once = [] {
            registerMenuScenes();
            registerActivityKinds();
            return true;
        }();
        (void)once;
        // An empty page at the probe path makes the connection check succeed by default. Tests go
        // offline by pointing the probe at port 1 or by making this path fail.
        files["/generate_204"] = "";
        gameConfig().probeUrl = url("/generate_204");
        // A static that outlives the scene, so the unit picked in an earlier test has to be
        // cleared.
        gameMenuController::unitName.clear();
        fc::projeModel p;
        p.units = std::vector<fc::unitsModel>{};
        fc::unitsModel a;
        a.name = "Hayvanlar";
        a.csms = std::vector<fc::csmModel>{
            activity("Renkler", "K7", "MGL01"), activity("Bilinmeyen", "K8", "XYZ99"),
            activity("Resimler", "K9", "VL01"), activity("Cümleler", "K10", kNoSceneCode)};
        fc::unitsModel b;
        b.name = "Meyveler";
        b.csms = std::vector<fc::csmModel>{activity("Elma", "E1", "HWL01")};
        p.units->push_back(a);
        p.units->push_back(b);
        fc::proje = p;
    }
    void TearDown() override {
        // The catalogue is static too and would otherwise reach the next test in the process.
        fc::proje = fc::projeModel{};
        Loopback::TearDown();
    }
    // The returned controller belongs to the scene just loaded. Another call, or a switch to
    // another scene, replaces it, so a test has to use the newest reference.
    gameMenuController& openMenu() {
        EXPECT_TRUE(engine::SceneManager::loadImmediately("menu"));
        frame();
        return *engine::SceneManager::active()
                    ->find("gameMenuController")
                    ->getComponent<gameMenuController>();
    }
    engine::GameObject* find(const std::string& n) {
        return engine::SceneManager::active()->find(n);
    }
    // Relies on find() passing over objects that are switched off: a hidden canvas counts as not
    // found.
    bool shown(const std::string& n) { return find(n) != nullptr; }
    /// The back key (Escape) pressed in one frame and released in the next.
    void back() {
        for (bool down : {true, false}) {
            engine::FrameHooks hooks;
            // This hook takes over the input step of the frame, so it has to start the new input
            // frame itself before it injects the key.
            hooks.input = [down](engine::Scene&) {
                engine::Input::beginFrame();
                engine::Input::injectKey("Escape", down);
            };
            runner.run(1.0 / 60, hooks);
        }
    }
    /// Questions of the first unit's first activity (Renkler:K7, code taken from `code`).
    void setQuestions(const std::string& code, std::vector<fc::questionsModel> qs) {
        // Only the code and the questions are replaced. The name Renkler and the key K7 stay, and
        // the selection below has to match them.
        auto& act = (*(*fc::proje->units)[0].csms)[0];
        act.code = code;
        act.questions = std::move(qs);
        // Sets the selection that a tap on the activity would leave, so tests can call
        // fileControl() or urlListAdd() without going through the buttons.
        DBMenager::uniteID = "Hayvanlar";
        DBMenager::csmsName = "Renkler";
        DBMenager::csmsKey = "K7";
        DBMenager::csmsCode = code;
    }
    void serveMedia(const fc::questionsModel& q) {
        // Addresses point at the loopback server; the bodies are real media, since only what
        // decodes as its kind is kept.
        auto& qq = const_cast<fc::questionsModel&>(q);
        if (q.imageName) {
            qq.image = url("/media/" + *q.imageName);
            files["/media/" + *q.imageName] = kelime_test::pngBytes();
        }
        if (q.soundName) {
            qq.sound = url("/media/" + *q.soundName);
            files["/media/" + *q.soundName] = kelime_test::mp3Bytes();
        }
    }
};

TEST_F(Menu, ButtonsCarryTheCatalogueAndHomeNamesEveryActivityBos) {
    auto& m = openMenu();
    // The buttons exist whatever the size of the catalogue: two units and four activities still
    // leave at least twelve of each.
    ASSERT_GE(m.uniteButtonList.size(), 12u);
    ASSERT_GE(m.etkinlikButtonList.size(), 12u);
    auto* u0 = m.uniteButtonList[0].get();
    EXPECT_EQ(u0->name, "Hayvanlar");
    EXPECT_EQ(u0->child(0)->child(0)->getComponent<engine::Text>()->text(), "Hayvanlar");
    EXPECT_EQ(m.uniteButtonList[1]->name, "Meyveler");
    EXPECT_TRUE(shown("menuCanvas"));
    EXPECT_FALSE(shown("etkinlikCanvas"));

    m.uniteButton(*u0);
    EXPECT_EQ(DBMenager::uniteID, "Hayvanlar");
    EXPECT_EQ(gameMenuController::unitName, "Hayvanlar");
    EXPECT_EQ(m.unitID->text(), "Hayvanlar");
    // An activity button is named name:key:code, so Renkler with key K7 and code MGL01 becomes
    // Renkler:K7:MGL01, and its tag repeats the code. XYZ99 is no known kind, so its button gets a
    // label but no art.
    struct Want {
        const char* name;
        const char* tag;
        const char* label;
        const char* sprite;  // "" for none
    } want[] = {{"Renkler:K7:MGL01", "MGL01", "Renkler", "MGL01"},
                {"Bilinmeyen:K8:XYZ99", "XYZ99", "Bilinmeyen", ""},
                {"Resimler:K9:VL01", "VL01", "Resimler", "VL01"}};
    for (size_t i = 0; i < 3; ++i) {
        auto* b = m.etkinlikButtonList[i].get();
        EXPECT_EQ(b->name, want[i].name);
        EXPECT_EQ(b->tag, want[i].tag);
        EXPECT_EQ(b->child(1)->getComponent<engine::Text>()->text(), want[i].label);
        auto& sprite = b->child(0)->child(0)->getComponent<engine::Image>()->sprite;
        EXPECT_EQ(sprite ? sprite->name : "", want[i].sprite) << i;
    }
    // The list changes screens 0.6 s into the transition, the overlay goes 0.8 s later.
    EXPECT_TRUE(shown("sahneGecis"));
    // 30 frames are 0.5 s, just before the change at 0.6 s; ten more reach 0.67 s, just after it.
    // The 50 that follow reach 1.5 s, past the end of the overlay at 1.4 s.
    frames(30);
    EXPECT_TRUE(shown("menuCanvas"));
    frames(10);
    EXPECT_TRUE(shown("etkinlikCanvas"));
    EXPECT_FALSE(shown("menuCanvas"));
    EXPECT_TRUE(shown("bulutMove"));
    frames(50);
    EXPECT_FALSE(shown("sahneGecis"));

    m.homeButton();
    EXPECT_EQ(DBMenager::pencereKonun, 0);
    // No frame has run since the call, so the names are reset at once and not when the screens
    // change.
    for (auto& h : m.etkinlikButtonList) EXPECT_EQ(h->name, "bos");
    frames(40);
    EXPECT_TRUE(shown("menuCanvas"));
    EXPECT_FALSE(shown("etkinlikCanvas"));
    EXPECT_FALSE(shown("bulutMove"));
}

TEST_F(Menu, AUnitButtonShowsItsOwnPictureElseItsFirstKnownKindsArt) {
    ASSERT_TRUE(engine::writeFileAtomic(dataFile("hayvan.png"), kelime_test::pngBytes()));
    // An empty address leaves `imageUrl` unset, which is the case of a unit without any picture of
    // its own.
    auto unit = [](const char* name, const char* imageUrl, std::vector<fc::csmModel> acts) {
        fc::unitsModel u;
        u.name = name;
        if (*imageUrl) u.imageUrl = imageUrl;
        u.csms = std::move(acts);
        return u;
    };
    // The first unit's picture is on disk under its name without the ?v=2 part. The second one's
    // file is missing, so its art comes from HWL01, the first known code after the unknown XYZ99,
    // and not from MGL01 further on. The address ending in ".." names no file and falls back as
    // well. The last unit has neither picture nor known kind.
    struct Case {
        fc::unitsModel unit;
        bool ownPicture;
        const char* artCode;  // the kind art standing in, "" for none
    } cases[] = {
        {unit("Kendi", "http://h/u/hayvan.png?v=2", {activity("A", "1", "XYZ99")}), true, ""},
        {unit("Eksik", "http://h/u/yok.png",
              {activity("A", "1", "XYZ99"), activity("B", "2", "HWL01"),
               activity("C", "3", "MGL01")}),
         false, "HWL01"},
        {unit("Kacak", "http://h/u/..", {activity("A", "1", "VL01")}), false, "VL01"},
        {unit("Bos", "", {activity("A", "1", "XYZ99")}), false, ""},
    };
    fc::proje->units = std::vector<fc::unitsModel>{};
    for (const auto& c : cases) fc::proje->units->push_back(c.unit);
    auto& m = openMenu();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(!gameMenuController::unitPicturePath(c.unit).empty(), c.ownPicture) << i;
        auto* img = m.uniteButtonList[i]->child(0)->child(1)->getComponent<engine::Image>();
        if (c.ownPicture) {
            ASSERT_TRUE(img->sprite) << i;
            EXPECT_EQ(img->sprite->name, *c.unit.name);
        } else if (*c.artCode) {
            ASSERT_TRUE(img->sprite) << i;
            EXPECT_EQ(img->sprite->name, c.artCode);
        } else {
            // With nothing to show, the image is made fully transparent, so no blank square
            // appears.
            EXPECT_EQ(img->color.a, 0.0f) << i;
        }
    }
}

TEST_F(Menu, UnitButtonRowsAreCentredOnTheScreen) {
    // The screen size is shared by the whole process, so it is remembered here and put back at the
    // end.
    const int w0 = engine::Screen::width(), h0 = engine::Screen::height();
    // A wide and a 4:3 screen, each with two units for a single row and six for two rows, so that
    // a short second row is checked for centring as well.
    for (auto size : {std::pair{1280, 720}, std::pair{1024, 768}})
        for (int units : {2, 6}) {
            engine::Screen::setSize(size.first, size.second);
            fc::proje->units = std::vector<fc::unitsModel>{};
            for (int i = 0; i < units; ++i) {
                fc::unitsModel u;
                u.name = "Unite " + std::to_string(i + 1);
                fc::proje->units->push_back(u);
            }
            auto& m = openMenu();
            frame();
            const std::string where = std::to_string(size.first) + "x" +
                                      std::to_string(size.second) + ", " + std::to_string(units) +
                                      " units";
            engine::Vec2 screen[4];
            engine::RectTransform::of(*find("Canvas")).worldCorners(screen);
            // Corners 0 and 2 lie diagonally opposite, so the average of their x values is the
            // middle of the canvas.
            const float mid = (screen[0].x + screen[2].x) / 2;
            // Per row (same height): left of the first, right of the last.
            std::map<int, std::pair<float, float>> rows;
            for (int i = 0; i < units; ++i) {
                engine::Vec2 c[4];
                engine::RectTransform::of(*m.uniteButtonList[size_t(i)]).worldCorners(c);
                EXPECT_GE(c[0].x, screen[0].x) << where;
                EXPECT_LE(c[2].x, screen[2].x) << where;
                // The rounded lower edge serves as the key, so tiny float differences do not split
                // a row. A new row starts with this button's edges; an existing one is left alone
                // here and widened by the next two lines.
                auto [it, fresh] = rows.try_emplace(int(std::lround(c[0].y)), c[0].x, c[2].x);
                it->second.first = std::min(it->second.first, c[0].x);
                it->second.second = std::max(it->second.second, c[2].x);
            }
            EXPECT_EQ(rows.size(), units > 4 ? 2u : 1u) << where;
            for (auto& [y, r] : rows) EXPECT_NEAR((r.first + r.second) / 2, mid, 1.0f) << where;
        }
    engine::Screen::setSize(w0, h0);
}

// A long unit name shrinks every unit button's name with it, so the family reads as one.
TEST_F(Menu, UnitNamesShareOneSize) {
    fc::proje->units = std::vector<fc::unitsModel>{};
    for (const char* name : {"Okul", "Hayvanlar ve Doğa Dostlarımız"}) {
        fc::unitsModel u;
        u.name = name;
        fc::proje->units->push_back(u);
    }
    auto& m = openMenu();
    frame();
    auto labelOf = [&](size_t i) {
        return m.uniteButtonList[i]->child(0)->child(0)->getComponent<engine::Text>();
    };
    engine::Text* shortName = labelOf(0);
    engine::Text* longName = labelOf(1);
    ASSERT_TRUE(shortName && longName);
    ASSERT_TRUE(shortName->sizeGroup());
    EXPECT_EQ(shortName->sizeGroup(), longName->sizeGroup());
    const float shared = shortName->sizeGroup()->sharedSize(1);
    // Makes sure the long name really is the tighter fit. If both names fitted at the same size,
    // the comparison below would prove nothing about sharing.
    EXPECT_LT(longName->fittedSize(1), shortName->fittedSize(1)) << "the case this checks";
    EXPECT_FLOAT_EQ(shared, longName->fittedSize(1));
}

TEST_F(Menu, ComingBackFromAnActivityShowsThatUnitsActivities) {
    DBMenager::uniteID = "Meyveler";
    // A value of 1 makes the menu open on the activity list of the stored unit, while homeButton()
    // sets it back to 0. The second unit is chosen here, so a menu that fell back to the first one
    // would fail.
    DBMenager::pencereKonun = 1;
    auto& m = openMenu();
    EXPECT_TRUE(shown("etkinlikCanvas"));
    EXPECT_FALSE(shown("menuCanvas"));
    EXPECT_TRUE(shown("bulutMove"));
    EXPECT_FALSE(shown("uyariPanel"));
    EXPECT_EQ(m.etkinlikButtonList[0]->name, "Elma:E1:HWL01");
}

TEST_F(Menu, MusicTogglesAndTheStoredSetting) {
    auto& st = engine::Settings::instance();
    auto& m = openMenu();
    std::string err;
    // A real clip is loaded from the fixtures so that the playing and looping states of the source
    // can be checked.
    auto clip = engine::AudioClip::loadFile(
        std::string(KELIME_SOURCE_DIR) + "/tests/engine/audio/fixtures/tone_05s_22k_stereo.ogg",
        err);
    ASSERT_TRUE(clip) << err;
    m.temeAS->setClip(clip);
    m.sesOpenAndClose();
    EXPECT_EQ(st.getString(settingsKey::kq4Ses), "sesAcik");
    // The state is kept in the name of the button object: sesAcik while the music is on, sesKapat
    // while it is off. The sprite has to change along with it.
    EXPECT_EQ(m.sesKontrolButton->name, "sesAcik");
    EXPECT_EQ(m.muzikAnaMenuButton->name, "sesAcik");
    EXPECT_TRUE(m.temeAS->isPlaying());
    EXPECT_TRUE(m.temeAS->loop());
    auto spriteOf = [](engine::GameObject* g) { return g->getComponent<engine::Image>()->sprite; };
    EXPECT_EQ(spriteOf(m.sesKontrolButton.get()), m.acikSprite);

    // The activity list's button lasts for this visit only.
    m.muzikKapat();
    EXPECT_EQ(m.sesKontrolButton->name, "sesKapat");
    EXPECT_EQ(spriteOf(m.sesKontrolButton.get()), m.kapaliSprite);
    EXPECT_FALSE(m.temeAS->isPlaying());
    EXPECT_EQ(st.getString(settingsKey::kq4Ses), "sesAcik");
    auto& again = openMenu();
    EXPECT_EQ(again.sesKontrolButton->name, "sesAcik");

    // The unit list's button is stored and brings the other button along.
    again.muzikKapatAnaMenu();
    EXPECT_EQ(st.getString(settingsKey::kq4Ses), "sesKapat");
    EXPECT_EQ(again.muzikAnaMenuButton->name, "sesKapat");
    EXPECT_EQ(again.sesKontrolButton->name, "sesKapat");
    EXPECT_EQ(spriteOf(again.muzikAnaMenuButton.get()), again.kapaliSprite);
    EXPECT_FALSE(again.temeAS->loop());
    // The same button works both ways: a second press switches the music on again and stores that
    // too.
    again.muzikKapatAnaMenu();
    EXPECT_EQ(st.getString(settingsKey::kq4Ses), "sesAcik");
}

TEST_F(Menu, CountingRulesDecideWhetherAnActivityStarts) {
    // Makes `n` questions that all have the same parts, so a kind counts either all of them or
    // none.
    auto full = [](int n, bool pic, bool snd, bool txt) {
        std::vector<fc::questionsModel> qs;
        for (int i = 0; i < n; ++i) qs.push_back(question("q" + std::to_string(i), pic, snd, txt));
        return qs;
    };
    // `count` is the expected number of usable questions. MGL01 needs pictures, so three questions
    // with sound and text give 0. VL01 takes exactly nine, so 8 and 10 both give 0. SWR01 does
    // without pictures, COW01 and HSS01 do not count questions that lack sound, and an unknown
    // code counts nothing.
    struct Case {
        const char* code;
        std::vector<fc::questionsModel> qs;
        int count;
    } cases[] = {
        {"MGL01", full(1, true, false, true), 1}, {"MGL01", full(2, true, false, true), 2},
        {"MGL01", full(3, false, true, true), 0}, {"VL01", full(8, true, false, true), 0},
        {"VL01", full(9, true, false, true), 9},  {"VL01", full(10, true, false, true), 0},
        {"SWR01", full(3, false, true, true), 3}, {"COW01", full(3, true, false, true), 0},
        {"HWL01", full(3, true, true, true), 3},  {"HSS01", full(3, true, false, true), 0},
        {"XYZ99", full(3, true, true, true), 0},
    };
    auto& m = openMenu();
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " x" + std::to_string(c.qs.size()));
        setQuestions(c.code, c.qs);
        m.fileControl();
        EXPECT_EQ(m.AvailableCounter, c.count);
    }
    // One complete question is too few: the list stays, nothing is probed or loaded.
    setQuestions("MGL01", full(1, true, false, true));
    auto* button = m.etkinlikButtonList[0].get();
    // No unit was tapped in this test, so the activity buttons have not been filled and the tag is
    // set by hand.
    button->tag = "MGL01";
    m.urlListAdd(*button);
    frames(90);
    EXPECT_EQ(engine::SceneManager::activeName(), "menu");
    // The probe goes through the same server, so an empty list shows that the launch stopped
    // before even checking the connection.
    EXPECT_TRUE(requests.empty());
}

TEST_F(Menu, FreshnessNeedsAStrictlyLaterStamp) {
    auto& m = openMenu();
    // Given in local time, to match the stamps below, which carry no time zone.
    auto date = engine::DateTime::fromLocal(2025, 3, 1, 12, 0, 0);
    setQuestions("MGL01", {question("q1", true, false, true, date)});
    const auto& unit = (*fc::proje->units)[0];
    const auto& act = (*unit.csms)[0];
    const auto& q = (*act.questions)[0];
    using rec = csmsLastUpdateController;

    // No records at all: a download, and the unit and activity entries now exist in memory.
    EXPECT_TRUE(m.lastDateUpdateControl(unit, act, q, "q1", date));
    ASSERT_EQ(rec::update.uniteList.size(), 1u);
    ASSERT_EQ(rec::update.uniteList[0].csmsUpdateList.size(), 1u);
    // A reference into nested vectors, good only while no unit or activity entry is added. The
    // test relies on later calls finding the entries that the first call made.
    auto& list = rec::update.uniteList[0].csmsUpdateList[0].questionUpdateList;
    EXPECT_EQ(rec::update.uniteList[0].csmsUpdateList[0].csmsCode, "MGL01");

    // The question is dated 12:00:00. A stamp one second later is current, while an equal or
    // earlier one asks for a download. An empty stamp reads as the present, which is later than
    // March 2025.
    struct Case {
        const char* stamp;  // "" for an empty stamp (counts as now)
        bool download;
    } cases[] = {{"01.03.2025 12:00:01", false},
                 {"01.03.2025 12:00:00", true},
                 {"01.03.2025 11:59:59", true},
                 {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        // A record holds the key, then the picture's name and stamp, then the sound's. The picture
        // and the sound get the same stamp, so both point to the same answer.
        list = {{"q1", "q1q1.png", c.stamp, "", c.stamp, ""}};
        EXPECT_EQ(m.lastDateUpdateControl(unit, act, q, "q1", date), c.download);
    }
    // A late stamp under another key does not help: records are matched by question key, so q1
    // counts as never downloaded.
    list = {{"other", "x.png", "01.03.2030 12:00:00", "", "", ""}};
    EXPECT_TRUE(m.lastDateUpdateControl(unit, act, q, "q1", date));
}

TEST_F(Menu, CurrentMediaOpenTheActivityThroughTheLoadingScene) {
    std::vector<fc::questionsModel> qs = {question("q1", true, true, true),
                                          question("q2", true, true, true)};
    setQuestions("MGL01", qs);
    // Stamps from 2026 against questions dated 2025 make all four files current. Together with the
    // files written next, nothing is left to fetch.
    csmsLastUpdateController::update.uniteList = {
        {"Hayvanlar",
         {{"MGL01",
           {{"q1", "q1q1.png", "01.01.2026 00:00:00", "q1q1.mp3", "01.01.2026 00:00:00", ""},
            {"q2", "q2q2.png", "01.01.2026 00:00:00", "q2q2.mp3", "01.01.2026 00:00:00", ""}}}}}};
    // One byte is enough for the launch to count a file as present.
    for (const char* f : {"q1q1.png", "q1q1.mp3", "q2q2.png", "q2q2.mp3"})
        ASSERT_TRUE(engine::writeFileAtomic(dataFile(f), "x"));
    auto& m = openMenu();
    // Tapping the unit fills the activity buttons with their name:key:code names, so it has to
    // come before the activity is launched.
    m.uniteButton(*m.uniteButtonList[0]);
    m.sahneYukle(*m.etkinlikButtonList[0]);
    EXPECT_EQ(DBMenager::pencereKonun, 1);
    EXPECT_EQ(DBMenager::csmsName, "Renkler");
    EXPECT_EQ(DBMenager::csmsKey, "K7");
    EXPECT_EQ(DBMenager::csmsCode, "MGL01");
    EXPECT_TRUE(shown("loadingBar"));
    // After 50 frames, about 0.83 s, the menu is still there: the switch is held back for a moment
    // even when there is nothing to download.
    frames(50);
    EXPECT_EQ(engine::SceneManager::activeName(), "menu");
    ASSERT_TRUE(runUntil([] { return engine::SceneManager::activeName() == "loadingScene"; }));
    // The name of the target scene travels through the settings: the menu stores it, and the
    // loading scene reads it to know what to open.
    EXPECT_EQ(engine::Settings::instance().getString(settingsKey::SceneName), "MGL01");
    ASSERT_TRUE(runUntil([] { return engine::SceneManager::activeName() == "MGL01"; }));
    // When everything is current the launch makes no request at all, not even the probe.
    EXPECT_TRUE(requests.empty());
}

TEST_F(Menu, MissingMediaWithoutNetworkShowTheWarning) {
    setQuestions("MGL01", {question("q1", true, false, true), question("q2", true, false, true)});
    gameConfig().probeUrl = "http://127.0.0.1:1/generate_204";
    auto& m = openMenu();
    m.uniteButton(*m.uniteButtonList[0]);
    m.sahneYukle(*m.etkinlikButtonList[0]);
    ASSERT_TRUE(runUntil([&] { return shown("uyariPanel"); }));
    EXPECT_EQ(m.uyariText->text(), gameMenuController::kNoConnectionText);
    // The pending list gets one entry per question that needs files, and it is filled before the
    // connection is checked.
    EXPECT_EQ(m.downloadControl->dataUrlList.size(), 2u);
    // Two more seconds of game time, so that a launch carrying on behind the warning would show.
    frames(120);
    EXPECT_EQ(engine::SceneManager::activeName(), "menu");
    EXPECT_FALSE(engine::fileExists(dataFile("q1q1.png")));
}

TEST_F(Menu, MissingMediaAreDownloadedStampedAndTheActivityOpens) {
    std::vector<fc::questionsModel> qs = {question("q1", true, true, true),
                                          question("q2", true, true, true)};
    // The addresses are filled in before the questions are copied into the catalogue on the next
    // line.
    for (auto& q : qs) serveMedia(q);
    setQuestions("HWL01", qs);
    auto& m = openMenu();
    m.uniteButton(*m.uniteButtonList[0]);
    m.sahneYukle(*m.etkinlikButtonList[0]);
    ASSERT_TRUE(runUntil([] { return engine::SceneManager::activeName() == "HWL01"; }));
    for (const char* f : {"q1q1.png", "q1q1.mp3", "q2q2.png", "q2q2.mp3"})
        EXPECT_TRUE(engine::fileExists(dataFile(f))) << f;
    const auto& recs = csmsLastUpdateController::update.uniteList;
    ASSERT_FALSE(recs.empty());
    ASSERT_FALSE(recs[0].csmsUpdateList.empty());
    // The entry of the activity just downloaded is expected at the end of its unit's list, with
    // one record for each question.
    EXPECT_EQ(recs[0].csmsUpdateList.back().csmsCode, "HWL01");
    EXPECT_EQ(recs[0].csmsUpdateList.back().questionUpdateList.size(), 2u);
    EXPECT_TRUE(engine::fileExists(csmsLastUpdateController::recordsPath()));
}

// After the bulk download has put every file on the device, an activity opens offline, and
// online it fetches none of them again.
TEST_F(Menu, ABulkDownloadLetsActivitiesOpenOfflineAndDownloadNothingAgain) {
    std::vector<fc::questionsModel> qs = {question("q1", true, true, true),
                                          question("q2", true, true, true)};
    for (auto& q : qs) serveMedia(q);
    setQuestions("HWL01", qs);
    // The archive keeps the files at its top level under the same names the questions expect, so
    // unpacking alone makes them available to the launch.
    files["/archives/all.zip"] = kelime_test::makeZip({{"q1q1.png", kelime_test::pngBytes()},
                                                       {"q1q1.mp3", kelime_test::mp3Bytes()},
                                                       {"q2q2.png", kelime_test::pngBytes()},
                                                       {"q2q2.mp3", kelime_test::mp3Bytes()}});
    // The leading ~ of a download address stands for this base, so ~/archives/all.zip is fetched
    // from /archives/all.zip on the loopback server.
    fc::baseUrl = url("");
    fc::response = fc::AppResponseClass{};
    fc::response->downloadFiles = {
        {"~/archives/all.zip", std::int64_t(files["/archives/all.zip"].size())}};
    fc::response->totalSize = std::int64_t(files["/archives/all.zip"].size());
    ASSERT_TRUE(engine::writeFileAtomic(dataFile("kq4.json"), "{}"));
    // Static, so the scene builder below can fill it without capturing anything.
    static engine::Handle<dataDownoad> bulk;
    engine::SceneManager::registerScene("bulkStart", [](engine::Scene& s) {
        auto& fb = s.createObject("firebase").addComponent<fc>();
        fb.lastUpdate = &s.createObject("lastUpdate").addComponent<csmsLastUpdateController>();
        auto& canvas = engine::createCanvas(s, "downloadCanvas", 10);
        bulk = &addBulkDownload(s, canvas.gameObject(), fb);
    });
    ASSERT_TRUE(engine::SceneManager::loadImmediately("bulkStart"));
    // This call only asks; the download starts when it is confirmed with the onay button, which is
    // looked up afterwards for that reason.
    bulk->downloadFiles();
    bulk->downloadOnayButton(*find("onay"));
    ASSERT_TRUE(runUntil([] { return engine::SceneManager::activeName() == "menu"; }));
    fc::response.reset();

    for (bool online : {false, true}) {
        SCOPED_TRACE(online ? "online" : "offline");
        gameConfig().probeUrl = online ? url("/generate_204") : "http://127.0.0.1:1/generate_204";
        requests.clear();
        auto& m = openMenu();
        m.uniteButton(*m.uniteButtonList[0]);
        m.sahneYukle(*m.etkinlikButtonList[0]);
        ASSERT_TRUE(runUntil([] { return engine::SceneManager::activeName() == "HWL01"; }));
        // Online, the probe may show up among the requests, so only the media paths are ruled out.
        for (const auto& r : requests) EXPECT_FALSE(r.starts_with("/media/")) << r;
    }
}

// Files that are all present but older than the catalogue: without a connection the activity
// opens with them rather than refusing; a missing file still needs the connection.
TEST_F(Menu, OutdatedFilesOpenOfflineButMissingOnesWarn) {
    setQuestions("MGL01",
                 {question("q1", true, true, true, engine::DateTime::fromUtc(2030, 1, 1)),
                  question("q2", true, true, true, engine::DateTime::fromUtc(2030, 1, 1))});
    // Stamps from 2026 against questions dated 2030: every file counts as outdated, even those
    // that are on disk.
    csmsLastUpdateController::update.uniteList = {
        {"Hayvanlar",
         {{"MGL01",
           {{"q1", "q1q1.png", "01.01.2026 00:00:00", "q1q1.mp3", "01.01.2026 00:00:00", ""},
            {"q2", "q2q2.png", "01.01.2026 00:00:00", "q2q2.mp3", "01.01.2026 00:00:00", ""}}}}}};
    // The sound of the second question is left out on purpose, and that one gap is what turns the
    // first attempt into a warning.
    for (const char* f : {"q1q1.png", "q1q1.mp3", "q2q2.png"})
        ASSERT_TRUE(engine::writeFileAtomic(dataFile(f), "x"));
    gameConfig().probeUrl = "http://127.0.0.1:1/generate_204";
    {
        auto& m = openMenu();
        m.uniteButton(*m.uniteButtonList[0]);
        m.sahneYukle(*m.etkinlikButtonList[0]);
        ASSERT_TRUE(runUntil([&] { return shown("uyariPanel"); }));
        EXPECT_EQ(m.uyariText->text(), gameMenuController::kNoConnectionText);
    }
    ASSERT_TRUE(engine::writeFileAtomic(dataFile("q2q2.mp3"), "x"));
    auto& m = openMenu();
    m.uniteButton(*m.uniteButtonList[0]);
    m.sahneYukle(*m.etkinlikButtonList[0]);
    // Two entries although all four files are outdated, because the list counts questions and not
    // files. The launch wanted to refresh them and opened with the old ones only because the probe
    // failed.
    EXPECT_EQ(m.downloadControl->dataUrlList.size(), 2u);
    ASSERT_TRUE(runUntil([] { return engine::SceneManager::activeName() == "MGL01"; }));
}

// A kind with no scene yet (or an unknown code) is shown locked, by its name only, and a tap on
// it downloads nothing and opens nothing.
TEST_F(Menu, KindsWithoutASceneAreLockedAndDownloadNothing) {
    // Every real kind may have its scene by now: the locked one is a row of the test's own, with
    // questions that would otherwise be downloaded.
    game::ScopedActivityKind noScene({.code = kNoSceneCode,
                                      .needs = {false, true, true},
                                      .exactQuestionCount = 0,
                                      .minimumToPlay = 1,
                                      .art = {},
                                      .tutorialKey = "",
                                      .build = nullptr});
    // The first activity gets complete content and serves as the unlocked counterpart to the
    // locked ones.
    setQuestions("MGL01", {question("q1", true, true, true), question("q2", true, true, true)});
    (*(*fc::proje->units)[0].csms)[3].questions = std::vector<fc::questionsModel>{
        question("s1", false, true, true), question("s2", false, true, true)};
    auto& m = openMenu();
    m.uniteButton(*m.uniteButtonList[0]);
    // Two seconds, enough for the 1.4 s transition to the activity list to finish.
    frames(120);
    struct Case {
        size_t button;
        const char* label;
        bool locked;
    };
    for (const Case c : {Case{0, "Renkler", false}, Case{1, "Bilinmeyen", true},
                         Case{2, "Resimler", false}, Case{3, "Cümleler", true}}) {
        SCOPED_TRACE(c.label);
        engine::GameObject* b = m.etkinlikButtonList[c.button].get();
        EXPECT_EQ(b->getComponent<engine::Button>()->interactable(), !c.locked);
        EXPECT_EQ(b->child(1)->getComponent<engine::Text>()->text(), c.label);
    }
    // Calling the launch directly goes around the disabled button, so the launch itself has to
    // turn these kinds away too.
    for (size_t i : {1u, 3u}) {
        requests.clear();
        m.sahneYukle(*m.etkinlikButtonList[i]);
        frames(90);
        EXPECT_TRUE(requests.empty());
        EXPECT_FALSE(shown("loadingBar"));
        EXPECT_TRUE(m.downloadControl->dataUrlList.empty());
        EXPECT_EQ(engine::SceneManager::activeName(), "menu");
    }
}

TEST_F(Menu, TheBackKeyClosesGoesBackAndAsksBeforeQuitting) {
    auto& m = openMenu();
    m.uniteButton(*m.uniteButtonList[0]);
    // The screen change has to finish first, so that the back key meets the activity list and not
    // a transition.
    frames(120);
    ASSERT_TRUE(m.etkinlikCanvas->activeSelf());
    back();
    frames(120);
    EXPECT_TRUE(m.menuCanvas->activeSelf()) << "the activity list goes back to the units";
    EXPECT_FALSE(m.etkinlikCanvas->activeSelf());

    back();
    EXPECT_TRUE(shown("cikisPanel")) << "the units screen asks";
    EXPECT_EQ(find("cikisText")->getComponent<engine::Text>()->text(), "Çıkmak istiyor musun?");
    EXPECT_FALSE(engine::Application::quitRequested());
    back();
    EXPECT_FALSE(shown("cikisPanel")) << "a second back is a no";

    {
        auto* door = find("exitGame");
        ASSERT_TRUE(door);
        // The click also opens the exit question, just as the back key did, so it is answered with
        // no before the next step.
        door->getComponent<engine::Button>()->onClick.invoke();
        auto* src = door->getComponent<engine::AudioSource>();
        ASSERT_TRUE(src) << "a menu button is heard too";
        EXPECT_EQ(src->player().lastClip(), game::sfx("tap"));
        m.cikisHayir();
    }
    m.exitGame();  // the door button
    EXPECT_TRUE(shown("cikisPanel"));
    EXPECT_FALSE(engine::Application::quitRequested());
    m.cikisHayir();
    EXPECT_FALSE(shown("cikisPanel"));
    m.exitGame();
    m.cikisEvet();
    EXPECT_TRUE(engine::Application::quitRequested());
    // The quit request is global to the process and is cleared here, so that it does not affect
    // the checks that follow.
    engine::Application::resetQuit();
    m.cikisHayir();

    // Shown directly, without a failed launch. The back key must then close the warning alone and
    // not go on to the exit question.
    m.uyariPanel->show();
    back();
    EXPECT_FALSE(shown("uyariPanel")) << "an open warning closes first";
    EXPECT_FALSE(shown("cikisPanel"));
}

// From the first tap until the scene opens or a warning shows, the activity buttons take no tap:
// a second one during the probe must not hand its questions to the first one's scene.
TEST_F(Menu, ASecondActivityTapDuringTheLaunchIsIgnored) {
    std::vector<fc::questionsModel> qs = {question("q1", true, true, true),
                                          question("q2", true, true, true)};
    for (auto& q : qs) serveMedia(q);
    setQuestions("HWL01", qs);
    // The second activity gets a playable code and its own served questions. With its original
    // unknown code the tap would be refused for that reason, and the test would say nothing about
    // the lock.
    auto& other = (*(*fc::proje->units)[0].csms)[1];
    other.code = "HWL01";
    other.questions = {question("o1", true, true, true), question("o2", true, true, true)};
    for (auto& q : *other.questions) serveMedia(q);
    auto& m = openMenu();
    m.uniteButton(*m.uniteButtonList[0]);
    m.sahneYukle(*m.etkinlikButtonList[0]);
    // One frame puts the second tap into the middle of the first launch, before the scene can have
    // changed.
    frame();
    m.sahneYukle(*m.etkinlikButtonList[1]);
    EXPECT_EQ(DBMenager::csmsName, "Renkler");
    ASSERT_TRUE(runUntil([] { return engine::SceneManager::activeName() == "HWL01"; }));
    EXPECT_EQ(DBMenager::csmsName, "Renkler");
    EXPECT_EQ(DBMenager::csmsKey, "K7");
    EXPECT_FALSE(engine::fileExists(dataFile("o1o1.png"))) << "nothing of the second one fetched";
}

// A warning ends the launch: the pupil can pick an activity again.
TEST_F(Menu, AfterTheNoConnectionWarningAnotherActivityCanBeChosen) {
    std::vector<fc::questionsModel> qs = {question("q1", true, true, true),
                                          question("q2", true, true, true)};
    for (auto& q : qs) serveMedia(q);
    setQuestions("HWL01", qs);
    // Here the server answers the probe, but with an error status, and that has to count as no
    // connection just like a refused one.
    failStatus["/generate_204"] = 500;
    auto& m = openMenu();
    m.uniteButton(*m.uniteButtonList[0]);
    m.sahneYukle(*m.etkinlikButtonList[0]);
    ASSERT_TRUE(runUntil([&] { return shown("uyariPanel"); }));
    m.uyariKapat();
    // The connection is back, so the second attempt goes through the probe and the downloads to
    // the scene.
    failStatus.erase("/generate_204");
    m.sahneYukle(*m.etkinlikButtonList[0]);
    ASSERT_TRUE(runUntil([] { return engine::SceneManager::activeName() == "HWL01"; }));
}

TEST_F(Menu, AFailedFileHidesTheBarAndShowsTheWarning) {
    std::vector<fc::questionsModel> qs = {question("q1", true, true, true),
                                          question("q2", true, true, true)};
    for (auto& q : qs) serveMedia(q);
    setQuestions("HWL01", qs);
    // One file out of four fails, which is enough to stop the launch.
    failStatus["/media/q2q2.png"] = 500;
    auto& m = openMenu();
    m.uniteButton(*m.uniteButtonList[0]);
    m.sahneYukle(*m.etkinlikButtonList[0]);
    ASSERT_TRUE(runUntil([&] { return shown("uyariPanel"); }));
    EXPECT_EQ(m.uyariText->text(), gameMenuController::kDownloadFailedText);
    EXPECT_FALSE(shown("loadingBar"));
    // No stamps are saved after a partial download, not even for the files that did arrive.
    EXPECT_FALSE(engine::fileExists(csmsLastUpdateController::recordsPath()));
    EXPECT_EQ(engine::SceneManager::activeName(), "menu");
}

TEST_F(Menu, LoadingSceneOpensTheStoredSceneOrMenuAndStaysOnAnUnknownName) {
    // No target scene has been stored in this test, and without one the loading scene goes to the
    // menu.
    ASSERT_TRUE(engine::SceneManager::loadImmediately("loadingScene"));
    // It shows for a moment, never for a single frame.
    frames(int(loadingManager::kShortestShow * 60) - 2);
    EXPECT_EQ(engine::SceneManager::activeName(), "loadingScene");
    ASSERT_TRUE(runUntil([] { return engine::SceneManager::activeName() == "menu"; }));
    // No scene is registered under this name, so there is nothing to open and the loading scene
    // stays.
    engine::Settings::instance().setString(settingsKey::SceneName, "yokBoyleSahne");
    ASSERT_TRUE(engine::SceneManager::loadImmediately("loadingScene"));
    frames(30);
    EXPECT_EQ(engine::SceneManager::activeName(), "loadingScene");
}

TEST_F(Menu, TheAboutScreenSwitchOnlyKnowsItsTwoScreens) {
    ASSERT_TRUE(engine::SceneManager::loadImmediately(kAboutScene));
    frame();
    auto* demo = find("SceneDemo")->getComponent<SceneDemo>();
    EXPECT_TRUE(shown("menuCanvas"));
    EXPECT_FALSE(shown("EtkinlikCanvas"));
    // 3 belongs to neither screen. The transition still plays and ends, but it must leave the
    // visible screen unchanged.
    demo->startCoroutine(demo->sahneGecic(3));
    frames(90);
    EXPECT_TRUE(shown("menuCanvas"));
    EXPECT_FALSE(shown("EtkinlikCanvas"));
    EXPECT_FALSE(shown("sahneGecisAnim"));
    // The overlay shows at once, while the screens change during the 80 frames, about 1.3 s, that
    // follow.
    demo->etkinlik();
    EXPECT_TRUE(shown("sahneGecisAnim"));
    frames(80);
    EXPECT_FALSE(shown("menuCanvas"));
    EXPECT_TRUE(shown("EtkinlikCanvas"));
    EXPECT_FALSE(shown("sahneGecisAnim"));
}

}  // namespace
