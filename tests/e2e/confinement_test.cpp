// Confinement: with a fresh HOME and temporary directory, a headless and a windowed run (on a
// virtual display) through a first start, its bulk download and an activity write nothing
// outside --data-dir and --config-dir. Every file the program opens for writing, creates,
// renames or removes is traced; HOME and TMPDIR must stay empty as well.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "tests/e2e/download_server.h"
#include "tests/e2e/fault_harness.h"
#include "tests/e2e/run_kelime.h"

namespace {

using namespace e2e;

// The lookup counts on the shell's exit status alone: `command -v` ends with 0 only for a name it
// can resolve. The name goes into the shell line as it stands, so callers pass plain program
// names.
bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The added slash keeps siblings out: for `/a/data`, both `/a/data` and `/a/data/x` match, while
// `/a/database` does not.
bool within(const std::string& path, const fs::path& dir) {
    const std::string d = dir.string() + "/";
    return path == dir.string() || path.rfind(d, 0) == 0;
}

// Paths that the traced program wrote, created, renamed or removed, from `strace -f -y` output.
std::vector<std::string> writtenPaths(const std::string& trace, const fs::path& cwd) {
    // Group 1 is the directory that `-y` prints in angle brackets behind a descriptor, empty for a
    // bare AT_FDCWD; group 2 is the path, group 3 the flags.
    static const std::regex openRe(
        R"re((?:open|openat|creat)\((?:[^,]*<([^>]*)>, |AT_FDCWD, )?"([^"]*)", ([A-Z_|]+))re");
    // The call's name takes group 1 here, which moves the directory and the path to groups 2 and
    // 3.
    static const std::regex changeRe(
        R"re((mkdir|mkdirat|rename|renameat|renameat2|unlink|unlinkat|rmdir|link|linkat|symlink|symlinkat|truncate|chmod|utimensat)\((?:[^,]*<([^>]*)>, |AT_FDCWD, )?"([^"]*)")re");
    std::vector<std::string> paths;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.find(" = -1 ") != std::string::npos) continue;  // failed: nothing changed
        std::smatch m;
        std::string dir, path;
        if (std::regex_search(line, m, openRe)) {
            const std::string flags = m[3];
            // `O_RDONLY|O_CLOEXEC` is passed over and `O_WRONLY|O_CREAT` is kept. O_CREAT counts
            // by itself, since even a read-only open can then make a file.
            if (flags.find("O_WRONLY") == std::string::npos &&
                flags.find("O_RDWR") == std::string::npos &&
                flags.find("O_CREAT") == std::string::npos && m.str(0).find("creat(") != 0)
                continue;
            dir = m[1];
            path = m[2];
        } else if (std::regex_search(line, m, changeRe)) {
            dir = m[2];
            path = m[3];
        } else {
            continue;
        }
        if (path.empty()) continue;
        // `openat(5</h/data>, "a.json", ...)` becomes `/h/data/a.json`. Without a printed
        // directory the path is taken from `cwd`, which therefore has to be the one the program
        // was started in.
        if (path[0] != '/') path = (dir.empty() ? cwd.string() : dir) + "/" + path;
        paths.push_back(path);
    }
    return paths;
}

// Allowed beside the two directories: devices, the process's own views, and what a test asks
// for by name (the script pipe, the dump).
bool allowed(const std::string& p, const Sandbox& box) {
    for (const char* prefix : {"/dev/", "/proc/", "/sys/"})
        if (p.rfind(prefix, 0) == 0) return true;
    return within(p, box.data()) || within(p, box.config()) || within(p, box.root / "asked");
}

// The name becomes part of the sandbox's name and of the test's, and googletest accepts only
// letters, digits and underscores there.
struct Mode {
    const char* name;
    bool windowed;
};

// googletest finds this by argument-dependent lookup, so it has to stay in Mode's namespace.
void PrintTo(const Mode& m, std::ostream* os) {
    *os << m.name;
}

class Confinement : public testing::TestWithParam<Mode> {};

// Two checks complement each other: the trace also shows files that were removed again before the
// end, and the closing scan finds whatever stayed behind, whichever call made it.
TEST_P(Confinement, WritesNothingOutsideTheDataAndConfigDirectories) {
    const Mode mode = GetParam();
    if (!onPath("strace")) GTEST_SKIP() << "strace is not installed (scripts/install-deps)";
    if (mode.windowed && !onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    Sandbox box(std::string("confine-") + mode.name);
    const fs::path home = box.root / "home", tmp = box.root / "tmp", cwd = box.root / "cwd",
                   asked = box.root / "asked";
    for (auto& d : {home, tmp, cwd, asked}) fs::create_directories(d);
    ContentServerProcess server(box.file("server.log"),
                                {"--root", sentinelContent(box.root / "project").string(),
                                 "--speech-key", kSentinelSpeechKey});
    ASSERT_FALSE(server.baseUrl().empty());

    std::vector<std::string> args{"--data-dir",   box.data().string(),
                                  "--config-dir", box.config().string(),
                                  "--server",     server.baseUrl(),
                                  "--project-id", kSentinelProjectId,
                                  "--probe-url",  server.baseUrl() + "/generate_204",
                                  "--seed",       "1",
                                  "--size",       "960x540"};
    if (!mode.windowed) args.insert(args.begin(), "--headless");
    // An XDG directory taken over from the caller's environment would replace the defaults under
    // HOME, and the scan of `home` would not see what went there.
    std::vector<std::string> env{"HOME=" + home.string(), "TMPDIR=" + tmp.string(),
                                 "-XDG_DATA_HOME",        "-XDG_CONFIG_HOME",
                                 "-XDG_CACHE_HOME",       "-XDG_STATE_HOME",
                                 "SDL_AUDIODRIVER=dummy"};
    std::vector<std::string> wrapper;
    if (mode.windowed) {
        env.push_back("SDL_VIDEODRIVER=x11");
        env.push_back("-SDL_RENDER_DRIVER");
        wrapper = {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24"};
    }
    const std::string trace = (box.root / "trace.txt").string();
    // strace comes after xvfb-run in the command, so the virtual display's own files stay out of
    // the trace. `-f` follows child processes and threads; `-y` supplies the directories
    // writtenPaths needs.
    for (const char* w : {"strace", "-f", "-y", "-qq", "-o"}) wrapper.push_back(w);
    wrapper.push_back(trace);
    wrapper.push_back("-e");
    // This selects calls that take a file name. Writes to an open descriptor are not listed, so
    // the flags at opening stand for them.
    wrapper.push_back("trace=%file");
    // The child inherits the working directory, so the change must come before GameRun starts it.
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    GameRun run(box.root, args, env, wrapper);
    ASSERT_EQ(::chdir(box.root.c_str()), 0);
    run.send(R"({"waitUntil": {"object": "onay"}, "timeout": 60})");
    run.send(R"({"tap": "onay"})");
    run.send(R"({"waitUntil": {"scene": "menu"}, "timeout": 120})");
    run.send(R"({"wait": 0.2})");
    run.send(R"({"tap": "Hayvanlar"})");
    run.send(R"({"wait": 1.6})");
    run.send(std::string(R"({"tap": ")") + kFirstActivityButton + "\"}");
    run.send(R"({"waitUntil": {"scene": "MGL01"}, "timeout": 60})");
    run.send(R"({"wait": 1})");
    run.send(R"({"screenshot": ")" + (asked / "last.png").string() + "\"}");
    run.send(R"({"quit": true})");
    // The trace is read only after the exit, when it is complete.
    ASSERT_TRUE(run.waitExit(300)) << lastLines(run.output());
    ASSERT_EQ(run.exitCode(), 0) << lastLines(run.output());
    EXPECT_TRUE(fs::exists(asked / "last.png"));

    const auto written = writtenPaths(readText(trace), cwd);
    // An empty trace would otherwise pass as a run that wrote nothing outside.
    EXPECT_FALSE(written.empty()) << "the trace saw no write at all";
    // A set reports a path once, however often it was written.
    std::set<std::string> outside;
    for (const auto& p : written)
        if (!allowed(p, box)) outside.insert(p);
    for (const auto& p : outside) ADD_FAILURE() << "written outside: " << p;
    for (auto& d : {home, tmp, cwd})
        for (auto& e : fs::recursive_directory_iterator(d))
            ADD_FAILURE() << "left in " << d.filename() << ": " << e.path();
}

INSTANTIATE_TEST_SUITE_P(Runs, Confinement,
                         testing::Values(Mode{"headless", false}, Mode{"windowed", true}),
                         [](const testing::TestParamInfo<Mode>& i) { return i.param.name; });

}  // namespace
