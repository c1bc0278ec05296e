/*
 * Covers three small core services: the seeded random source, the log and the SHA-256 digest. The
 * log tests follow a message through redaction, both by calling redactSecrets directly and by
 * capturing what the log emits, and then through a size-limited file that rotates to a single ".1"
 * neighbour. Capture and file tests switch stderr output off and back on around their messages.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/digest.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

using namespace engine;

TEST(Random, SeedMakesRunsRepeatableAndRangesHalfOpen) {
    Random::seed(42);
    std::vector<int> a;
    // The upper bound is excluded, so the draws are 0 to 3. An empty range such as (3, 3) returns
    // its lower bound.
    for (int i = 0; i < 50; ++i) a.push_back(Random::range(0, 4));
    Random::seed(42);
    std::vector<int> b;
    for (int i = 0; i < 50; ++i) b.push_back(Random::range(0, 4));
    EXPECT_EQ(a, b);
    for (int v : a) EXPECT_TRUE(v >= 0 && v < 4);
    EXPECT_EQ(Random::range(3, 3), 3);
    std::vector<int> v{1, 2, 3, 4, 5, 6};
    // Sorting afterwards shows that shuffle neither loses nor duplicates an element; the order
    // itself is not checked.
    Random::shuffle(v);
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// Each case pairs a message with its redacted form. A parameter name has to match whole, so
// "monkey=" is left alone. In JSON text an escaped quote does not end the value, and a value that
// is cut off before its closing quote is masked to the end.
TEST(Log, KeyQueryValuesAreRedacted) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"https://speech.example/v1/speech:recognize?key=AIzaSECRET",
         "https://speech.example/v1/speech:recognize?key=***"},
        {"GET /x?a=1&key=abc&b=2 failed", "GET /x?a=1&key=***&b=2 failed"},
        {"monkey=banana", "monkey=banana"},
        {"no secrets here", "no secrets here"},
        {"POST http://h/api/values/getData?projectId=gizli-proje&firstDownload=1: HTTP 500",
         "POST http://h/api/values/getData?projectId=***&firstDownload=1: HTTP 500"},
        {R"(reply {"sonuc": false, "mesaj" : "AIza\"SECRET", "ek": null})",
         R"(reply {"sonuc": false, "mesaj" : "***", "ek": null})"},
        // An envelope carried as JSON text inside another JSON string.
        {R"({"body": "{\"mesaj\":\"AIzaSECRET\",\"sonuc\":true}"})",
         R"({"body": "{\"mesaj\":\"***\",\"sonuc\":true}"})"},
        {R"({"mesaj": "AIzaSECRET)", R"({"mesaj": "***)"},
        {"mesaj yok", "mesaj yok"},
    };
    for (auto& c : cases) EXPECT_EQ(redactSecrets(c.in), c.out) << c.in;
    log::setStderrEnabled(false);
    log::startCapture();
    // The same masking must happen inside the log itself, without the caller asking for it.
    log::error("request to https://h/r?key=SECRET timed out");
    auto lines = log::stopCapture();
    log::setStderrEnabled(true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find("SECRET"), std::string::npos);
}

TEST(Log, RegisteredSecretsAreRedactedWherever) {
    log::addSecret("sentinel-proje-7731");
    log::addSecret("ab");  // too short to hunt for in free text; still redacted as a query value
    EXPECT_EQ(redactSecrets("data dir /tmp/sentinel-proje-7731/x and sentinel-proje-7731"),
              "data dir /tmp/***/x and ***");
    // "tab" contains the short secret and stays readable, while the projectId value is masked
    // because of its parameter name.
    EXPECT_EQ(redactSecrets("tab bar ?projectId=ab"), "tab bar ?projectId=***");
    log::setStderrEnabled(false);
    log::startCapture();
    log::info("catalogue key \"sentinel-proje-7731\"");
    auto lines = log::stopCapture();
    log::setStderrEnabled(true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find("sentinel"), std::string::npos) << lines[0];
}

namespace {
std::string scratchFile(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("kelime-log-" + std::to_string(::getpid()) + "-" + name);
    // The process id keeps parallel runs apart, and clearing the directory first removes leftovers
    // of an earlier process with the same id. The log file itself is not created here.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return (dir / "kelime.log").string();
}
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

TEST(Log, FileRotatesIntoTwoFilesOfAtMostTheLimit) {
    const std::string path = scratchFile("rotate");
    const std::int64_t limit = 4096;
    // A big file from an older run is moved aside at open.
    { std::ofstream(path) << std::string(5000, 'x') << "\n"; }
    log::setStderrEnabled(false);
    ASSERT_TRUE(log::openFile(path, limit));
    EXPECT_EQ(std::filesystem::file_size(path + ".1"), 5001u);
    // About 12,000 bytes of text, nearly three times the limit, so the file must rotate along the
    // way and the 5001-byte ".1" gets replaced.
    for (int i = 0; i < 200; ++i) log::info("satır " + std::to_string(i) + std::string(50, '.'));
    log::info(std::string(100000, 'y'));  // one huge line is cut, not a file of its own
    log::info("son satır");
    log::closeFile();
    log::setStderrEnabled(true);
    auto size = [](const std::string& p) { return std::int64_t(std::filesystem::file_size(p)); };
    EXPECT_LE(size(path), limit);
    EXPECT_LE(size(path + ".1"), limit);
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));
    std::string current = slurp(path), previous = slurp(path + ".1");
    EXPECT_NE(current.find("son satır"), std::string::npos);
    EXPECT_EQ(current.find("satır 10."), std::string::npos);  // long since rotated away
    // Later output may have pushed the cut line into the older file, so both are searched.
    EXPECT_NE((current + previous).find("bytes cut"), std::string::npos);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

TEST(Digest, Sha256MatchesKnownValues) {
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the length no longer fits the first padding block.
    EXPECT_EQ(sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes are exactly 15,625 blocks of 64, so the padding needs a block of its own.
    EXPECT_EQ(sha256Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}
