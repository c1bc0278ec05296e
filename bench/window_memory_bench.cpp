// Peak memory of the real program in a window while the card memory activity is played, drawn on
// the CPU (SDL's software renderer) and through GL (llvmpipe on the X server here), on a
// virtual X server (Xvfb) with the stand-in content server. Goals: <= 60 MiB on the software
// path, <= 1.3x a bare SDL2 GL program on GL. Skipped where Xvfb is missing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::string& out) {
    std::vector<char*> argv, envp;
    std::vector<std::string> all(args), vars(env);
    for (char** e = environ; *e; ++e) vars.emplace_back(*e);
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One run into the activity; the peak resident size of kelime in KiB, or -1.
long peakKiB(const std::string& renderDriver, std::string& error) {
    const std::string bin = KELIME_BENCH_BINARY_DIR;
    if (!fs::exists("/usr/bin/Xvfb")) {
        error = "no Xvfb";
        return -1;
    }
    fs::path dir = fs::temp_directory_path() / ("kelime-bench-window-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "config");
    const std::string display = ":" + std::to_string(90 + getpid() % 400);
    pid_t x = spawn({"/usr/bin/Xvfb", display, "-screen", "0", "1280x720x24", "-nolisten", "tcp"},
                    {}, (dir / "xvfb.txt").string());
    pid_t server =
        spawn({bin + "/tools/kelime-content-server", "--root", bin + "/content", "--port", "0"}, {},
              (dir / "server.txt").string());
    std::string url;
    for (int i = 0; i < 100 && url.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::string t = slurp(dir / "server.txt");
        auto at = t.find("http://");
        if (at != std::string::npos) url = t.substr(at, t.find_first_of(" \r\n", at) - at);
    }
    // A later start whose last bulk download is now: straight to the menu.
    std::ofstream(dir / "data/kq4offline.json") << "{}";
    char when[32];
    std::time_t now = std::time(nullptr);
    std::strftime(when, sizeof when, "%d.%m.%Y %H:%M:%S", std::localtime(&now));
    std::ofstream(dir / "config/settings.json")
        << "{\"ilkGiriskq4\":1,\"tutorialKart\":1,\"jsonUpdateDate\":\"" << when << "\"}";
    std::ofstream(dir / "play.jsonl")
        << "{\"waitUntil\": {\"scene\": \"menu\"}, \"timeout\": 30}\n{\"wait\": 1}\n"
           "{\"tap\": \"Hayvanlar\"}\n{\"wait\": 1.6}\n"
           "{\"tap\": \"Hafıza Kartları:hayvan-kart:MGL01\"}\n"
           "{\"waitUntil\": {\"scene\": \"MGL01\"}, \"timeout\": 60}\n"
           "{\"waitUntil\": {\"object\": \"playbutton\"}, \"timeout\": 20}\n"
           "{\"tap\": \"playbutton\"}\n{\"wait\": 8}\n";
    long kib = -1;
    if (url.empty()) {
        error = "the content server did not start";
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the X server's socket
        pid_t k = spawn(
            {bin + "/kelime", "--data-dir", (dir / "data").string(), "--config-dir",
             (dir / "config").string(), "--server", url, "--project-id", "kelime-demo",
             "--probe-url", url + "/generate_204", "--seed", "3", "--script",
             (dir / "play.jsonl").string(), "--seconds", "120"},
            {"DISPLAY=" + display, "SDL_RENDER_DRIVER=" + renderDriver, "SDL_AUDIODRIVER=dummy"},
            (dir / "kelime.txt").string());
        int st = 0;
        rusage ru{};
        if (k > 0 && wait4(k, &st, 0, &ru) == k && WIFEXITED(st) && WEXITSTATUS(st) == 0)
            kib = ru.ru_maxrss;
        else
            error = "kelime failed: " + slurp(dir / "kelime.txt").substr(0, 300);
    }
    for (pid_t p : {server, x})
        if (p > 0) {
            kill(p, SIGTERM);
            waitpid(p, nullptr, 0);
        }
    fs::remove_all(dir);
    return kib;
}

void run(benchmark::State& state, const char* driver) {
    long worst = 0;
    for (auto _ : state) {
        std::string error;
        long kib = peakKiB(driver, error);
        if (kib < 0) {
            state.SkipWithError(error.c_str());
            return;
        }
        worst = std::max(worst, kib);
    }
    state.counters["peakMiB"] = double(worst) / 1024;
}

void BM_ActivityPeakMemoryWindowSoftware(benchmark::State& state) {
    run(state, "software");
}
void BM_ActivityPeakMemoryWindowGl(benchmark::State& state) {
    run(state, "opengl");
}
// Each run plays about 15 s of real time in the window.
BENCHMARK(BM_ActivityPeakMemoryWindowSoftware)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ActivityPeakMemoryWindowGl)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
