// The stand-in content server as the game meets it: the catalogue envelope, which archives a
// later start is offered, media and archive files, the probe, and every fault mode.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "support.h"
#include "tools/content-server/dates.h"
#include "tools/content-server/fault.h"

using namespace tools_test;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// SetUp writes this key to the key file with a newline after it, while the tests compare mesaj
// with the bare key, so the server has to drop the line end.
const char* kKey = "AIzaTestSpeechKey-5b1f0e";

// The standard fixes mt19937's output for a given seed, so every run writes the same bytes. The
// cast keeps the low eight bits of each number, so bodies hold zero bytes and line ends as well as
// text.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = char(rng());
    return s;
}

// A small project: three archives with distinct dates (b and c one second apart), one picture
// and one larger file for the body faults.
class ContentServerTest : public ::testing::Test {
  protected:
    // gtest builds a new fixture object for each test, so this runs before every one of them. A
    // test's ServerProcess is a local and is destroyed before the fixture's members are.
    void SetUp() override {
        root_ = dir_.path() / "project";
        writeFile(
            root_ / "catalogue.json",
            R"({"key":"proj-1","name":"Test","units":[{"name":"U1","csms":[{"code":"MGL01",)"
            R"("key":"a1","name":"A","questions":[{"key":"q1","image":"{{BASE_URL}}/media/one.png",)"
            R"("imageName":"one.png"}]}]}]})");
        writeFile(root_ / "archives.json", R"({"archives":[
            {"file":"a.zip","updateDate":"2025-01-10T09:00:00"},
            {"file":"b.zip","updateDate":"2025-03-01T12:30:00"},
            {"file":"c.zip","updateDate":"2025-03-01T12:30:01"}]})");
        // The three lengths differ, so a size in a reply tells which archive it belongs to, and
        // any subset has its own total: b and c give 12000, all three 15000.
        writeFile(root_ / "archives" / "a.zip", randomBytes(3000, 1));
        writeFile(root_ / "archives" / "b.zip", randomBytes(5000, 2));
        writeFile(root_ / "archives" / "c.zip", randomBytes(7000, 3));
        picture_ = randomBytes(10000, 4);
        writeFile(root_ / "media" / "one.png", picture_);
        // The fault checks are built on this length: half of it is 10000, and every cut used below
        // (100, 300, 1234) falls well inside it.
        big_ = randomBytes(20000, 5);
        writeFile(root_ / "media" / "big.bin", big_);
        writeFile(dir_.path() / "key.txt", std::string(kKey) + "\n");
    }

    // Extra options go after the standard ones. The value 2 for --speech-select comes back as the
    // number SpeechApiSelect in the payload.
    std::vector<std::string> args(std::vector<std::string> extra = {}) {
        std::vector<std::string> a = {"--root",
                                      root_.string(),
                                      "--speech-key-file",
                                      (dir_.path() / "key.txt").string(),
                                      "--speech-select",
                                      "2"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }

    // The status check is EXPECT because gtest's fatal assertions only work in functions returning
    // void. After a wrong status the body is still parsed, and a body that is not JSON then
    // throws, which gtest reports as a failure of the calling test.
    static json getData(const std::string& base, const std::string& query) {
        Reply r = fetch({base + "/api/values/getData?" + query, true});
        EXPECT_EQ(r.status, 200) << query;
        return json::parse(r.body);
    }

    TempDir dir_;
    fs::path root_;
    std::string picture_, big_;
};

TEST_F(ContentServerTest, EnvelopeCarriesCatalogueKeyAndEveryArchiveOnFirstDownload) {
    ServerProcess server(args());
    ASSERT_FALSE(server.baseUrl().empty()) << server.output();
    // The date is later than every archive's, yet all three are expected: with firstDownload=1 the
    // date must not filter anything.
    json env = getData(server.baseUrl(),
                       "projectId=proj-1&lastUpdateDate=01.01.2030%2000:00:00&firstDownload=1");
    EXPECT_EQ(env["sonuc"], true);
    EXPECT_EQ(env["mesaj"], kKey);
    const json& ek = env["ek"];
    EXPECT_EQ(ek["SpeechApiSelect"], 2);
    // projeJson is JSON text inside JSON, so it takes a second parse. The image address in it must
    // have had {{BASE_URL}} replaced by the address this server really listens on.
    ASSERT_TRUE(ek["projeJson"].is_string());
    json proje = json::parse(ek["projeJson"].get<std::string>());
    std::string image = proje["units"][0]["csms"][0]["questions"][0]["image"];
    EXPECT_EQ(image, server.baseUrl() + "/media/one.png");

    // This has to be fatal: the loop below indexes entries 0 to 2 of a const json array, where
    // reading past the end is undefined.
    ASSERT_EQ(ek["downloadFiles"].size(), 3u);
    std::vector<std::size_t> sizes = {3000, 5000, 7000};
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const json& file = ek["downloadFiles"][i];
        std::string url = file["url"];
        // Index 0, 1, 2 gives a.zip, b.zip, c.zip, so the list must also keep the order of
        // archives.json.
        EXPECT_EQ(url, std::string("~/archives/") + char('a' + i) + ".zip");
        EXPECT_EQ(file["size"], sizes[i]);
        total += file["size"].get<std::uint64_t>();
        // The game swaps "~" for its base address; that address must fetch the archive.
        Reply got = fetch({server.baseUrl() + url.substr(1)});
        EXPECT_EQ(got.status, 200);
        EXPECT_EQ(got.body.size(), sizes[i]);
    }
    EXPECT_EQ(ek["totalSize"], total);
}

TEST_F(ContentServerTest, UnknownProjectIsRefusedWithoutTheKey) {
    ServerProcess server(args());
    json env = getData(server.baseUrl(),
                       "projectId=other&lastUpdateDate=01.01.2025%2000:00:00&firstDownload=1");
    // A refusal is told inside the envelope, not by the HTTP status: getData has already checked
    // for 200. The game must look at sonuc before it uses ek, which is null here.
    EXPECT_EQ(env["sonuc"], false);
    EXPECT_EQ(env["mesaj"], "");
    EXPECT_TRUE(env["ek"].is_null());
}

TEST_F(ContentServerTest, PayloadAsJsonTextDecodesTheSame) {
    ServerProcess server(args({"--ek-as-text"}));
    json env = getData(server.baseUrl(),
                       "projectId=proj-1&lastUpdateDate=01.01.2025%2000:00:00&firstDownload=1");
    // With --ek-as-text the whole payload is a string, so projeJson becomes text within text. One
    // more parse must give the same fields, with projeJson itself still a string.
    ASSERT_TRUE(env["ek"].is_string());
    json ek = json::parse(env["ek"].get<std::string>());
    EXPECT_EQ(ek["downloadFiles"].size(), 3u);
    EXPECT_TRUE(ek["projeJson"].is_string());
}

TEST_F(ContentServerTest, LaterStartIsOfferedOnlyArchivesChangedAfterItsDate) {
    ServerProcess server(args());
    struct Case {
        const char* query;
        std::vector<std::string> files;
    };
    // Game dates put the day first: 01.02.2025 is 1 February, after a (10 January) and before b (1
    // March). Read month first it would be 2 January and a would be offered too. The %20 and +
    // forms both stand for the space between date and time.
    const Case cases[] = {
        {"firstDownload=1&lastUpdateDate=01.01.2030%2000:00:00", {"a.zip", "b.zip", "c.zip"}},
        {"firstDownload=0&lastUpdateDate=01.02.2025%2010:00:00", {"b.zip", "c.zip"}},
        {"firstDownload=0&lastUpdateDate=01.02.2025+10:00:00", {"b.zip", "c.zip"}},
        // Equal to b's date: b was already there at that moment.
        {"firstDownload=0&lastUpdateDate=01.03.2025%2012:30:00", {"c.zip"}},
        {"firstDownload=0&lastUpdateDate=01.01.2030%2000:00:00", {}},
        // A date that does not read must not hide content from the pupil.
        {"firstDownload=0&lastUpdateDate=yesterday", {"a.zip", "b.zip", "c.zip"}},
    };
    for (const auto& c : cases) {
        // The payload is held by value because the envelope it comes from is a temporary that is
        // gone after this statement.
        json ek = getData(server.baseUrl(), std::string("projectId=proj-1&") + c.query)["ek"];
        std::vector<std::string> files;
        std::uint64_t total = 0;
        for (const auto& f : ek["downloadFiles"]) {
            files.push_back(f["url"].get<std::string>().substr(std::string("~/archives/").size()));
            total += f["size"].get<std::uint64_t>();
        }
        EXPECT_EQ(files, c.files) << c.query;
        // When no archive is offered the sum stays 0, so totalSize must be 0 then, not the size of
        // everything on disk.
        EXPECT_EQ(ek["totalSize"], total) << c.query;
    }
}

TEST_F(ContentServerTest, ServesMediaAndProbeAndRefusesPathsOutsideTheProject) {
    ServerProcess server(args());
    Reply picture = fetch({server.baseUrl() + "/media/one.png"});
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.announcedLength, 10000);
    EXPECT_EQ(picture.body, picture_);

    Reply probe = fetch({server.baseUrl() + "/generate_204"});
    EXPECT_EQ(probe.curlCode, 0);
    EXPECT_EQ(probe.status, 204);
    EXPECT_TRUE(probe.body.empty());

    // %2F decodes to a slash and %2E to a dot, so these names mean ../catalogue.json,
    // ../media/one.png and "..". The first two lead to files that exist, and catalogue.json lies
    // in the root itself, so a 404 here is a refusal and not just a missing file.
    for (const char* path :
         {"/media/missing.png", "/media/..%2Fcatalogue.json", "/archives/..%2Fmedia%2Fone.png",
          "/media/%2E%2E", "/catalogue.json"}) {
        EXPECT_EQ(fetch({server.baseUrl() + path}).status, 404) << path;
    }
}

TEST_F(ContentServerTest, FaultHeaderModesAreSeenByAClient) {
    ServerProcess server(args());
    const std::string url = server.baseUrl() + "/media/big.bin";
    const std::string fault = "X-Fault: ";

    Reply status = fetch({url, false, {fault + "status=500"}});
    EXPECT_EQ(status.status, 500);

    Reply delay = fetch({url, false, {fault + "delay=0.4"}});
    EXPECT_EQ(delay.body, big_);
    // Only a lower bound is checked for the slow modes, as a busy machine may take longer but can
    // never be quicker than the fault allows.
    EXPECT_GE(delay.seconds, 0.4);

    Reply drip = fetch({url, false, {fault + "drip=40000"}});
    EXPECT_EQ(drip.body, big_);
    EXPECT_GE(drip.seconds, 0.4);

    // The header promises 20000 bytes and the connection ends after half of them. libcurl reports
    // that as a partial file, which is how a client can tell a cut download from a whole one.
    Reply shortBody = fetch({url, false, {fault + "short"}});
    EXPECT_EQ(shortBody.curlCode, CURLE_PARTIAL_FILE);
    EXPECT_EQ(shortBody.announcedLength, 20000);
    EXPECT_EQ(shortBody.body, big_.substr(0, 10000));

    // A client that goes by Content-Length stops at 20000 bytes and would not notice the surplus.
    // This is the one request that sets the fourth field, and its body must hold the extra bytes
    // too.
    Reply longBody = fetch({url, false, {fault + "long"}, true});
    EXPECT_NE(longBody.headers.find("Content-Length: 20000\r\n"), std::string::npos)
        << longBody.headers;
    EXPECT_EQ(longBody.body.size(), 20000 + kelime::tools::kLongExtraBytes);
    EXPECT_EQ(longBody.body.substr(0, 20000), big_);

    // libcurl gives -1 for a length the server did not announce. The transfer must still end
    // cleanly, unlike the next case, where close=100 joins in and the client has to see an error.
    Reply noLength = fetch({url, false, {fault + "nolength"}});
    EXPECT_EQ(noLength.curlCode, 0);
    EXPECT_EQ(noLength.announcedLength, -1);
    EXPECT_EQ(noLength.body, big_);

    Reply closed = fetch({url, false, {fault + "nolength,close=100"}});
    EXPECT_NE(closed.curlCode, 0);
    EXPECT_EQ(closed.body, big_.substr(0, 100));

    Reply closedWithLength = fetch({url, false, {fault + "close=1234"}});
    EXPECT_EQ(closedWithLength.curlCode, CURLE_PARTIAL_FILE);
    EXPECT_EQ(closedWithLength.body.size(), 1234u);

    // Stalls keep the connection open and send nothing more: the client gives up on its own.
    for (auto [item, sent] : {std::pair{"stall", 0}, std::pair{"stall=300", 300}}) {
        // Names the fault in any failure message, since both passes run the same lines.
        SCOPED_TRACE(item);
        Request stalled{url, false, {fault + item}};
        // A stalled reply has no end of its own, so the request needs a time limit. 700 ms is
        // enough for the headers and the first bytes to arrive, and the two passes cost about 1.4
        // s.
        stalled.timeoutMs = 700;
        Reply r = fetch(stalled);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.curlCode, CURLE_OPERATION_TIMEDOUT);
        EXPECT_EQ(r.announcedLength, 20000);
        EXPECT_EQ(r.body, big_.substr(0, size_t(sent)));
    }

    // The status is 200 as for a good download, so only the content type and the body show that a
    // web page came in place of the file.
    Reply portal = fetch({url, false, {fault + "html"}});
    EXPECT_EQ(portal.status, 200);
    EXPECT_NE(portal.headers.find("text/html"), std::string::npos) << portal.headers;
    EXPECT_NE(portal.body.find("<html"), std::string::npos) << portal.body;

    // A fault name the server does not know is answered with 400, so a misspelt one cannot pass
    // for a normal reply.
    Reply unknown = fetch({url, false, {fault + "explode"}});
    EXPECT_EQ(unknown.status, 400);

    // Faults also reach the catalogue request.
    Reply data = fetch({server.baseUrl() + "/api/values/getData?projectId=proj-1&firstDownload=1",
                        true,
                        {fault + "status=503"}});
    EXPECT_EQ(data.status, 503);
}

TEST_F(ContentServerTest, RunWideFaultHitsOnlyItsPathPrefix) {
    ServerProcess server(args({"--fault", "status=500", "--fault-path-prefix", "/media/"}));
    EXPECT_EQ(fetch({server.baseUrl() + "/media/one.png"}).status, 500);
    EXPECT_EQ(fetch({server.baseUrl() + "/archives/a.zip"}).status, 200);
    EXPECT_EQ(fetch({server.baseUrl() + "/generate_204"}).status, 204);
    // A request's own header wins over the run's fault.
    EXPECT_EQ(fetch({server.baseUrl() + "/media/one.png", false, {"X-Fault: delay=0"}}).status,
              200);
}

TEST_F(ContentServerTest, FaultHeaderCanBeSwitchedOffForALanServer) {
    ServerProcess server(args({"--fault-header", "off"}));
    Reply r = fetch({server.baseUrl() + "/media/one.png", false, {"X-Fault: status=500,delay=5"}});
    EXPECT_EQ(r.status, 200);
    // Had the header been obeyed, delay=5 would have kept the reply back for five seconds. The
    // limit of four tells the two apart and leaves room for a slow machine.
    EXPECT_LT(r.seconds, 4.0);
    EXPECT_EQ(r.body, picture_);
}

TEST_F(ContentServerTest, SpeechKeyReachesRepliesButNeverTheLog) {
    ServerProcess server(args());
    std::string base = server.baseUrl();
    std::string body =
        fetch({base + "/api/values/getData?projectId=proj-1&firstDownload=1", true}).body;
    // Shows that the key was really in use during this run; otherwise its absence from the log
    // would prove nothing. The requests after it add a refused project, a bad fault and a cut body
    // to what gets logged.
    EXPECT_NE(body.find(kKey), std::string::npos);
    fetch({base + "/api/values/getData?projectId=nope&firstDownload=1", true});
    fetch({base + "/api/values/getData?projectId=proj-1&firstDownload=0", true, {"X-Fault: bad"}});
    fetch({base + "/media/one.png", false, {"X-Fault: short"}});
    // The server is stopped before its output is read, so lines written up to its exit are
    // included.
    EXPECT_EQ(server.stop(), 0);
    std::string log = server.output();
    // An empty log would pass the key check below, so a known request must be found in it first.
    EXPECT_NE(log.find("GET /media/one.png"), std::string::npos) << log;
    EXPECT_EQ(log.find(kKey), std::string::npos) << log;
}

TEST(ContentServerOptions, BadRootOrOptionsStopWithAnError) {
    std::string program = (binaryDir() / "tools" / "kelime-content-server").string();
    TempDir empty;
    EXPECT_NE(runProgram(program, {"--root", empty.path().string(), "--port", "0"}).exitCode, 0);
    // 42 is not a three-digit HTTP status. Bad option values and unknown options end with code 2,
    // while for the root without a project above any non-zero code will do.
    EXPECT_EQ(
        runProgram(program, {"--root", empty.path().string(), "--fault", "status=42"}).exitCode, 2);
    EXPECT_EQ(runProgram(program, {"--bogus"}).exitCode, 2);
}

TEST(ContentDates, GameAndCatalogueFormsRead) {
    using namespace kelime::tools;
    auto base = parseIsoDate("2025-03-01T12:30:00");
    // Fatal because base is dereferenced further down.
    ASSERT_TRUE(base);
    EXPECT_EQ(parseGameDate("01.03.2025 12:30:00"), base);
    EXPECT_EQ(parseGameDate("01.03.2025+12:30:00"), base);
    // The escape must be taken as exactly three characters: what follows it is hour 12, though the
    // text reads 2012:30:00.
    EXPECT_EQ(parseGameDate("01.03.2025%2012:30:00"), base);
    EXPECT_EQ(parseIsoDate("2025-03-01 12:30:00.123Z"), base);
    EXPECT_EQ(*parseGameDate("01.03.2025 12:30:01") - *base, 1);
    // The parsed values count seconds, so two midnights on either side of a new year lie 24 * 3600
    // = 86400 apart.
    EXPECT_EQ(*parseGameDate("01.01.2024 00:00:00") - *parseGameDate("31.12.2023 00:00:00"), 86400);
    EXPECT_EQ(formatGameDate(*base), "01.03.2025 12:30:00");
    // In order: no 29 February in 2025, no month 13, missing leading zeros, the T of the ISO form,
    // hour 24, and empty text. The leap year 2024 below shows that 29 February itself is not
    // refused.
    for (const char* bad : {"29.02.2025 00:00:00", "01.13.2025 00:00:00", "1.3.2025 12:30:00",
                            "01.03.2025T12:30:00", "01.03.2025 24:00:00", ""})
        EXPECT_FALSE(parseGameDate(bad)) << bad;
    EXPECT_TRUE(parseGameDate("29.02.2024 00:00:00"));
}

}  // namespace
