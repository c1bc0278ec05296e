// The bulk downloader: size texts, the confirmation, one archive on the worker (addresses, unsafe
// entries, lengths, clean-up), the close button, and the whole flow to its completion step.
#include "tests/game/cache/loopback_fixture.h"
#include "tests/game/cache/zip_bytes.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <zip.h>

#include "engine/json/date_time.h"
#include "engine/platform/file_util.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/cache/bulk_downloader.h"
#include "game/cache/culture.h"
#include "game/catalogue/game_config.h"
#include "game/catalogue/settings_keys.h"

using namespace game;
using kelime_test::Loopback;
using kelime_test::makeZip;
namespace fs = std::filesystem;

namespace {

/// Accepts one connection and answers with `raw` bytes, then closes (replies httplib cannot
/// make: a short body, no length).
class RawServer {
  public:
    // The socket listens before the thread starts, so a client may connect as soon as the
    // constructor returns, even if accept has not been reached yet.
    explicit RawServer(std::string raw) : raw_(std::move(raw)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        // The port stays zero from the initialiser, which lets the system pick a free one;
        // getsockname then reads back which it was.
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(fd_, 1);
        thread_ = std::thread([this] {
            int c = ::accept(fd_, nullptr, nullptr);
            // accept fails when the destructor shuts the socket down before any client came; the
            // thread then just ends.
            if (c < 0) return;
            // The request is read and ignored. Closing a connection with unread input can reset
            // it, and the client could then lose the reply.
            char buf[4096];
            ::recv(c, buf, sizeof buf, 0);
            ::send(c, raw_.data(), raw_.size(), MSG_NOSIGNAL);
            ::shutdown(c, SHUT_RDWR);
            ::close(c);
        });
    }
    // The shutdown wakes a thread still blocked in accept, without which join could wait forever.
    // The join itself is required, because destroying a joinable std::thread ends the process.
    ~RawServer() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    int port() const { return port_; }

  private:
    std::string raw_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST(FormatSize, MovesUnitOnlyAbove512AndWritesTheCultureNumberForm) {
    // 512 is still written in its own unit, while 513 moves up and becomes 513 / 1024 = 0.501,
    // shown as 0.5 KB. In the same way 1048576 bytes pass through 1024 KB to 1.0 MB.
    struct Case {
        double bytes;
        const char* tr;
        const char* en;
    } cases[] = {
        {0, "0,0 Bytes", "0.0 Bytes"},
        {512, "512,0 Bytes", "512.0 Bytes"},
        {513, "0,5 KB", "0.5 KB"},
        {1536, "1,5 KB", "1.5 KB"},
        {512 * 1024.0, "512,0 KB", "512.0 KB"},
        {1048576, "1,0 MB", "1.0 MB"},
        {150 * 1048576.0, "150,0 MB", "150.0 MB"},
        // Past the last unit the number keeps growing, with digit groups.
        {1024.0 * 1125899906842624.0, "1.024,0 PB", "1,024.0 PB"},
    };
    for (const auto& c : cases) {
        // FormatSize takes no culture argument and follows the one set last, so each value is
        // checked right after a switch.
        ASSERT_TRUE(setCulture("tr-TR"));
        EXPECT_EQ(dataDownoad::FormatSize(c.bytes), c.tr) << c.bytes;
        ASSERT_TRUE(setCulture("en-US"));
        EXPECT_EQ(dataDownoad::FormatSize(c.bytes), c.en) << c.bytes;
    }
    // Goes back to the Turkish form that the fixture below also sets. An unknown name is refused
    // with false.
    setCulture("tr-TR");
    EXPECT_FALSE(setCulture("xx"));
}

// Filled by buildStart on every load of startTest, so after a reload the tests work on the new
// components.
struct Ctx {
    engine::Handle<dataDownoad> dd;
    engine::Handle<firebaseController> fb;
};
Ctx ctx;

// Gives the controller its record keeper and hands it to addBulkDownload together with the canvas.
// The tests later find the panels, buttons and texts by object name.
void buildStart(engine::Scene& s) {
    auto& fbObj = s.createObject("firebase");
    auto& fb = fbObj.addComponent<firebaseController>();
    auto& keeperObj = s.createObject("lastUpdate");
    fb.lastUpdate = &keeperObj.addComponent<csmsLastUpdateController>();
    auto& canvas = engine::createCanvas(s, "downloadCanvas", 10);
    ctx.dd = &addBulkDownload(s, canvas.gameObject(), fb);
    ctx.fb = &fb;
}

// Every test starts in startTest with an empty reply from the service and a stored kq4.json. Tests
// drive the component either through its buttons, with the work on the worker, or by calling
// DownloadZipFile directly on the test thread.
class BulkDownload : public Loopback {
  protected:
    // Compared byte for byte with kq4offline.json, so the text itself matters and not just its
    // meaning.
    const std::string kCatalogue = R"({"name":"Demo","units":[{"name":"Hayvanlar"}]})";

    void SetUp() override {
        Loopback::SetUp();
        setCulture("tr-TR");
        engine::SceneManager::registerScene("startTest", buildStart);
        // Both targets are bare scenes. Nothing in loadingScene moves on to the menu here, so the
        // tests check it as the active scene and read the next scene's name from the settings.
        engine::SceneManager::registerScene("loadingScene",
                                            [](engine::Scene& s) { s.createObject("l"); });
        engine::SceneManager::registerScene("menu", [](engine::Scene& s) { s.createObject("m"); });
        firebaseController::baseUrl = url("");
        // The reply is static and outlives a test, so each one starts from a new object with no
        // archives and a total of zero.
        firebaseController::response = firebaseController::AppResponseClass{};
        ASSERT_TRUE(engine::SceneManager::loadImmediately("startTest"));
        ASSERT_TRUE(engine::writeFileAtomic(dataFile("kq4.json"), kCatalogue));
    }
    void TearDown() override {
        firebaseController::response.reset();
        Loopback::TearDown();
    }
    // Puts the archive on the server, lists it in the reply and adds its size to the total, so the
    // three agree. The listed address starts with "~", which takes the place of the server's root:
    // "~/archives/a.zip" is requested as "/archives/a.zip".
    void serveArchive(const std::string& path, const std::string& bytes) {
        files[path] = bytes;
        firebaseController::response->downloadFiles.push_back(
            {"~" + path, std::int64_t(bytes.size())});
        firebaseController::response->totalSize += std::int64_t(bytes.size());
    }
    // The tests read a null result as the panel not being open.
    engine::GameObject* active(const std::string& name) {
        return engine::SceneManager::active()->find(name);
    }
    std::string text(const std::string& name) {
        auto* o = active(name);
        auto* t = o ? o->getComponent<engine::Text>() : nullptr;
        return t ? t->text() : "<none>";
    }
};

TEST_F(BulkDownload, TheConfirmationAnnouncesTheTotalAndSetsTheBar) {
    auto& r = *firebaseController::response;
    r.downloadFiles = {{"~/archives/a.zip", 1}, {"~/archives/b.zip", 2}};
    // The total deliberately differs from the sum of the listed sizes, 1 + 2, so the checks show
    // which of them is announced. The bar counts in megabytes, so its upper end is 150.
    r.totalSize = 150 * 1048576LL;
    ctx.dd->downloadFiles();
    EXPECT_NE(active("downloadOnayPanel"), nullptr);
    // The sentence has a no-break space, the bytes C2 A0 in UTF-8, between number and unit, while
    // the bar's own text further down has a plain space.
    EXPECT_EQ(text("downloadOnayAciklamaText"),
              "Güncellemenin toplam boyutu 150,0\xC2\xA0MB. İndirmek istiyor musunuz?");
    auto* bar = ctx.dd->indirmeBari.get();
    EXPECT_FLOAT_EQ(bar->slider->maxValue(), 150);
    EXPECT_FLOAT_EQ(bar->indirilecekToplamSayi, 2);
    EXPECT_EQ(bar->indirilecekToplamBoyut, "150,0 MB");
}

TEST_F(BulkDownload, NoArchivesOpenTheMenuThroughTheLoadingScene) {
    ctx.dd->downloadFiles();
    EXPECT_EQ(active("downloadOnayPanel"), nullptr);
    frame();
    EXPECT_EQ(engine::SceneManager::activeName(), "loadingScene");
    EXPECT_EQ(engine::Settings::instance().getString(settingsKey::SceneName), "menu");
}

TEST_F(BulkDownload, OneArchiveLandsInsideTheDirectoryOnlyAndIsRemoved) {
    // Three files from earlier: kedi.png has to be replaced by the archive's entry, onceki.zip has
    // to be cleared away, and eski.ZIP has to stay because the clean-up goes by the lower-case
    // ending.
    ASSERT_TRUE(engine::writeFileAtomic(dataFile("kedi.png"), "old picture"));
    ASSERT_TRUE(engine::writeFileAtomic(dataFile("eski.ZIP"), "upper-case archive"));
    ASSERT_TRUE(engine::writeFileAtomic(dataFile("onceki.zip"), "left-over archive"));
    // Two good entries and three with unsafe names: one climbs out of the directory, one is
    // absolute and one holds a backslash. The bad ones are passed over without failing the
    // archive.
    std::string zip = makeZip({{"kedi.png", "new picture"},
                               {"kedi.mp3", "sound"},
                               {"../kacak.txt", "outside"},
                               {"/mutlak.txt", "absolute"},
                               {"ters\\bolu.txt", "backslash"}});
    files["/files/a.zip"] = zip;
    // A direct call skips the confirmation button, so the test itself sets the two copies that
    // DownloadZipFile works from.
    dataDownoad::dataDirCopy = dir.string();
    dataDownoad::baseUrlCopy = url("");
    ctx.dd->DownloadZipFile({"~/files/a.zip", std::int64_t(zip.size())});

    EXPECT_EQ(requestsFor("/files/a.zip"), 1);
    EXPECT_EQ(engine::readFile(dataFile("kedi.png")), "new picture");
    EXPECT_EQ(engine::readFile(dataFile("kedi.mp3")), "sound");
    EXPECT_FALSE(fs::exists(dir.parent_path() / "kacak.txt"));
    EXPECT_FALSE(fs::exists("/mutlak.txt"));
    auto names = engine::listDir(dir.string());
    // The exact list also proves that a.zip itself is gone and that the backslash entry was not
    // written as a file.
    EXPECT_EQ(names, (std::vector<std::string>{"eski.ZIP", "kedi.mp3", "kedi.png", "kq4.json"}));
    EXPECT_FLOAT_EQ(ctx.dd->kalanIndirmeBoyutu.load(), 0);
    // Progress is kept in megabytes, hence the division by 1048576.
    EXPECT_NEAR(ctx.dd->indirilenToplamBoyut.load(), zip.size() / 1048576.0, 1e-6);
}

TEST_F(BulkDownload, BodiesThatDoNotMatchTheirLengthAreCorrupted) {
    // The first reply promises 100 bytes and sends 10. The second gives no length at all, so the
    // closing of the connection is the only sign of its end.
    const char* replies[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n0123456789",
        "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n0123456789",
    };
    for (const char* raw : replies) {
        SCOPED_TRACE(raw);
        // A RawServer answers a single connection, so each reply needs its own.
        RawServer rs(raw);
        dataDownoad::dataDirCopy = dir.string();
        dataDownoad::baseUrlCopy = "http://127.0.0.1:" + std::to_string(rs.port());
        try {
            ctx.dd->DownloadZipFile({"~/x.zip", 100});
            // Reached only when nothing was thrown; without it a download that wrongly succeeds
            // would pass unnoticed.
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "File content is corrupted.");
        }
        EXPECT_FALSE(engine::fileExists(dataFile("x.zip")));
    }
}

TEST_F(BulkDownload, ConfirmedDownloadEndsInTheCompletionStep) {
    serveArchive("/archives/a.zip", makeZip({{"kedi.png", "cat"}}));
    serveArchive("/archives/b.zip", makeZip({{"kedi.mp3", "meow"}}));
    ctx.dd->downloadFiles();
    auto* onay = active("onay");
    ASSERT_NE(onay, nullptr);
    // One handler serves all the buttons and tells them apart by the object passed in: onay
    // confirms, kapat closes and tekrarDene tries again.
    ctx.dd->downloadOnayButton(*onay);
    // Both buttons are locked at once, so a second press can neither start another download nor
    // close the panel under the running one.
    EXPECT_FALSE(ctx.dd->downloadOnayBtn->interactable());
    EXPECT_FALSE(ctx.dd->downloadKapatBtn->interactable());
    EXPECT_NE(active("indirmePanel"), nullptr);
    ASSERT_TRUE(runUntil([] { return engine::SceneManager::activeName() == "loadingScene"; }));

    auto& st = engine::Settings::instance();
    // These settings are written by the completion step. The value 1 marks that a full download
    // has been done, and the close button and the search for changed media depend on it at later
    // starts.
    EXPECT_EQ(st.getInt(settingsKey::ilkGiriskq4), 1);
    EXPECT_EQ(st.getString(settingsKey::SceneName), "menu");
    auto when = engine::DateTime::parseGeneralForm(st.getString(settingsKey::jsonUpdateDate));
    ASSERT_TRUE(when);
    // The stamp is taken while the download finishes, so it is compared with the present time with
    // a few seconds to spare.
    EXPECT_LE(std::llabs(when->unixSeconds() - engine::DateTime::now().unixSeconds()), 5);
    // The catalogue stored as kq4.json has been copied to the offline name.
    EXPECT_EQ(engine::readFile(dataFile("kq4offline.json")), kCatalogue);
    EXPECT_EQ(engine::readFile(dataFile("kedi.png")), "cat");
    EXPECT_EQ(engine::readFile(dataFile("kedi.mp3")), "meow");
    for (const auto& n : engine::listDir(dir.string())) EXPECT_FALSE(n.ends_with(".zip")) << n;
}

TEST_F(BulkDownload, AFailedArchiveOffersARetryThatGoesOnFromIt) {
    serveArchive("/archives/a.zip", makeZip({{"a.png", "a"}}));
    serveArchive("/archives/b.zip", makeZip({{"b.png", "b"}}));
    // The first archive succeeds and the second fails, which leaves the list half done.
    failStatus["/archives/b.zip"] = 503;
    ctx.dd->downloadFiles();
    ctx.dd->downloadOnayButton(*active("onay"));
    ASSERT_TRUE(runUntil([] { return ctx.dd->failed(); }));
    EXPECT_EQ(text("hataText"), dataDownoad::kFailedMessage);
    EXPECT_NE(active("tekrarDene"), nullptr);
    EXPECT_TRUE(engine::fileExists(dataFile("a.png")));
    // The flag stays unset after a failure, so the next start still counts as a first one.
    EXPECT_EQ(engine::Settings::instance().getInt(settingsKey::ilkGiriskq4), 0);

    failStatus.clear();
    ctx.dd->downloadOnayButton(*active("tekrarDene"));
    ASSERT_TRUE(runUntil([] { return engine::SceneManager::activeName() == "loadingScene"; }));
    // One request for a.zip over both attempts and two for b.zip: the retry resumes at the failed
    // archive and does not begin the list again.
    EXPECT_EQ(requestsFor("/archives/a.zip"), 1);
    EXPECT_EQ(requestsFor("/archives/b.zip"), 2);
    EXPECT_TRUE(engine::fileExists(dataFile("b.png")));
}

TEST_F(BulkDownload, CloseQuitsOnAFirstStartAndOpensTheStoredCatalogueLater) {
    // The reply is static and survives the reload further down, so this one archive also opens the
    // panel in the second half.
    firebaseController::response->downloadFiles = {{"~/archives/a.zip", 1}};
    ctx.dd->downloadFiles();
    auto* kapat = active("kapat");
    ASSERT_NE(kapat, nullptr);
    ctx.dd->downloadOnayButton(*kapat);
    // On a first start there is no stored catalogue to fall back on, so closing asks the
    // application to quit and the scene stays as it is.
    EXPECT_TRUE(engine::Application::quitRequested());
    frame();
    EXPECT_EQ(engine::SceneManager::activeName(), "startTest");

    // The quit request is global and would otherwise still be set when the second half checks it.
    engine::Application::resetQuit();
    ASSERT_TRUE(engine::SceneManager::loadImmediately("startTest"));
    ASSERT_TRUE(engine::writeFileAtomic(dataFile("kq4offline.json"), kCatalogue));
    // With the flag set and kq4offline.json present, closing loads the stored catalogue and goes
    // on to the loading scene.
    engine::Settings::instance().setInt(settingsKey::ilkGiriskq4, 1);
    ctx.dd->downloadFiles();
    ctx.dd->downloadOnayButton(*active("kapat"));
    EXPECT_FALSE(engine::Application::quitRequested());
    frame();
    EXPECT_EQ(engine::SceneManager::activeName(), "loadingScene");
    ASSERT_TRUE(firebaseController::proje);
    EXPECT_EQ(firebaseController::proje->name, "Demo");
}

TEST_F(BulkDownload, ChangedMediaSinceTheLastDownloadDecideTheAnnouncedSize) {
    using fc = firebaseController;
    auto& st = engine::Settings::instance();
    st.setInt(settingsKey::ilkGiriskq4, 1);
    auto reference = engine::DateTime::fromLocal(2025, 6, 1, 12, 0, 0);
    st.setString(settingsKey::jsonUpdateDate, reference.toGeneralForm());
    // Names and sizes are filled in even for a kind that is absent; only the address is left
    // empty. So the selection has to go by the address, or the missing sound of "sessiz" would be
    // counted too.
    auto question = [](const char* key, engine::DateTime when, bool image, bool sound) {
        fc::questionsModel q;
        q.key = key;
        q.image = image ? std::string("http://x/") + key + ".png" : "";
        q.imageName = std::string(key) + ".png";
        q.imageFileSize = 1000;
        q.sound = sound ? std::string("http://x/") + key + ".mp3" : "";
        q.soundName = std::string(key) + ".mp3";
        q.soundFileSize = 24;
        q.updateDate = when;
        return q;
    };
    fc::projeModel p;
    p.key = "kelime-demo";
    // One second after the reference is enough to count as changed. The publisher's picture is
    // expected first in the list, named after the publisher as Yayin.png.
    p.updateDate = reference.addSeconds(1);
    p.publisher = fc::publisherModel{};
    p.publisher->name = "Yayin";
    p.publisher->imageUrl = "http://x/logo.png";
    p.publisher->imageFileSize = 1048576;
    fc::csmModel csm;
    csm.questions = std::vector<fc::questionsModel>{
        question("yeni", reference.addSeconds(60), true, true),
        question("ayni", reference, true, true),  // not later: not selected
        question("sessiz", reference.addDays(1), true, false)};
    fc::unitsModel unit;
    unit.csms = std::vector<fc::csmModel>{csm};
    p.units = std::vector<fc::unitsModel>{unit};
    ctx.fb->projeList = {p};
    firebaseController::response->downloadFiles = {{"~/archives/a.zip", 1}};

    ctx.dd->dataDownloading();
    ASSERT_EQ(ctx.dd->indirilecekImageUrlist.size(), 3u);
    EXPECT_EQ(ctx.dd->indirilecekImageUrlist[0].imageName, "Yayin.png");
    EXPECT_EQ(ctx.dd->indirilecekImageUrlist[1].imageKey, "yeni");
    EXPECT_EQ(ctx.dd->indirilecekImageUrlist[2].imageKey, "sessiz");
    ASSERT_EQ(ctx.dd->indirilecekSoundUrlist.size(), 1u);
    EXPECT_EQ(ctx.dd->indirilecekSoundUrlist[0].soundName, "yeni.mp3");
    // The publisher's picture, two question pictures of 1000 each and one sound of 24 make 1050600
    // bytes, about 1.002 MB and so shown as 1,0. The archive's listed size of 1 plays no part.
    EXPECT_DOUBLE_EQ(ctx.dd->indirilecekToplamBoyut, 1048576 + 2000 + 24);
    // Three pictures and one sound.
    EXPECT_FLOAT_EQ(ctx.dd->indirilecekToplamNesneSayisi, 4);
    EXPECT_EQ(text("downloadOnayAciklamaText"),
              "Güncellemenin toplam boyutu 1,0\xC2\xA0MB. İndirmek istiyor musunuz?");

    // Nothing changed since the reference: straight to the menu, no question asked.
    ASSERT_TRUE(engine::SceneManager::loadImmediately("startTest"));
    // Two days on is later than the newest question, which lies one day after the reference.
    st.setString(settingsKey::jsonUpdateDate, reference.addDays(2).toGeneralForm());
    // The reload created a new controller, so the project list has to be set again.
    ctx.fb->projeList = {p};
    ctx.dd->dataDownloading();
    EXPECT_EQ(active("downloadOnayPanel"), nullptr);
    frame();
    // Here the menu opens directly, not by way of loadingScene as after a download.
    EXPECT_EQ(engine::SceneManager::activeName(), "menu");
}

}  // namespace

namespace {

// Bytes that do not compress, so an archive of them is about as large as they are.
std::string noise(size_t n) {
    std::string out(n, '\0');
    // A fixed start value gives the same bytes, and so the same archive, on every run. The
    // multiplication wraps at 32 bits, which is well defined for unsigned numbers.
    std::uint32_t x = 12345;
    for (auto& c : out) {
        x = x * 1664525u + 1013904223u;
        // Takes the top byte, because the low bits of such a generator repeat after very few
        // steps.
        c = char(x >> 24);
    }
    return out;
}

// Collects finished archives and partly written ones, whose names contain ".part-". An empty
// result means the clean-up left neither.
std::vector<std::string> leftovers(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& n : engine::listDir(dir.string()))
        if (n.ends_with(".zip") || n.find(".part-") != std::string::npos) out.push_back(n);
    return out;
}

// A stall, with no byte after the headers or in the middle of the body, ends in the failure
// panel within the configured time-outs, leaves no archive behind, and its retry goes on.
TEST_F(BulkDownload, AStalledArchiveEndsInTheFailurePanelWithinTheTimeOuts) {
    gameConfig().totalTimeoutSec = 1;
    gameConfig().lowSpeedBytesPerSec = 100;
    const std::string zip = makeZip({{"kedi.png", noise(20000)}});
    // With 0 the server falls silent right after the headers. With half the size it stops inside
    // the body, when some progress has already been counted.
    for (size_t sent : {size_t(0), zip.size() / 2}) {
        SCOPED_TRACE(sent);
        ASSERT_TRUE(engine::SceneManager::loadImmediately("startTest"));
        // serveArchive appends to the list, so without a new reply the second round would have the
        // same archive in it twice.
        firebaseController::response = firebaseController::AppResponseClass{};
        serveArchive("/archives/a.zip", zip);
        stallAfter["/archives/a.zip"] = sent;
        ctx.dd->downloadFiles();
        ctx.dd->downloadOnayButton(*active("onay"));
        ASSERT_TRUE(runUntil([] { return ctx.dd->failed(); }, 4));
        EXPECT_NE(active("tekrarDene"), nullptr);
        EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
        // The bytes counted before the stall are taken off again, so the retry starts its progress
        // from zero.
        EXPECT_FLOAT_EQ(ctx.dd->indirilenToplamBoyut.load(), 0);

        stallAfter.clear();
        ctx.dd->downloadOnayButton(*active("tekrarDene"));
        ASSERT_TRUE(runUntil([] { return engine::SceneManager::activeName() == "loadingScene"; }));
        EXPECT_EQ(engine::fileSize(dataFile("kedi.png")), 20000);
        // Otherwise the file from the first round could satisfy the size check of the second.
        fs::remove(dataFile("kedi.png"));
    }
}

TEST_F(BulkDownload, LeavingTheSceneDuringAStalledDownloadEndsWithinASecond) {
    serveArchive("/archives/a.zip", makeZip({{"kedi.png", noise(20000)}}));
    stallAfter["/archives/a.zip"] = 100;
    ctx.dd->downloadFiles();
    ctx.dd->downloadOnayButton(*active("onay"));
    // Waits until the request has reached the server, then runs some frames, so that the shutdown
    // falls inside the transfer. The check of working() makes sure it does.
    ASSERT_TRUE(runUntil([&] { return requestsFor("/archives/a.zip") == 1; }));
    frames(20);
    ASSERT_TRUE(ctx.dd->working());
    auto start = std::chrono::steady_clock::now();
    // This test does not shorten the time-outs, so the end within a second has to come from the
    // download being stopped and not from a time-out running out.
    engine::SceneManager::shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}

TEST_F(BulkDownload, AnArchiveCutShortTakesBackTheProgressItCounted) {
    dataDownoad::dataDirCopy = dir.string();
    {
        // The block ends the raw server before the second download, which uses the fixture's own
        // server.
        RawServer rs(
            "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n0123456789");
        dataDownoad::baseUrlCopy = "http://127.0.0.1:" + std::to_string(rs.port());
        EXPECT_THROW(ctx.dd->DownloadZipFile({"~/x.zip", 100}), std::runtime_error);
    }
    EXPECT_FLOAT_EQ(ctx.dd->indirilenToplamBoyut.load(), 0);
    const std::string zip = makeZip({{"kedi.png", "cat"}});
    files["/archives/x.zip"] = zip;
    dataDownoad::baseUrlCopy = url("");
    ctx.dd->DownloadZipFile({"~/archives/x.zip", std::int64_t(zip.size())});
    // Ten bytes left over from the broken transfer would add about 0.0000095 MB, far more than the
    // tolerance, so this shows that they were taken back exactly.
    EXPECT_NEAR(ctx.dd->indirilenToplamBoyut.load(), zip.size() / 1048576.0, 1e-9);
}

// Archives and entries may not take the names of the game's own files, and an entry over the
// size limit fails the download without being kept.
TEST_F(BulkDownload, OwnFileNamesAndOversizedEntriesAreNotWritten) {
    ASSERT_TRUE(engine::writeFileAtomic(dataFile("kq4offline.json"), kCatalogue));
    dataDownoad::dataDirCopy = dir.string();
    dataDownoad::baseUrlCopy = url("");
    // The archive is valid and really served, so only its name can be the reason for the refusal.
    // That comes before any request and leaves the stored kq4.json as it was.
    files["/archives/kq4.json"] = makeZip({{"kedi.png", "cat"}});
    EXPECT_THROW(ctx.dd->DownloadZipFile({"~/archives/kq4.json", 1}), std::runtime_error);
    EXPECT_EQ(requestsFor("/archives/kq4.json"), 0);
    EXPECT_EQ(engine::readFile(dataFile("kq4.json")), kCatalogue);

    // Three entries with reserved names and one good one. Unlike a reserved archive name, these do
    // not fail the call: they are passed over and kedi.png is still written.
    const std::string zip = makeZip({{"kq4offline.json", "{}"},
                                     {"kq4LastUpdate.json", "{}"},
                                     {"kedi.png.tmp-abc123", "x"},
                                     {"kedi.png", "cat"}});
    files["/archives/a.zip"] = zip;
    ctx.dd->DownloadZipFile({"~/archives/a.zip", std::int64_t(zip.size())});
    EXPECT_EQ(engine::readFile(dataFile("kq4offline.json")), kCatalogue);
    EXPECT_FALSE(engine::fileExists(dataFile("kq4LastUpdate.json")));
    EXPECT_FALSE(engine::fileExists(dataFile("kedi.png.tmp-abc123")));
    EXPECT_EQ(engine::readFile(dataFile("kedi.png")), "cat");

    // The entry is 5000 bytes against a limit of 1000. This part goes through the buttons, so the
    // failure arrives as failed() and lastError() and not as an exception in the test.
    gameConfig().maxEntryBytes = 1000;
    serveArchive("/archives/big.zip", makeZip({{"buyuk.png", std::string(5000, 'b')}}));
    ctx.dd->downloadFiles();
    ctx.dd->downloadOnayButton(*active("onay"));
    ASSERT_TRUE(runUntil([] { return ctx.dd->failed(); }));
    EXPECT_NE(ctx.dd->lastError().find("limit"), std::string::npos) << ctx.dd->lastError();
    EXPECT_FALSE(engine::fileExists(dataFile("buyuk.png")));
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}

}  // namespace
