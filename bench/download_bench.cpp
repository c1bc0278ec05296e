// The two downloaders against the stand-in content server on loopback: the bulk download of the
// demo archives and of a 100 MB archive beside `curl -o` of the same file (throughput and memory:
// the growth of resident memory while it runs, and curl's peak), extraction beside `unzip`, and
// one activity's 15 pictures and 15 sounds with a 50 ms server delay beside one delayed file.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/core/frame.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/net/web_request.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/file_util.h"
#include "engine/zip/zip_archive.h"
#include "game/cache/activity_downloader.h"
#include "game/cache/bulk_downloader.h"
#include "tools/content-server/content_server.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr size_t kBigFiles = 600;
constexpr size_t kBigFileSize = 100u * 1000 * 1000 / kBigFiles;

/// Resident memory of this process now, bytes.
std::int64_t residentBytes() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return std::int64_t(resident) * ::sysconf(_SC_PAGESIZE);
}

/// Samples resident memory every millisecond while alive; peakGrowth() is the most it rose above
/// where it started.
class RssWatch {
  public:
    RssWatch() : base_(residentBytes()), peak_(base_) {
        thread_ = std::thread([this] {
            while (!stop_) {
                peak_ = std::max<std::int64_t>(peak_, residentBytes());
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    ~RssWatch() { finish(); }
    double peakGrowthMiB() {
        finish();
        return double(peak_ - base_) / 1048576.0;
    }

  private:
    void finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        peak_ = std::max<std::int64_t>(peak_, residentBytes());
    }
    std::int64_t base_;
    std::atomic<std::int64_t> peak_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

/// A project directory in /tmp: the demo project's catalogue, media and archives, plus big.zip
/// (600 stored files, 100 MB in all, as a project's media would be).
struct BenchProject {
    fs::path root =
        fs::temp_directory_path() / ("kelime-download-bench-" + std::to_string(::getpid()));
    std::vector<std::string> demoArchives;
    BenchProject() {
        fs::path demo = KELIME_BUILD_CONTENT_DIR;
        fs::remove_all(root);
        fs::create_directories(root / "archives");
        fs::copy(demo / "catalogue.json", root / "catalogue.json");
        fs::copy(demo / "archives.json", root / "archives.json");
        fs::copy(demo / "media", root / "media");
        for (auto& e : fs::directory_iterator(demo / "archives")) {
            fs::copy(e.path(), root / "archives" / e.path().filename());
            demoArchives.push_back(e.path().filename().string());
        }
        std::mt19937 rng(7);
        std::string bytes(kBigFileSize, '\0');
        int err = 0;
        zip_t* z =
            zip_open((root / "archives" / "big.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        // Every entry is the same random bytes turned by its index, so the archive's data need
        // not all be held at once (libzip reads the sources only when it closes).
        for (auto& c : bytes) c = char(rng());
        std::vector<std::string> keep(kBigFiles);
        for (size_t i = 0; i < kBigFiles; ++i) {
            keep[i] = bytes;
            keep[i][0] = char(i);
            keep[i][1] = char(i >> 8);
            zip_source_t* src = zip_source_buffer(z, keep[i].data(), keep[i].size(), 0);
            zip_int64_t idx =
                zip_file_add(z, ("media-" + std::to_string(i) + ".png").c_str(), src, 0);
            zip_set_file_compression(z, zip_uint64_t(idx), ZIP_CM_STORE, 0);
        }
        zip_close(z);
    }
    ~BenchProject() { fs::remove_all(root); }
};

struct Server {
    std::unique_ptr<kelime::tools::ContentServer> server;
    std::thread thread;
    explicit Server(const fs::path& root, const std::string& fault = "") {
        std::string err;
        auto project = kelime::tools::Project::open(root, &err);
        kelime::tools::ServerOptions o;
        o.port = 0;
        if (!fault.empty()) {
            o.runFault = *kelime::tools::parseFault(fault);
            o.runFaultPrefix = "/media/";
        }
        server = std::make_unique<kelime::tools::ContentServer>(std::move(*project), o);
        server->bind();
        thread = std::thread([this] { server->run(); });
        std::this_thread::sleep_for(50ms);
    }
    ~Server() {
        server->stop();
        thread.join();
    }
    std::string base() const { return server->baseUrl(); }
};

BenchProject& project() {
    static BenchProject p;
    return p;
}
Server& plainServer() {
    static Server s(project().root);
    return s;
}
Server& delayedServer() {
    static Server s(project().root, "delay=0.05");
    return s;
}

fs::path scratch() {
    fs::path d =
        fs::temp_directory_path() / ("kelime-download-bench-out-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

void bulk(benchmark::State& state, const std::vector<std::string>& archives, int64_t bytes) {
    auto& srv = plainServer();
    game::dataDownoad dd;
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::path out = scratch();
        game::dataDownoad::dataDirCopy = out.string();
        game::dataDownoad::baseUrlCopy = srv.base();
        RssWatch rss;
        state.ResumeTiming();
        for (const auto& a : archives) dd.DownloadZipFile({"~/archives/" + a, 0});
        state.PauseTiming();
        growth = std::max(growth, rss.peakGrowthMiB());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["rss_growth_MiB"] = growth;
}

void BM_BulkDownloadDemoArchives(benchmark::State& state) {
    int64_t bytes = 0;
    for (const auto& a : project().demoArchives)
        bytes += int64_t(fs::file_size(project().root / "archives" / a));
    bulk(state, project().demoArchives, bytes);
}
BENCHMARK(BM_BulkDownloadDemoArchives)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BulkDownload100MB(benchmark::State& state) {
    bulk(state, {"big.zip"}, int64_t(fs::file_size(project().root / "archives" / "big.zip")));
}
BENCHMARK(BM_BulkDownload100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The receiving half of the bulk step for 100 MB: the GET streamed to the directory with the
/// progress counters and the length check (what `curl -o` does). Resident memory must stay flat.
void BM_BulkReceive100MB(benchmark::State& state) {
    auto& srv = plainServer();
    game::dataDownoad dd;
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::path out = scratch();
        game::dataDownoad::dataDirCopy = out.string();
        game::dataDownoad::baseUrlCopy = srv.base();
        RssWatch rss;
        state.ResumeTiming();
        benchmark::DoNotOptimize(dd.receiveArchive({"~/archives/big.zip", 0}));
        state.PauseTiming();
        growth = std::max(growth, rss.peakGrowthMiB());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() *
                            int64_t(fs::file_size(project().root / "archives" / "big.zip")));
    state.counters["rss_growth_MiB"] = growth;
}
BENCHMARK(BM_BulkReceive100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The peer: `curl -o` of the same archive from the same server, with curl's peak memory.
void BM_Curl100MB(benchmark::State& state) {
    auto& srv = plainServer();
    long peakKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string out = (scratch() / "big.zip").string();
        const std::string address = srv.base() + "/archives/big.zip";
        state.ResumeTiming();
        pid_t pid = ::fork();
        if (pid == 0) {
            ::execlp("curl", "curl", "-s", "-o", out.c_str(), address.c_str(), nullptr);
            ::_exit(127);
        }
        int status = 0;
        struct rusage usage {};
        ::wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("curl failed");
        peakKiB = std::max(peakKiB, usage.ru_maxrss);
    }
    state.SetBytesProcessed(state.iterations() *
                            int64_t(fs::file_size(project().root / "archives" / "big.zip")));
    state.counters["curl_maxrss_MiB"] = double(peakKiB) / 1024.0;
}
BENCHMARK(BM_Curl100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Extract100MB(benchmark::State& state) {
    std::string path = (project().root / "archives" / "big.zip").string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::path out = scratch();
        state.ResumeTiming();
        auto z = engine::ZipArchive::open(path);
        auto report = z->extractAll(out);
        if (!report.ok()) state.SkipWithError(report.error.c_str());
    }
}
BENCHMARK(BM_Extract100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Unzip100MB(benchmark::State& state) {
    std::string path = (project().root / "archives" / "big.zip").string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::path out = scratch();
        std::string cmd = "unzip -q -o " + path + " -d " + out.string();
        state.ResumeTiming();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("unzip failed");
    }
}
BENCHMARK(BM_Unzip100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

engine::Handle<game::csmsDataDownload> benchDownloader;

/// 15 questions with a picture and a sound each, every file delayed 50 ms by the server: the
/// whole group (requests, checks, one flush, the records) against one delayed file.
void BM_ActivityDownload15Pictures15SoundsDelayed(benchmark::State& state) {
    auto& srv = delayedServer();
    std::vector<std::string> pictures, sounds;
    for (auto& e : fs::directory_iterator(project().root / "media")) {
        const auto n = e.path().filename().string();
        if (e.path().extension() == ".png" && pictures.size() < 15) pictures.push_back(n);
        if (e.path().extension() == ".mp3" && sounds.size() < 15) sounds.push_back(n);
    }
    engine::MainThread::markCurrent();
    engine::SceneManager::registerScene("benchMenu", [](engine::Scene& s) {
        benchDownloader = &s.createObject("downloadControl").addComponent<game::csmsDataDownload>();
    });
    engine::SceneManager::registerScene("benchActivity",
                                        [](engine::Scene& s) { s.createObject("x"); });
    engine::FrameRunner runner;
    for (auto _ : state) {
        state.PauseTiming();
        engine::AppPaths::setDataDir(scratch().string());
        engine::SceneManager::loadImmediately("benchMenu");
        auto& button = engine::SceneManager::active()->createObject("b");
        button.tag = "benchActivity";
        auto* dl = benchDownloader.get();
        for (size_t i = 0; i < pictures.size() && i < sounds.size(); ++i)
            dl->dataUrlList.push_back({pictures[i],
                                       pictures[i],
                                       srv.base() + "/media/" + pictures[i],
                                       sounds[i],
                                       srv.base() + "/media/" + sounds[i],
                                       {}});
        state.ResumeTiming();
        dl->dataDownload(button);
        while (engine::SceneManager::activeName() != "benchActivity") runner.run(1.0 / 60);
    }
    engine::SceneManager::shutdown();
}
BENCHMARK(BM_ActivityDownload15Pictures15SoundsDelayed)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// The anchor: one of those files alone, the same delay.
void BM_OneDelayedFile(benchmark::State& state) {
    auto& srv = delayedServer();
    std::string name;
    for (auto& e : fs::directory_iterator(project().root / "media"))
        if (e.path().extension() == ".png") {
            name = e.path().filename().string();
            break;
        }
    for (auto _ : state) {
        auto req = engine::WebRequest::get(srv.base() + "/media/" + name);
        req->perform();
        benchmark::DoNotOptimize(req->body().size());
    }
}
BENCHMARK(BM_OneDelayedFile)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The floor of the group: the same 30 delayed requests alone on the shared worker, with no
/// check, write, flush or records.
void BM_ThirtyDelayedRequestsAlone(benchmark::State& state) {
    auto& srv = delayedServer();
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(project().root / "media"))
        if (names.size() < 30) names.push_back(e.path().filename().string());
    engine::MainThread::markCurrent();
    for (auto _ : state) {
        std::vector<std::shared_ptr<engine::WebRequest>> group;
        for (const auto& n : names) {
            group.push_back(engine::WebRequest::get(srv.base() + "/media/" + n));
            group.back()->send();
        }
        while (!std::all_of(group.begin(), group.end(), [](auto& r) { return r->isDone(); }))
            engine::MainThread::drain();
    }
}
BENCHMARK(BM_ThirtyDelayedRequestsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
