// Start of the program to its first frame: the real binary, headless, on the qaFixture scene.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

void BM_ProgramStartToFirstFrame(benchmark::State& state) {
    std::string exe = std::string(KELIME_BENCH_BINARY_DIR) + "/kelime";
    auto dir = std::filesystem::temp_directory_path() / "kelime-bench-startup";
    std::filesystem::create_directories(dir);
    std::string data = (dir / "data").string(), config = (dir / "config").string();
    std::vector<std::string> args{exe,          "--headless", "--scene",
                                  "qaFixture",  "--frames",   "1",
                                  "--data-dir", data,         "--config-dir",
                                  config,       "--log",      (dir / "log").string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start kelime");
            return;
        }
        int st = 0;
        waitpid(pid, &st, 0);
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
            state.SkipWithError("kelime failed");
            return;
        }
    }
}
// Wall time is what a player waits for; the process runs outside this one's CPU clock.
BENCHMARK(BM_ProgramStartToFirstFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
