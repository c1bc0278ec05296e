// kelime-check on the demo project (clean) and on a project broken on purpose (every fault).
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "support.h"

using namespace tools_test;
using nlohmann::json;

namespace {

std::string checker() {
    return (binaryDir() / "tools" / "kelime-check").string();
}

const std::string kBroken = std::string(KELIME_TEST_DIR) + "/fixtures/broken-project";

// Looks for the success line and also for the absence of any activity marked as not starting, so
// both the findings and the launch verdicts have to be good.
TEST(ProjectCheck, DemoProjectIsClean) {
    auto r = runProgram(checker(), {(binaryDir() / "content").string()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("no faults found"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("does not start"), std::string::npos) << r.out;
}

TEST(ProjectCheck, BrokenProjectShowsEveryFault) {
    // 0.01 MiB: big.png (12 KB) is over the limit, the other files are not.
    auto r = runProgram(checker(),
                        {"--json", "--max-media-mib", "0.01", "--dictionary",
                         std::string(KELIME_TEST_DIR) + "/fixtures/recognizer-dict.txt", kBroken});
    // Code 1 means the check ran and found faults, while 2 is kept for wrong arguments. The test
    // stops on anything else because the output is parsed as JSON next.
    ASSERT_EQ(r.exitCode, 1) << r.out << r.err;
    json j = json::parse(r.out);
    // Kind and place together identify a finding, since one place can have several: unit-01.zip
    // has both a repeated key and a bad date. A set ignores order and merges repeats of the same
    // pair.
    std::set<std::pair<std::string, std::string>> found;
    for (const auto& f : j["findings"])
        found.insert({f["kind"].get<std::string>(), f["where"].get<std::string>()});
    // Places read unit/activity/question and stop at the level the fault belongs to: Renk:ler is a
    // unit, Hayvanlar/Drone an activity, Hayvanlar/Drone/d3 a question. Archive faults are placed
    // under archives.json. A fault added to the fixture needs its line here too.
    const std::set<std::pair<std::string, std::string>> expected{
        {"missing-archive", "archives.json/unit-02.zip"},
        {"refused-name", "archives.json/kq4offline.json"},
        {"duplicate-key", "archives.json/unit-01.zip"},
        {"bad-date", "archives.json/unit-01.zip"},
        {"missing-media", "Hayvanlar/Eşleştirme/e1"},
        {"undecodable-media", "Hayvanlar/Eşleştirme/e2"},
        {"undecodable-media", "Hayvanlar/Eşleştirme/e3"},
        {"too-few-questions", "Hayvanlar/Eşleştirme"},
        {"duplicate-key", "Hayvanlar/Drone"},
        {"oversized-media", "Hayvanlar/Drone/d3"},
        {"too-few-questions", "Hayvanlar/Drone"},
        {"exact-count", "Hayvanlar/Resimler"},
        {"unknown-code", "Hayvanlar/Bilinmeyen"},
        {"menu-name", "Hayvanlar/Bozuk:ad"},
        {"refused-name", "Hayvanlar/Adlar/a1"},
        {"refused-name", "Hayvanlar/Adlar/a2"},
        {"too-few-questions", "Hayvanlar/Adlar"},
        {"future-date", "Hayvanlar/Tarihler"},
        {"bad-date", "Hayvanlar/Tarihler/q3"},
        {"duplicate-key", "Hayvanlar/Tekrar/q0"},
        {"too-few-questions", "Hayvanlar/Sessiz"},
        {"no-pronunciation", "Hayvanlar/Sessiz/s1"},
        {"no-pronunciation", "Hayvanlar/Konuşma/k1"},
        {"unknown-word", "Hayvanlar/Konuşma/k2"},
        {"duplicate-key", "Hayvanlar"},
        {"menu-name", "Renk:ler"},
    };
    // The sets are compared in both directions entry by entry, so a failure names the exact fault
    // that was missed, or the one reported without cause.
    for (const auto& e : expected)
        EXPECT_TRUE(found.count(e)) << "not found: " << e.first << " at " << e.second;
    for (const auto& f : found)
        EXPECT_TRUE(expected.count(f)) << "unexpected: " << f.first << " at " << f.second;

    // Per activity: what can start, counted by the kinds table's rules.
    std::map<std::string, std::pair<bool, int>> acts;
    // Activities are keyed by name alone, which is why the other units are left out.
    for (const auto& a : j["activities"])
        if (a["unit"] == "Hayvanlar")
            acts[a["name"].get<std::string>()] = {a["canStart"].get<bool>(),
                                                  a["playable"].get<int>()};
    EXPECT_EQ(acts["Kartlar"], std::make_pair(true, 4));
    EXPECT_EQ(acts["Drone"], std::make_pair(false, 2));  // DQQ01 needs 3
    EXPECT_EQ(acts["Eşleştirme"], std::make_pair(false, 0));
    // Only the verdict is checked here. The rule is an exact count, so a playable number by itself
    // would not explain the refusal.
    EXPECT_EQ(acts["Resimler"].first, false);              // VL01 needs exactly nine
    EXPECT_EQ(acts["Tarihler"], std::make_pair(true, 4));  // dates do not stop a launch
    // The flag has to agree with exit code 1 above.
    EXPECT_FALSE(j["clean"].get<bool>());
}

TEST(ProjectCheck, FromAServerAsAFirstStartFetchesIt) {
    ServerProcess clean({"--root", (binaryDir() / "content").string()});
    ASSERT_FALSE(clean.baseUrl().empty());
    // The address is given with a slash at its end here and without one below; both forms must
    // work.
    auto ok =
        runProgram(checker(), {"--server", clean.baseUrl() + "/", "--project-id", "kelime-demo"});
    EXPECT_EQ(ok.exitCode, 0) << ok.out << ok.err;
    auto refused = runProgram(checker(), {"--server", clean.baseUrl(), "--project-id", "other"});
    // An unknown project gives code 1, not 2: the arguments were well formed, but the server would
    // not hand over the content.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("refused"), std::string::npos) << refused.err;

    // Media the server fails to send are what the tablets would miss.
    ServerProcess broken({"--root", (binaryDir() / "content").string(), "--fault", "status=500",
                          "--fault-path-prefix", "/media/cat-face"});
    ASSERT_FALSE(broken.baseUrl().empty());
    auto r = runProgram(checker(),
                        {"--json", "--server", broken.baseUrl(), "--project-id", "kelime-demo"});
    // The catalogue and the other media still load, because the fault covers only paths beginning
    // with /media/cat-face. The run must therefore finish and report, not stop at the failed file.
    ASSERT_EQ(r.exitCode, 1) << r.out << r.err;
    auto findings = json::parse(r.out)["findings"];
    // Exactly one finding is expected from one unreachable picture, and its message must name the
    // file so that someone can put it right.
    ASSERT_EQ(findings.size(), 1u) << findings.dump();
    EXPECT_EQ(findings[0]["kind"], "missing-media");
    EXPECT_NE(findings[0]["message"].get<std::string>().find("cat-face.png"), std::string::npos);
}

TEST(ProjectCheck, TableAndBadInput) {
    // The same broken project without --json prints a table for people to read. Each row ends with
    // the launch verdict, and a row that does not start gives the reason.
    auto table = runProgram(checker(), {kBroken});
    EXPECT_EQ(table.exitCode, 1);
    EXPECT_NE(table.out.find("Hayvanlar | Kartlar | MGL01 | 4 | 4 | starts"), std::string::npos)
        << table.out;
    EXPECT_NE(table.out.find("does not start: unknown activity code"), std::string::npos)
        << table.out;

    TempDir empty;
    // A directory without a project is reported as a finding of kind unreadable with code 1, so a
    // program reading the JSON still gets an answer in the usual form.
    auto missing = runProgram(checker(), {"--json", empty.path().string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("\"unreadable\""), std::string::npos) << missing.out;

    // These three are wrong usage and give code 2: no project named, a server without
    // --project-id, and a size limit that is not a number.
    EXPECT_EQ(runProgram(checker(), {}).exitCode, 2);
    EXPECT_EQ(runProgram(checker(), {"--server", "http://127.0.0.1:9"}).exitCode, 2);
    EXPECT_EQ(runProgram(checker(), {"--max-media-mib", "x", kBroken}).exitCode, 2);
}

}  // namespace
