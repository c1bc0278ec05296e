// The demo project as built into the build tree, and the builder that makes it.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <mpg123.h>
#include <zip.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "support.h"

using namespace tools_test;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

fs::path contentDir() {
    return binaryDir() / "content";
}
// The catalogue on disk keeps this mark in its media addresses. It becomes a real address only
// when the content server sends the catalogue out.
const std::string kPlaceholder = "{{BASE_URL}}";

json catalogue() {
    return json::parse(readFile(contentDir() / "catalogue.json"));
}

// A field that is missing, null or not a string reads as empty, so callers need one test for "not
// there". contains must come first: operator[] on a const json may not be used with a key that is
// absent.
std::string str(const json& j, const char* key) {
    return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : "";
}

// Entries of a zip archive: name -> bytes.
std::map<std::string, std::string> readArchive(const fs::path& path) {
    std::map<std::string, std::string> entries;
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
    // An archive that does not open gives an empty map. The caller must check for that, as a loop
    // over no entries would pass without testing anything.
    if (!zip) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, zip_uint64_t(i), 0, &st);
        // The buffer takes the unpacked size from the entry's record. If the entry cannot be
        // opened it stays filled with zero bytes and is still listed, so the comparison with the
        // media file can show the fault.
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (f) {
            zip_fread(f, bytes.data(), st.size);
            zip_fclose(f);
        }
        entries[st.name] = bytes;
    }
    zip_close(zip);
    return entries;
}

TEST(DemoProject, EveryActivityCodeHasEnoughCompleteQuestions) {
    json proje = catalogue();
    // Part of each code's launch rule: whether a picture and a sound are needed, and how many
    // complete questions the game plays well with.
    struct Rule {
        bool picture, sound;
        std::size_t minimum;
    };
    // The counts are what plays well, not the least that starts: DQQ01 wants 8 here, while the
    // checker's own test has it needing 3.
    const std::map<std::string, Rule> rules = {
        {"MGL01", {true, false, 4}}, {"HWL01", {true, true, 8}}, {"DQQ01", {true, true, 8}},
        {"COW01", {false, true, 2}}, {"KKW01", {true, true, 2}}, {"PGG02", {true, true, 2}},
        {"SR01", {true, true, 2}},   {"PGG01", {true, true, 2}}, {"SWR01", {false, true, 2}},
        {"HSS01", {true, true, 2}},  {"VL01", {true, false, 9}},
    };
    std::set<std::string> seen;
    bool sentenceAlternative = false;
    ASSERT_GE(proje["units"].size(), 4u);
    for (const auto& unit : proje["units"]) {
        EXPECT_EQ(str(unit, "name").find(':'), std::string::npos);
        for (const auto& csm : unit["csms"]) {
            std::string code = str(csm, "code"), where = str(unit, "name") + "/" + str(csm, "name");
            // Fatal, because rules.at(code) below would throw for a code that is not in the table.
            ASSERT_TRUE(rules.count(code)) << where << " " << code;
            seen.insert(code);
            // Name and key are joined so that one search covers both. The checker reports a colon
            // in such names as a menu-name fault.
            EXPECT_EQ((str(csm, "name") + str(csm, "key")).find(':'), std::string::npos) << where;
            std::size_t complete = 0;
            std::set<std::string> keys;
            for (const auto& q : csm["questions"]) {
                // insert gives false in second when the key is already there. The set is made anew
                // for each activity, so keys have to differ within an activity only.
                EXPECT_TRUE(keys.insert(str(q, "key")).second) << where << " repeats a key";
                bool picture = !str(q, "imageName").empty(), sound = !str(q, "soundName").empty();
                // File name and address go together: either both are filled or both are empty. A
                // question without a picture must also carry a real null for the name, not an
                // empty string.
                EXPECT_EQ(picture, !str(q, "image").empty()) << where;
                if (!picture) {
                    EXPECT_TRUE(q["imageName"].is_null()) << where;
                }
                const Rule& rule = rules.at(code);
                // Text is needed for every code, picture and sound only where the rule asks for
                // them. A COW01 question with text and sound counts without a picture; a MGL01
                // question needs the picture but no sound.
                if (!str(q, "text").empty() && (picture || !rule.picture) && (sound || !rule.sound))
                    ++complete;
                if (code == "HSS01") {
                    std::string d = str(q, "description");
                    EXPECT_NE(d.find(';'), std::string::npos) << where << ": no pronunciations";
                    // rfind with position 0 can match only at the start, so this tests that the
                    // description begins with the word itself, before the list that the semicolon
                    // divides.
                    EXPECT_EQ(d.rfind(str(q, "text"), 0), 0u) << where;
                }
                // One such question anywhere in the project is enough. The flag is checked after
                // all units have been read.
                if (code == "COW01" &&
                    str(q, "description").find(str(q, "text")) != std::string::npos)
                    sentenceAlternative = true;
            }
            EXPECT_GE(complete, rules.at(code).minimum) << where;
            // The minimum above would let ten questions through, but this code needs nine and no
            // more.
            if (code == "VL01") {
                EXPECT_EQ(csm["questions"].size(), 9u) << where;
            }
        }
    }
    // Each code seen was checked against the table, so equal sizes mean that no code of the table
    // was left out of the demo.
    EXPECT_EQ(seen.size(), rules.size());
    EXPECT_TRUE(sentenceAlternative);
}

TEST(DemoProject, NamedMediaExistDecodeAndMatchTheirSizes) {
    json proje = catalogue();
    std::set<std::string> pictures, sounds;
    for (const auto& unit : proje["units"])
        for (const auto& csm : unit["csms"])
            for (const auto& q : csm["questions"]) {
                // The same checks run for pictures and for sounds; the fourth item points to the
                // set that collects the file names.
                for (auto [name, url, size, set] :
                     {std::tuple{"imageName", "image", "imageFileSize", &pictures},
                      std::tuple{"soundName", "sound", "soundFileSize", &sounds}}) {
                    std::string file = str(q, name);
                    if (file.empty()) continue;
                    EXPECT_EQ(str(q, url), kPlaceholder + "/media/" + file);
                    // With an error code file_size does not throw for a missing file, so the
                    // assertion can say which one it was.
                    std::error_code ec;
                    auto onDisk = fs::file_size(contentDir() / "media" / file, ec);
                    ASSERT_FALSE(ec) << file;
                    EXPECT_GT(onDisk, 0u) << file;
                    EXPECT_EQ(q[size].get<std::uint64_t>(), onDisk) << file;
                    // A set keeps one copy of each name, so a file shared by several questions is
                    // decoded once below.
                    set->insert(file);
                }
            }
    // The publisher's picture is named by no question, so it is added by hand to be decoded with
    // the rest.
    pictures.insert(str(proje["publisher"], "name") + ".png");
    for (const auto& file : pictures) {
        SDL_Surface* s = IMG_Load((contentDir() / "media" / file).c_str());
        ASSERT_NE(s, nullptr) << file << ": " << IMG_GetError();
        EXPECT_EQ(s->w, 512) << file;
        EXPECT_EQ(s->h, 512) << file;
        SDL_FreeSurface(s);
    }
    mpg123_init();
    for (const auto& file : sounds) {
        mpg123_handle* h = mpg123_new(nullptr, nullptr);
        ASSERT_EQ(mpg123_open(h, (contentDir() / "media" / file).c_str()), MPG123_OK) << file;
        long rate = 0;
        int channels = 0, encoding = 0;
        // Asking for the format makes mpg123 read up to the first frame, so a file that is not MP3
        // fails here.
        EXPECT_EQ(mpg123_getformat(h, &rate, &channels, &encoding), MPG123_OK) << file;
        EXPECT_EQ(rate, 44100) << file;
        EXPECT_EQ(channels, MPG123_MONO) << file;
        // The length is in samples: 4410 is a tenth of a second and 176400 is four seconds at
        // 44100 a second. mpg123 returns a negative number on error, which fails the lower bound.
        off_t samples = mpg123_length(h);
        EXPECT_GT(samples, 44100 / 10) << file << " is too short to hear";
        EXPECT_LT(samples, 44100 * 4) << file;
        mpg123_close(h);
        mpg123_delete(h);
    }
}

TEST(DemoProject, ArchivesHoldFlatCacheNamedEntriesCoveringEveryUnit) {
    json proje = catalogue();
    json list = json::parse(readFile(contentDir() / "archives.json"));
    std::map<std::string, std::map<std::string, std::string>> archives;
    for (const auto& a : list["archives"]) {
        std::string file = a["file"];
        archives[file] = readArchive(contentDir() / "archives" / file);
        // readArchive gives an empty map on failure, so this catches an archive that is missing or
        // damaged as well as an empty one.
        ASSERT_FALSE(archives[file].empty()) << file;
        for (const auto& [name, bytes] : archives[file]) {
            // Entries have to be bare file names without folders, and each must hold the same
            // bytes as the file of that name in media.
            EXPECT_EQ(name.find_first_of("/\\"), std::string::npos) << file << ": " << name;
            EXPECT_EQ(bytes, readFile(contentDir() / "media" / name)) << file << ": " << name;
        }
    }
    // Each unit's archive alone brings everything its activities name.
    std::size_t index = 0;
    for (const auto& unit : proje["units"]) {
        char name[32];
        // The number is the unit's place in the catalogue, counted from 1 and padded to two
        // digits: the first unit needs unit-01.zip. Changing the order of the units therefore
        // changes which archive has to serve them.
        std::snprintf(name, sizeof name, "unit-%02zu.zip", ++index);
        ASSERT_TRUE(archives.count(name)) << name;
        for (const auto& csm : unit["csms"])
            for (const auto& q : csm["questions"])
                for (const char* key : {"imageName", "soundName"})
                    if (!str(q, key).empty()) {
                        EXPECT_TRUE(archives[name].count(str(q, key)))
                            << name << " lacks " << str(q, key);
                    }
    }
    // If project.zip is not in the list, operator[] makes an empty map for it and the count is 0,
    // so the check fails without throwing.
    EXPECT_TRUE(archives["project.zip"].count(str(proje["publisher"], "name") + ".png"));
}

TEST(DemoProject, ServedCatalogueAddressesFetchTheirFiles) {
    ServerProcess server({"--root", contentDir().string()});
    ASSERT_FALSE(server.baseUrl().empty()) << server.output();
    Reply data =
        fetch({server.baseUrl() + "/api/values/getData?projectId=kelime-demo&lastUpdateDate=" +
                   "01.01.2024%2000:00:00&firstDownload=1",
               true});
    json env = json::parse(data.body);
    ASSERT_EQ(env["sonuc"], true);
    json proje = json::parse(env["ek"]["projeJson"].get<std::string>());
    // One archive for each unit, and project.zip on top.
    EXPECT_EQ(env["ek"]["downloadFiles"].size(), proje["units"].size() + 1);
    std::size_t fetched = 0;
    for (const auto& unit : proje["units"])
        for (const auto& csm : unit["csms"])
            for (const auto& q : csm["questions"])
                for (auto [url, size] :
                     {std::pair{"image", "imageFileSize"}, std::pair{"sound", "soundFileSize"}}) {
                    if (str(q, url).empty()) continue;
                    // The address must start with this server's own base, which shows that the
                    // placeholder was replaced. It is fatal because a request to an unreplaced
                    // address would only fail in a less clear way.
                    ASSERT_EQ(str(q, url).rfind(server.baseUrl() + "/media/", 0), 0u)
                        << str(q, url);
                    Reply r = fetch({str(q, url)});
                    EXPECT_EQ(r.status, 200) << str(q, url);
                    EXPECT_EQ(r.body.size(), q[size].get<std::size_t>()) << str(q, url);
                    ++fetched;
                }
    // The loops would pass without one request if the catalogue came back empty or its fields were
    // renamed; the count rules that out.
    EXPECT_GT(fetched, 100u);
}

// The build script is told through these variables which builder and which art folder of the build
// tree to use. The last one turns off the address sanitizer's leak check for programs the script
// runs.
std::vector<std::string> builderEnv() {
    return {"KELIME_CONTENT_BUILDER=" + (binaryDir() / "tools" / "kelime-content-builder").string(),
            "KELIME_ART_DIR=" + (binaryDir() / "art").string(), "ASAN_OPTIONS=detect_leaks=0"};
}

// Paths are kept relative to the root, so trees built in different places can be compared
// directly. Only regular files are recorded, so an empty folder makes no difference.
std::map<std::string, std::string> treeBytes(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = readFile(e.path());
    return files;
}

TEST(ContentBuilder, SameWordListGivesSameBytesAndAStampedRebuildIsSkipped) {
    TempDir dir;
    const std::string script =
        std::string(KELIME_TEST_DIR) + "/../../tools/sample-content/build-content";
    const std::string words = std::string(KELIME_TEST_DIR) + "/fixtures/tiny-words.json";
    // Two builds go into separate folders because a second build into the first one would be
    // skipped as up to date and prove nothing.
    for (const char* out : {"one", "two"}) {
        RunResult r =
            runProgram(script, {"--words", words, (dir.path() / out).string()}, builderEnv());
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    }
    auto one = treeBytes(dir.path() / "one");
    // Equal bytes must hold for the zip files too, so no build time or chance file order may get
    // into them. The three names checked next make sure that the trees are not merely both empty.
    EXPECT_EQ(one, treeBytes(dir.path() / "two"));
    EXPECT_TRUE(one.count("media/cat-face.png"));
    EXPECT_TRUE(one.count("media/the-dog-is-big.mp3"));
    EXPECT_TRUE(one.count("archives/unit-01.zip"));

    // The time is read before the second run and compared after it. An unchanged time shows that
    // the catalogue was not written again, even with the same content.
    auto before = fs::last_write_time(dir.path() / "one" / "catalogue.json");
    RunResult again =
        runProgram(script, {"--words", words, (dir.path() / "one").string()}, builderEnv());
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("up to date"), std::string::npos) << again.out;
    EXPECT_EQ(fs::last_write_time(dir.path() / "one" / "catalogue.json"), before);

    // A directory the script did not make is never replaced.
    writeFile(dir.path() / "mine" / "notes.txt", "keep");
    RunResult refused =
        runProgram(script, {"--words", words, (dir.path() / "mine").string()}, builderEnv());
    // Both halves matter: the script has to report the refusal, and the file that was there must
    // still hold its text.
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_EQ(readFile(dir.path() / "mine" / "notes.txt"), "keep");
}

TEST(ContentBuilder, WordListsTheGameCouldNotPlayAreRejected) {
    // The text stops inside the activities list, so a case adds one activity and the tail closes
    // what is open. Ten words, a to j, are on offer so that lists of eight, nine and ten can all
    // be made from known words.
    const std::string head =
        R"({"project":{"key":"p","updateDate":"2025-01-01T00:00:00"},"publisher":{"name":"P"},)"
        R"("units":[{"name":"U","words":[)"
        R"({"text":"a","picture":"a"},{"text":"b","picture":"b"},{"text":"c","picture":"c"},)"
        R"({"text":"d","picture":"d"},{"text":"e","picture":"e"},{"text":"f","picture":"f"},)"
        R"({"text":"g","picture":"g"},{"text":"h","picture":"h"},{"text":"i","picture":"i"},)"
        R"({"text":"j","picture":"j"}],"activities":[)";
    const std::string tail = "]}]}";
    struct Case {
        const char* activity;
        const char* message;
    };
    // Each entry breaks a single rule. VL01 is tried with eight and with ten words, one on either
    // side of the nine it needs, and the word zz is not among the ten on offer.
    const Case cases[] = {
        {R"({"key":"k","name":"n","code":"VL01","words":["a","b","c","d","e","f","g","h"]})",
         "exactly 9"},
        {R"({"key":"k","name":"n","code":"VL01","words":["a","b","c","d","e","f","g","h","i","j"]})",
         "exactly 9"},
        {R"({"key":"k","name":"n","code":"DQQ01","words":["a","b"]})", "complete questions"},
        {R"({"key":"k","name":"n","code":"XX01","words":["a"]})", "unknown code"},
        {R"({"key":"k","name":"a:b","code":"MGL01","words":["a","b","c","d"]})", "\":\""},
        {R"({"key":"k","name":"n","code":"MGL01","words":["a","b","c","zz"]})", "unknown word"},
    };
    const std::string builder = (binaryDir() / "tools" / "kelime-content-builder").string();
    TempDir dir;
    for (const auto& c : cases) {
        writeFile(dir.path() / "words.json", head + c.activity + tail);
        RunResult r =
            runProgram(builder, {"plan", (dir.path() / "words.json").string(), dir.path().string()},
                       {"ASAN_OPTIONS=detect_leaks=0"});
        EXPECT_EQ(r.exitCode, 1) << c.activity;
        // The message is matched as well as the exit code, so a list turned down for some other
        // reason does not count as a pass.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.activity << ": " << r.err;
    }
    // The counterpart to the cases above: nine words for VL01 must be accepted. It also shows that
    // the shared head and tail are valid by themselves, so the refusals come from the activities.
    writeFile(
        dir.path() / "words.json",
        head +
            R"({"key":"k","name":"n","code":"VL01","words":["a","b","c","d","e","f","g","h","i"]})" +
            tail);
    EXPECT_EQ(
        runProgram(builder, {"plan", (dir.path() / "words.json").string(), dir.path().string()})
            .exitCode,
        0);
}

}  // namespace
