// The start scene run in-process against a loopback content server: the probe, the catalogue
// request, the files and settings it leaves, the fallback and the warnings.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/core/digest.h"
#include "engine/core/frame.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/application.h"
#include "engine/platform/file_util.h"
#include "engine/platform/settings.h"
#include "engine/ui/button.h"
#include "game/cache/start_scene_parts.h"
#include "game/cache/update_records.h"
#include "game/catalogue/db_menager.h"
#include "game/catalogue/game_config.h"
#include "game/catalogue/internet_connection.h"
#include "game/catalogue/scenes.h"
#include "game/menu/menu_placeholder.h"

using namespace game;
namespace fs = std::filesystem;
using Outcome = firebaseController::RequestOutcome;

namespace {

// Odd spacing and escapes: the stored copies must be these bytes, not a re-encoding.
const std::string kProjeJson =
    "{ \"name\" : \"Demo\\u0020Proje\", \"key\":\"p1\",\n \"units\": [ {\"name\": \"Hayvanlar\", "
    "\"csms\": [{\"code\": \"MGL01\", \"key\": \"a\", \"name\": \"Kart\"}]}, {\"name\": "
    "\"Renkler\"} ] }";
// Differs from the served catalogue in its name and its single unit, so the project name or the
// menu buttons tell which of the two was loaded.
const std::string kStoredJson = R"({"name": "Kayıtlı", "units": [{"name": "Eski Ünite"}]})";
const char* kSpeechKey = "gizli-konusma-anahtari";

// Builds a server reply. The payload `ek` goes in as an object or, with `ekAsText`, as a string
// holding the same JSON, since the game has to take both. `mesaj` carries the speech key even when
// `sonuc` is false, which the refusal test depends on.
std::string envelope(bool sonuc, int speechSelect, bool ekAsText) {
    nlohmann::json ek = {{"projeJson", kProjeJson},
                         {"downloadFiles", {{{"url", "~/a.zip"}, {"size", 7}}}},
                         {"totalSize", 7},
                         {"SpeechApiSelect", speechSelect}};
    nlohmann::json env = {{"sonuc", sonuc}, {"mesaj", kSpeechKey}};
    env["ek"] = ekAsText ? nlohmann::json(ek.dump()) : ek;
    return env.dump();
}

// What the server saw of the latest catalogue request, with a count of calls for each route. The
// handlers fill it under the fixture's mutex because they run on the server's threads.
struct Seen {
    std::string method, contentType, contentLength, body;
    std::map<std::string, std::string> query;
    int probes = 0, requests = 0;
};

// Runs the real start scene against an HTTP server on a free loopback port. Tests adjust the
// reply, the files and the settings first, then call start() and step frames until the menu or a
// warning appears.
class StartUp : public ::testing::Test {
  protected:
    httplib::Server server;
    std::thread serverThread;
    int port = 0;
    std::mutex mutex;
    Seen seen;
    int probeStatus = 204;
    int replyStatus = 200;
    std::string replyBody;
    fs::path dir;
    engine::FrameRunner runner;

    void SetUp() override {
        // The initializer of a function-local static runs once per process, so the scenes are
        // registered a single time however many tests use the fixture.
        static bool registered = [] {
            registerCatalogueScenes();
            registerCacheStartSceneParts();
            registerPlaceholderMenu();
            return true;
        }();
        (void)registered;
        // The test's own thread steps the frames, so it is the one marked as the main thread; the
        // server listens on another.
        engine::MainThread::markCurrent();
        engine::Time::resetAll();
        engine::Application::resetQuit();
        // The process id and the test name keep the directories apart when several test processes
        // run side by side.
        dir = fs::temp_directory_path() /
              ("kelime-startup-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        ASSERT_TRUE(engine::AppPaths::setDataDir(dir.string()));
        // Settings, DBMenager and the catalogue slots are static and outlive a test, so whatever
        // the previous one stored has to be cleared before the scene loads.
        engine::Settings::instance().clear();
        DBMenager::reset();
        firebaseController::proje = firebaseController::projeModel{};
        firebaseController::response.reset();
        csmsLastUpdateController::update = {};
        // By default the request is accepted, with recognizer choice 2 and the payload as an
        // object. Tests replace the reply before the request that should receive it.
        replyBody = envelope(true, 2, false);

        server.Get("/generate_204", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            ++seen.probes;
            res.status = probeStatus;
        });
        server.Post("/api/values/getData",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        std::lock_guard lock(mutex);
                        ++seen.requests;
                        seen.method = req.method;
                        seen.contentType = req.get_header_value("Content-Type");
                        seen.contentLength = req.get_header_value("Content-Length");
                        seen.body = req.body;
                        seen.query.clear();
                        // Cleared first, so a parameter left out of this request cannot linger
                        // from the one before. The values are already decoded, which is why a date
                        // is compared with a plain space in it.
                        for (const auto& [k, v] : req.params) seen.query[k] = v;
                        res.status = replyStatus;
                        res.set_content(replyBody, "application/json");
                    });
        // One request per connection, so stopping the server never waits out a kept-alive one.
        server.set_keep_alive_max_count(1);
        // Binding happens before the thread starts, so the port is known here and can go into the
        // configured addresses, and a connection made early already finds the socket.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        serverThread = std::thread([this] { server.listen_after_bind(); });
        gameConfig().serverBaseUrl = "http://127.0.0.1:" + std::to_string(port);
        gameConfig().projectId = "p1";
        online(true);
    }

    void TearDown() override {
        // The scenes go down while the server can still answer. stop() must come before join(),
        // because the thread stays in its listening loop until told to end.
        engine::SceneManager::shutdown();
        server.stop();
        serverThread.join();
        fs::remove_all(dir);
        engine::Application::resetQuit();
    }

    // The online address contains the port, so it can be built only after the bind. Tests that
    // want no network switch it off before start().
    void online(bool on) {
        // Port 1 on loopback refuses at once: the probe fails as on a machine without network.
        gameConfig().probeUrl = on ? "http://127.0.0.1:" + std::to_string(port) + "/generate_204"
                                   : "http://127.0.0.1:1/generate_204";
    }

    void frame() {
        // Game time advances by 1/60 s while the wall clock moves by little more than the 1 ms
        // sleep. The sleep gives the server a chance to answer between frames.
        runner.run(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    /// Runs frames until `done` or 5 s of wall time.
    template <class Pred>
    bool runUntil(Pred done) {
        // With at least 1 ms of sleep per frame, no more than about 5000 frames fit into the
        // limit, or some 83 s of game time. Waits inside the game are therefore short here, and a
        // failure costs five real seconds.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            frame();
            if (done()) return true;
        }
        return false;
    }
    void start() { ASSERT_TRUE(engine::SceneManager::loadImmediately(kStartScene)); }
    bool inMenu() { return engine::SceneManager::activeName() == "menu"; }
    // Looked up again on every call, because each load of the start scene builds new objects.
    // Gives null when no scene is active or the object is not found.
    firebaseController* fb() {
        auto* s = engine::SceneManager::active();
        auto* o = s ? s->find("firebase") : nullptr;
        return o ? o->getComponent<firebaseController>() : nullptr;
    }
    /// Waits until the start-up sequence has reached an end other than the menu.
    bool settled() {
        // A visible warning is not enough once a request has gone out: the controller must have
        // recorded an outcome as well. Offline no request is made and the outcome may stay None,
        // so a request count of zero stands in for it.
        return runUntil([&] {
            auto* f = fb();
            auto* w = engine::SceneManager::active()->find("uyariPanel");
            return w && w->activeInHierarchy() &&
                   (!f || f->lastOutcome != Outcome::None || seen.requests == 0);
        });
    }
    // The tests read null as "not on screen", so the result has to be checked before it is
    // dereferenced.
    engine::GameObject* obj(const char* name) { return engine::SceneManager::active()->find(name); }
    std::string warningText() {
        auto* t = obj("uyariText");
        return t ? t->getComponent<engine::Text>()->text() : "";
    }
    engine::Settings& settings() { return engine::Settings::instance(); }
    std::string file(const std::string& name) {
        return engine::readFile(dir.string() + "/" + name).value_or("<none>");
    }
};

}  // namespace

TEST_F(StartUp, FirstStartOnlineStoresTheCatalogueAndOpensTheMenu) {
    settings().setInt("ilkGiriskq4", 1);  // the offline copy is missing: reset before the probe
    engine::log::startCapture();
    start();
    frame();
    // The default of -1 tells a stored 0 apart from a setting that was never written.
    EXPECT_EQ(settings().getInt("ilkGiriskq4", -1), 0);
    EXPECT_TRUE(obj("indirmePanel"));
    EXPECT_FALSE(obj("uyariPanel"));
    ASSERT_TRUE(runUntil([&] { return inMenu(); }));
    auto lines = engine::log::stopCapture();

    // Held to the end of the test. That blocks nothing, since no frame runs after this point and
    // TearDown starts only once the lock is released.
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.contentType, "application/json");
    // The request is a POST without a body; its parameters travel in the query string.
    EXPECT_EQ(seen.contentLength, "0");
    EXPECT_EQ(seen.body, "");
    EXPECT_EQ(seen.query["projectId"], "p1");
    EXPECT_EQ(seen.query["firstDownload"], "1");
    auto asked = engine::DateTime::parseProgramForm(seen.query["lastUpdateDate"]);
    ASSERT_TRUE(asked) << seen.query["lastUpdateDate"];
    // With no earlier bulk download on record, the request asks for changes from 500 days back.
    // The 60 s margin covers the time between sending it and reading the clock here.
    auto expected = engine::DateTime::now().addDays(-500);
    EXPECT_LT(std::abs(asked->unixSeconds() - expected.unixSeconds()), 60);

    EXPECT_EQ(file("kq4.json"), kProjeJson);
    EXPECT_EQ(file("kq4offline.json"), kProjeJson);
    // Choice 2 is stored because it differs from the default, which is 1.
    EXPECT_EQ(settings().getInt("selectPlugin", -1), 2);
    EXPECT_EQ(DBMenager::voiceAPIKey, kSpeechKey);
    ASSERT_TRUE(firebaseController::proje && firebaseController::proje->units);
    EXPECT_EQ(firebaseController::proje->units->size(), 2u);
    ASSERT_TRUE(firebaseController::response);
    EXPECT_EQ(firebaseController::response->downloadFiles.size(), 1u);
    EXPECT_EQ(settings().getInt("kq4IlkGiris"), 1);
    // No records file existed, so the records were built from the new catalogue: two units give
    // two entries.
    EXPECT_EQ(csmsLastUpdateController::update.uniteList.size(), 2u);
    EXPECT_NE(file("kq4LastUpdate.json").find("\"unitName\":\"Renkler\""), std::string::npos);

    // The catalogue is named by its size and digest, never written out.
    bool loggedCatalogue = false;
    const std::string named = "Proje Json: " + std::to_string(kProjeJson.size()) +
                              " bytes, sha256 " + engine::sha256Hex(kProjeJson);
    for (const auto& l : lines) {
        // The reply as a whole carries the speech key and the unit names, so neither may turn up
        // in any captured line.
        EXPECT_EQ(l.find(kSpeechKey), std::string::npos) << l;
        EXPECT_EQ(l.find("Hayvanlar"), std::string::npos) << l;
        if (l.find(named) != std::string::npos) loggedCatalogue = true;
    }
    EXPECT_TRUE(loggedCatalogue);
    // The menu lists the units of the catalogue just stored.
    EXPECT_TRUE(obj("Hayvanlar"));
    EXPECT_TRUE(obj("Renkler"));
}

TEST_F(StartUp, LaterStartAsksForChangesSinceTheLastBulkDownload) {
    // Day and month differ and are both below 13, so swapping them while reading the stored form
    // or writing the request would show up in the expected 04.03.2026.
    const auto lastDownload = engine::DateTime::fromLocal(2026, 3, 4, 5, 6, 7);
    settings().setInt("ilkGiriskq4", 1);
    settings().setString("jsonUpdateDate", lastDownload.toGeneralForm());
    settings().setInt("kq4IlkGiris", 1);
    ASSERT_TRUE(engine::writeFileAtomic(dir.string() + "/kq4offline.json", kStoredJson));
    // One unit on file against two in the served catalogue: the count at the end shows which of
    // them supplied the records.
    ASSERT_TRUE(
        engine::writeFileAtomic(dir.string() + "/kq4LastUpdate.json",
                                R"({"uniteList":[{"unitName":"Hayvanlar","csmsUpdateList":[]}]})"));
    replyBody = envelope(true, 1, true);  // payload as JSON text; recognizer choice = the default
    start();
    ASSERT_TRUE(runUntil([&] { return inMenu(); }));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(seen.query["lastUpdateDate"], "04.03.2026 05:06:07");
        EXPECT_EQ(seen.query["firstDownload"], "0");
    }
    EXPECT_EQ(settings().getInt("ilkGiriskq4"), 1);
    EXPECT_FALSE(settings().has("selectPlugin"));  // equal to the default: left untouched
    EXPECT_EQ(file("kq4offline.json"), kProjeJson);
    // The records come from the file, not from the new catalogue.
    ASSERT_EQ(csmsLastUpdateController::update.uniteList.size(), 1u);
}

TEST_F(StartUp, UnreadableBulkDownloadDateFallsBackToAFirstDownload) {
    settings().setInt("ilkGiriskq4", 1);
    // The setting exists but is no date. The request then goes out as a first download, although
    // ilkGiriskq4 is 1 and the offline copy is there.
    settings().setString("jsonUpdateDate", "geçen salı");
    ASSERT_TRUE(engine::writeFileAtomic(dir.string() + "/kq4offline.json", kStoredJson));
    settings().setInt("selectPlugin", 2);
    replyBody = envelope(true, 3, false);
    engine::log::startCapture();
    start();
    ASSERT_TRUE(runUntil([&] { return inMenu(); }));
    EXPECT_TRUE(engine::log::captured("does not read back"));
    engine::log::stopCapture();
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen.query["firstDownload"], "1");
    EXPECT_EQ(settings().getInt("selectPlugin"), 3);  // a different choice replaces the stored one
}

TEST_F(StartUp, RefusedRequestKeepsOnlyTheSpeechKeyAndShowsTheWarning) {
    // Marks the catalogue in memory, so that its survival shows the refused reply left the slot
    // alone.
    firebaseController::proje->name = "önceki";
    replyBody = envelope(false, 2, false);
    start();
    ASSERT_TRUE(settled());
    EXPECT_EQ(fb()->lastOutcome, Outcome::Refused);
    // The key is taken from the envelope before the refusal takes effect, so it is set even though
    // nothing else from the reply is kept.
    EXPECT_EQ(DBMenager::voiceAPIKey, kSpeechKey);
    EXPECT_EQ(firebaseController::proje->name, "önceki");
    EXPECT_FALSE(firebaseController::response);
    EXPECT_FALSE(engine::fileExists(dir.string() + "/kq4.json"));
    EXPECT_FALSE(settings().has("selectPlugin"));
    EXPECT_EQ(warningText(), InternetConnection::kRequestRefusedText);
    EXPECT_TRUE(obj("retryGame"));
    EXPECT_TRUE(obj("quidGame"));
    EXPECT_FALSE(obj("offlineDevam"));
    EXPECT_FALSE(obj("indirmePanel"));
    // Half a second more of game time, so that a delayed switch to the menu would be noticed.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(engine::SceneManager::activeName(), kStartScene);
}

TEST_F(StartUp, ReplyThatDoesNotDecodeShowsTheWarning) {
    // A page that is no JSON, a catalogue whose `units` is a number instead of a list, and an
    // accepted envelope without its payload. All three count as a bad reply, not as a refusal, and
    // the start scene is loaded anew for each.
    for (const char* body :
         {"<html>bakım</html>",
          R"({"sonuc": true, "mesaj": "k", "ek": {"projeJson": "{\"units\": 5}"}})",
          R"({"sonuc": true, "mesaj": "k"})"}) {
        SCOPED_TRACE(body);
        replyBody = body;
        start();
        ASSERT_TRUE(settled());
        EXPECT_EQ(fb()->lastOutcome, Outcome::BadReply);
        EXPECT_EQ(warningText(), InternetConnection::kBadReplyText);
        EXPECT_FALSE(engine::fileExists(dir.string() + "/kq4.json"));
        EXPECT_EQ(engine::SceneManager::activeName(), kStartScene);
    }
}

TEST_F(StartUp, RefusedOrNonCatalogueReplyWithStoredCopyOffersToContinueWithIt) {
    // A refusal, a login page in place of JSON, and a catalogue text that breaks off. With a
    // readable offline copy, each one leads to the same offer to continue.
    for (const std::string& body :
         {envelope(false, 2, false), std::string("<html><form>Giriş yapın</form></html>"),
          std::string(R"({"sonuc": true, "mesaj": "k", "ek": {"projeJson": "[1"}})")}) {
        SCOPED_TRACE(body);
        ASSERT_TRUE(engine::writeFileAtomic(dir.string() + "/kq4offline.json", kStoredJson));
        // Emptied for each round, otherwise the name loaded in the previous round could satisfy
        // the check after the button press.
        firebaseController::proje = firebaseController::projeModel{};
        replyBody = body;
        start();
        ASSERT_TRUE(settled());
        // The rounds end in different outcomes, a refusal or a bad reply, so the check is only
        // that the menu has not been opened yet.
        EXPECT_NE(fb()->lastOutcome, Outcome::MenuOpened);
        EXPECT_NE(warningText().find(InternetConnection::kOfflineChoiceText), std::string::npos);
        // The failed reply must not overwrite the offline copy, which is still needed for
        // continuing.
        EXPECT_EQ(engine::readFile(dir.string() + "/kq4offline.json"), kStoredJson);
        auto* cont = obj("offlineDevam");
        ASSERT_TRUE(cont);
        EXPECT_EQ(engine::SceneManager::activeName(), kStartScene);
        cont->getComponent<engine::Button>()->onClick.invoke();
        ASSERT_TRUE(runUntil([&] { return inMenu(); }));
        EXPECT_EQ(firebaseController::proje->name, "Kayıtlı");
        EXPECT_TRUE(obj("Eski Ünite"));
    }
    // A stored copy that does not decode is not offered.
    ASSERT_TRUE(engine::writeFileAtomic(dir.string() + "/kq4offline.json", "{\"units\": 5}"));
    replyBody = "<html></html>";
    start();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(obj("offlineDevam"));
    EXPECT_EQ(warningText(), InternetConnection::kBadReplyText);
}

TEST_F(StartUp, ErrorStatusWithStoredCopyLoadsItAndOffersToContinueOffline) {
    // After a failed request the fallback reads kq4.json. The offline file is left absent here, so
    // the catalogue checked below can only come from this one.
    ASSERT_TRUE(engine::writeFileAtomic(dir.string() + "/kq4.json", kStoredJson));
    replyStatus = 500;
    replyBody = "sunucu hatası";
    start();
    ASSERT_TRUE(settled());
    auto* f = fb();
    EXPECT_EQ(f->lastOutcome, Outcome::Failed);
    EXPECT_TRUE(f->fallbackLoaded);
    EXPECT_EQ(firebaseController::proje->name, "Kayıtlı");
    EXPECT_EQ(f->projeList.size(), 1u);
    // The stored catalogue is already loaded, yet the menu waits until the player chooses to
    // continue.
    EXPECT_EQ(engine::SceneManager::activeName(), kStartScene);
    EXPECT_NE(warningText().find(InternetConnection::kRequestFailedText), std::string::npos);
    auto* cont = obj("offlineDevam");
    ASSERT_TRUE(cont);
    cont->getComponent<engine::Button>()->onClick.invoke();
    ASSERT_TRUE(runUntil([&] { return inMenu(); }));
    EXPECT_TRUE(obj("Eski Ünite"));
    EXPECT_EQ(csmsLastUpdateController::update.uniteList.size(),
              1u);  // records for the stored copy
}

TEST_F(StartUp, ErrorStatusWithoutUsableStoredCopy) {
    replyStatus = 503;
    replyBody = "bakımdayız";
    engine::log::startCapture();
    start();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(engine::log::captured("dosya yok"));
    engine::log::stopCapture();
    EXPECT_FALSE(fb()->fallbackLoaded);
    EXPECT_FALSE(obj("offlineDevam"));
    EXPECT_EQ(warningText(), InternetConnection::kRequestFailedText);

    // A damaged stored copy: the server's error reply is logged by its size and status only,
    // so an envelope in it never brings the speech key to the log.
    ASSERT_TRUE(engine::writeFileAtomic(dir.string() + "/kq4.json", "{bozuk"));
    replyBody = envelope(false, 1, false);
    engine::log::startCapture();
    // The old scene still shows a warning and holds an outcome, which is just what settled() waits
    // for, so a frame is run first to let the retry take hold.
    obj("retryGame")->getComponent<engine::Button>()->onClick.invoke();
    frame();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(engine::log::captured(std::to_string(replyBody.size()) + " bytes, HTTP 503"));
    auto lines = engine::log::stopCapture();
    for (const auto& l : lines) {
        EXPECT_EQ(l.find(kSpeechKey), std::string::npos) << l;
        // The query part of the request address has to stay out of the log as well.
        EXPECT_EQ(l.find("projectId=p1"), std::string::npos) << l;
    }
    EXPECT_FALSE(fb()->fallbackLoaded);
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen.requests, 2);  // the retry ran the whole start-up again
    EXPECT_EQ(seen.probes, 2);
}

TEST_F(StartUp, OfflineWithStoredCopyOpensTheMenuWithIt) {
    online(false);
    settings().setInt("ilkGiriskq4", 1);
    ASSERT_TRUE(engine::writeFileAtomic(dir.string() + "/kq4offline.json", kStoredJson));
    engine::log::startCapture();
    start();
    ASSERT_TRUE(runUntil([&] { return inMenu(); }));
    EXPECT_TRUE(engine::log::captured("HATA : "));
    EXPECT_TRUE(engine::log::captured("Bağlantı hatası veya internet yok"));
    engine::log::stopCapture();
    EXPECT_EQ(settings().getInt("ilkGiriskq4"), 1);
    EXPECT_EQ(firebaseController::proje->name, "Kayıtlı");
    EXPECT_TRUE(obj("Eski Ünite"));
    EXPECT_EQ(settings().getInt("kq4IlkGiris"), 1);  // records built for the stored catalogue
    std::lock_guard lock(mutex);
    // The failed probe ends the online path early, so the catalogue address is never called.
    EXPECT_EQ(seen.requests, 0);
}

TEST_F(StartUp, FirstStartOfflineShowsTheFirstConnectionMessage) {
    online(false);
    // The setting claims an earlier start, but there is no offline file. It has to drop back to 0,
    // which the first frame already shows.
    settings().setInt("ilkGiriskq4", 1);  // a copy deleted since the last start
    start();
    frame();
    EXPECT_EQ(settings().getInt("ilkGiriskq4", -1), 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(warningText(), InternetConnection::kFirstConnectionText);
    EXPECT_FALSE(obj("offlineDevam"));
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(engine::SceneManager::activeName(), kStartScene);
    auto* quit = obj("quidGame");
    ASSERT_TRUE(quit);
    quit->getComponent<engine::Button>()->onClick.invoke();
    // Quitting only sets a request flag here, so the test goes on running; TearDown clears the
    // flag again.
    EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(StartUp, OfflineCopyThatDoesNotDecodeShowsTheFirstConnectionMessage) {
    online(false);
    // The file exists but breaks off in the middle, and the player sees the same message as with
    // no file at all.
    ASSERT_TRUE(engine::writeFileAtomic(dir.string() + "/kq4offline.json", "[1,"));
    start();
    ASSERT_TRUE(settled());
    EXPECT_EQ(warningText(), InternetConnection::kFirstConnectionText);
    EXPECT_FALSE(firebaseController::proje);  // the offline load emptied the slot first
}

TEST(RequestAddress, LayoutAndProjectIdEncoding) {
    auto date = engine::DateTime::fromLocal(2024, 1, 9, 8, 7, 6);
    // The space in the date stays as it is in the built address.
    EXPECT_EQ(firebaseController::requestAddress("http://h:1", "kelime-demo", date, 0),
              "http://h:1/api/values/getData?projectId=kelime-demo&lastUpdateDate=09.01.2024 "
              "08:07:06&firstDownload=0");
    // The characters &, = and # would end the value or cut the address short, so they become %26,
    // %3D and %23 in the project id.
    EXPECT_EQ(firebaseController::requestAddress("http://h", "a&b=c#d", date, 1),
              "http://h/api/values/getData?projectId=a%26b%3Dc%23d&lastUpdateDate=09.01.2024 "
              "08:07:06&firstDownload=1");
}
