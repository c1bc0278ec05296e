// The two downloaders against the stand-in content server on loopback: the bulk download of the
// demo archives and of a 50 MB archive beside `curl -o` of the same file, extraction beside
// `unzip`, and one activity's 30 files with a 50 ms server delay beside one delayed file.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <chrono>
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
constexpr size_t kBigFileSize = 50u * 1024 * 1024 / kBigFiles;

/// A project directory in /tmp: the demo project's catalogue, media and archives, plus big.zip
/// (600 stored files, 50 MB in all, as a project's media would be).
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
        std::vector<std::string> keep(kBigFiles);
        for (size_t i = 0; i < kBigFiles; ++i) {
            for (auto& c : bytes) c = char(rng());
            keep[i] = bytes;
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
    for (auto _ : state) {
        state.PauseTiming();
        fs::path out = scratch();
        game::dataDownoad::dataDirCopy = out.string();
        game::dataDownoad::baseUrlCopy = srv.base();
        state.ResumeTiming();
        for (const auto& a : archives) dd.DownloadZipFile({"~/archives/" + a, 0});
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_BulkDownloadDemoArchives(benchmark::State& state) {
    int64_t bytes = 0;
    for (const auto& a : project().demoArchives)
        bytes += int64_t(fs::file_size(project().root / "archives" / a));
    bulk(state, project().demoArchives, bytes);
}
BENCHMARK(BM_BulkDownloadDemoArchives)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BulkDownload50MB(benchmark::State& state) {
    bulk(state, {"big.zip"}, int64_t(fs::file_size(project().root / "archives" / "big.zip")));
}
BENCHMARK(BM_BulkDownload50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The receiving half of the bulk step for 50 MB: GET into memory with the progress counters,
/// length check, archive written to the directory (what `curl -o` does).
void BM_BulkReceive50MB(benchmark::State& state) {
    auto& srv = plainServer();
    game::dataDownoad dd;
    for (auto _ : state) {
        state.PauseTiming();
        fs::path out = scratch();
        game::dataDownoad::dataDirCopy = out.string();
        game::dataDownoad::baseUrlCopy = srv.base();
        state.ResumeTiming();
        benchmark::DoNotOptimize(dd.receiveArchive({"~/archives/big.zip", 0}));
    }
    state.SetBytesProcessed(state.iterations() *
                            int64_t(fs::file_size(project().root / "archives" / "big.zip")));
}
BENCHMARK(BM_BulkReceive50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Curl50MB(benchmark::State& state) {
    auto& srv = plainServer();
    for (auto _ : state) {
        state.PauseTiming();
        std::string cmd = "curl -s -o " + (scratch() / "big.zip").string() + " " + srv.base() +
                          "/archives/big.zip";
        state.ResumeTiming();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(state.iterations() *
                            int64_t(fs::file_size(project().root / "archives" / "big.zip")));
}
BENCHMARK(BM_Curl50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Extract50MB(benchmark::State& state) {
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
BENCHMARK(BM_Extract50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Unzip50MB(benchmark::State& state) {
    std::string path = (project().root / "archives" / "big.zip").string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::path out = scratch();
        std::string cmd = "unzip -q -o " + path + " -d " + out.string();
        state.ResumeTiming();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("unzip failed");
    }
}
BENCHMARK(BM_Unzip50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

engine::Handle<game::csmsDataDownload> benchDownloader;

void BM_ActivityDownload30FilesDelayed(benchmark::State& state) {
    auto& srv = delayedServer();
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(project().root / "media"))
        if (e.path().extension() == ".png" && names.size() < 30)
            names.push_back(e.path().filename().string());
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
        for (const auto& n : names)
            dl->dataUrlList.push_back({n, n, srv.base() + "/media/" + n, "", "", {}});
        state.ResumeTiming();
        dl->dataDownload(button);
        while (engine::SceneManager::activeName() != "benchActivity") runner.run(1.0 / 60);
    }
    engine::SceneManager::shutdown();
}
BENCHMARK(BM_ActivityDownload30FilesDelayed)->Unit(benchmark::kMillisecond)->UseRealTime();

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

}  // namespace
