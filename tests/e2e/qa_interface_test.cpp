// The QA interface through the real binary on the qaFixture scene: commands, dump, screenshot and
// exit codes.
#include <gtest/gtest.h>

#include "run_kelime.h"

using namespace e2e;

namespace {

// Runs the kelime binary as a child process and judges it by what it leaves behind: exit code,
// combined output, JSON dump and PNG. runScript stores the script in the sandbox, starts the run
// on a fixed scene with a fixed seed, and returns the result; a test that looks at the final state
// then reads dump.json from that same sandbox, so the sandbox must still be alive. Tests of
// options and run length call runKelime directly, while the last test feeds commands through a
// pipe one at a time. Sandbox names differ between tests because constructing a sandbox wipes its
// directory.
RunResult runScript(const Sandbox& box, const std::string& script,
                    std::vector<std::string> extra = {}) {
    box.write("script.jsonl", script);
    std::vector<std::string> args{"--scene", "qaFixture",          "--seed",
                                  "1",       "--script",           box.file("script.jsonl"),
                                  "--dump",  box.file("dump.json")};
    args.insert(args.end(), extra.begin(), extra.end());
    return runKelime(box, args);
}

TEST(QaInterface, TapsGoThroughTheNormalInputPathAndTheDumpShowsTheResult) {
    Sandbox box("taps");
    auto r = runScript(box, scriptFile("qa_taps.jsonl"));
    // Stops the test here, since a run that ended early may have written no dump, and parsing the
    // empty read would throw.
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto dump = box.readJson("dump.json");
    EXPECT_EQ(dump["scene"], "qaFixture");
    EXPECT_EQ(dump["timeScale"], 1.0);
    EXPECT_EQ(dump["settings"]["muzik"], 1);
    EXPECT_EQ(dump["settings"]["kq4Ses"], "sesAcik");
    auto* counter = findObject(dump["objects"], "counter");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ((*counter)["text"], "3");
    auto* disabled = findObject(dump["objects"], "disabledButton");
    ASSERT_NE(disabled, nullptr);
    EXPECT_EQ((*disabled)["interactable"], false);
    auto* slider = findObject(dump["objects"], "slider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ((*slider)["slider"]["value"], 3.0);
    EXPECT_TRUE(dump["objects"][0].contains("position"));
}

TEST(QaInterface, NthTapsTheIthObjectOfThatNameInTreeOrder) {
    Sandbox box("nth");
    auto r = runScript(box, scriptFile("qa_nth_out_of_range.jsonl"));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    // The match ends before the number of objects, so only the failing line, the command and the
    // kind of error are fixed.
    EXPECT_NE(r.output.find("line 1: tap: only"), std::string::npos) << r.output;
}

TEST(QaInterface, GameTimeWaitsFreezeWithTheTimeScaleAndRealtimeWaitsDoNot) {
    Sandbox box("freeze");
    auto r = runScript(box, scriptFile("qa_freeze.jsonl"));
    // The checks sit in the script itself: a failed expect or a timed-out waitUntil ends the run
    // with 1, so 0 means the script got through.
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(QaInterface, DragMovesACardOntoTheDropZoneOrBackHome) {
    Sandbox box("drag");
    auto r = runScript(box, scriptFile("qa_drag.jsonl"));
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(QaInterface, ExitCodesTellWhatEndedTheRun) {
    // Code 1 is a command that failed while running, 2 a line that cannot be understood, 3 the
    // time limit, and 0 a normal end. In the nested case a crash in the parser would also fail the
    // test, because it would not yield 2.
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> extra;
        int code;
        const char* message;
    } cases[] = {
        {"expect",
         scriptFile("qa_exit_expect.jsonl"),
         {},
         1,
         "line 2: expect {\"equals\":\"7\",\"text\":\"counter\"} failed: found text \"0\""},
        {"timeout",
         scriptFile("qa_exit_timeout.jsonl"),
         {},
         1,
         "line 1: waitUntil {\"scene\":\"menu\"} timed out after 0.5"},
        {"missing",
         scriptFile("qa_exit_missing.jsonl"),
         {},
         1,
         "line 1: tap: no active object named \"nobody\""},
        {"badscript", scriptFile("qa_exit_badscript.jsonl"), {}, 2, "line 2: no known command"},
        // 400 kB of nesting is made here rather than committed.
        {"deepscript",
         "{\"wait\": 1}\n{\"tap\": " + std::string(200000, '[') + std::string(200000, ']') + "}\n",
         {},
         2,
         "line 2: not JSON"},
        {"limit",
         scriptFile("qa_exit_limit.jsonl"),
         {"--seconds", "2"},
         3,
         "time limit of 2 s ran out at script line 2"},
        {"quit", scriptFile("qa_exit_quit.jsonl"), {}, 0, ""},
    };
    for (auto& c : cases) {
        Sandbox box(std::string("exit-") + c.name);
        auto r = runScript(box, c.script, c.extra);
        // EXPECT rather than ASSERT lets the remaining cases run after a mismatch.
        EXPECT_EQ(r.exitCode, c.code) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << ": " << r.output;
    }
}

TEST(QaInterface, BadUsageIsExitCodeTwo) {
    Sandbox box("usage");
    // A well-formed option whose scene or script does not exist counts as bad usage, just like an
    // unknown option.
    for (auto args : std::vector<std::vector<std::string>>{{"--no-such-option"},
                                                           {"--size", "huge"},
                                                           {"--scene", "noSuchScene"},
                                                           {"--script", "/nonexistent"}}) {
        auto r = runKelime(box, args);
        EXPECT_EQ(r.exitCode, 2) << args[0] << ": " << r.output;
    }
}

TEST(QaInterface, NumericOptionOutOfRangeIsBadUsageNamingTheOption) {
    Sandbox box("ranges");
    for (auto args :
         std::vector<std::vector<std::string>>{{"--frames", "1e300"},
                                               {"--frames", "2.5"},
                                               {"--frames", "-1"},
                                               {"--seconds", "1e300"},
                                               {"--seconds", "nan"},
                                               {"--seconds", "inf"},
                                               {"--connect-timeout", "1e300"},
                                               {"--connect-timeout", "nan"},
                                               {"--request-timeout", "1e300"},
                                               {"--request-timeout", "0"},
                                               {"--seed", "1e300"},
                                               {"--seed", "99999999999999999999999"},
                                               {"--seed", "-3"},
                                               {"--size", "99999999999999999999x720"}}) {
        // The leading --frames 1 bounds the run should a bad value of another option be accepted.
        auto r = runKelime(box, {"--headless", "--frames", "1", args[0], args[1]});
        EXPECT_EQ(r.exitCode, 2) << args[0] << " " << args[1] << ": " << r.output;
        EXPECT_NE(r.output.find(args[0]), std::string::npos) << r.output;
    }
    // Values at the ends of the ranges still run.
    auto r = runKelime(box, {"--headless", "--scene", "qaFixture", "--frames", "2", "--seed",
                             "18446744073709551615", "--connect-timeout", "0.5",
                             "--request-timeout", "86400", "--seconds", "1e6"});
    // The seed is 2^64 - 1, the largest 64-bit unsigned value. The huge --seconds costs no time,
    // because --frames 2 ends the run first.
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(QaInterface, WithoutAScriptAHeadlessRunEndsAfterItsFramesWithDumpAndScreenshot) {
    Sandbox box("frames");
    auto r = runKelime(box, {"--scene", "qaFixture", "--frames", "5", "--dump", box.file("d.json"),
                             "--screenshot", box.file("s.png"), "--size", "640x360"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto dump = box.readJson("d.json");
    EXPECT_EQ(dump["frame"], 5);
    std::string png = box.read("s.png");
    // The size reads below index bytes 16 to 23, so a shorter file must stop the test here.
    ASSERT_GT(png.size(), 24u);
    // Byte 0 of a PNG is the non-ASCII 0x89, so the letters start at 1.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Each byte goes through uint8_t first, since a signed char of 0x80 or more would spread its
    // sign into the higher bits. Width 640 is stored as 0, 0, 2, 128, giving 2 * 256 + 128.
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    // The 8-byte signature, 4-byte chunk length and 4-byte chunk type put the width at 16 and the
    // height at 20.
    EXPECT_EQ(be32(16), 640u);
    EXPECT_EQ(be32(20), 360u);

    auto r2 =
        runKelime(box, {"--scene", "qaFixture", "--seconds", "0.5", "--dump", box.file("d2.json")});
    ASSERT_EQ(r2.exitCode, 0) << r2.output;
    // Time moves on in whole frames, so the end may miss half a second slightly.
    EXPECT_NEAR(box.readJson("d2.json")["realtime"].get<double>(), 0.5, 0.02);
}

}  // namespace

namespace {

TEST(QaInterface, AStreamedScriptRunsInLockStepWithTheTest) {
    Sandbox box("streamed");
    // Declared after the sandbox it refers to, so it is destroyed first and kelime has ended
    // before the directory is removed.
    StreamedKelime k(box, {"--scene", "qaFixture", "--seed", "1"});
    k.send(R"({"tap": "addButton"})");
    auto first = k.dump();
    ASSERT_FALSE(first.is_null()) << k.output();
    // While the test was reading, only the frame the first dump ran in went by.
    auto again = k.dump();
    // If the game ran on freely, this gap would depend on how fast the test reads.
    EXPECT_EQ(again["frame"].get<int>(), first["frame"].get<int>() + 1);
    const std::string count = (*findObject(first["objects"], "counter"))["text"];
    EXPECT_EQ(count, "1");
    // The test decides from what it read: tap until the counter shows 3.
    for (int n = std::stoi(count); n < 3; ++n) k.send(R"({"tap": "addButton"})");
    k.send(R"({"expect": {"text": "counter", "equals": "3"}})");
    // send reports nothing back, so a failed expect shows only here: finish closes the pipe, waits
    // for the process and returns its exit code.
    EXPECT_EQ(k.finish(), 0) << k.output();
}

}  // namespace
