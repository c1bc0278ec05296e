// Serving a 50 MB archive on loopback: the stand-in content server's streamed file replies next
// to a server that holds the whole file in one string, both read by libcurl into memory.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <httplib.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "tools/content-server/content_server.h"

namespace {

namespace fs = std::filesystem;
// Times the same 50 MB download from two servers in this process, so their streamed and
// whole-string replies can be compared. Fixture writes a small project to a temporary directory,
// starts each server on its own thread and keeps the archive's bytes for the plain one. Both
// benchmarks reach it through fixture() and pass their address to download, which runs the timed
// loop.
constexpr std::size_t kArchiveBytes = 50u << 20;

struct Fixture {
    fs::path root;
    std::string bytes;
    std::unique_ptr<kelime::tools::ContentServer> server;
    std::thread serverThread;
    httplib::Server plain;
    int plainPort = 0;
    std::thread plainThread;

    Fixture() {
        root = fs::temp_directory_path() / ("kelime-bench-" + std::to_string(::getpid()));
        fs::create_directories(root / "archives");
        fs::create_directories(root / "media");
        std::ofstream(root / "catalogue.json") << R"({"key":"bench"})";
        std::ofstream(root / "archives.json")
            << R"({"archives":[{"file":"big.zip","updateDate":"2025-01-01T00:00:00"}]})";
        // The fixed seed gives the same archive on each run. 50 << 20 is 52,428,800, a multiple of
        // 8, so 6,553,600 draws fill it with no tail left.
        std::mt19937_64 rng(7);
        bytes.resize(kArchiveBytes);
        for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            auto v = rng();
            std::memcpy(bytes.data() + i, &v, 8);
        }
        // The temporary stream closes at the end of the statement, so the file is complete before
        // Project::open reads the directory.
        std::ofstream(root / "archives" / "big.zip", std::ios::binary) << bytes;

        std::string error;
        auto project = kelime::tools::Project::open(root, &error);
        kelime::tools::ServerOptions options;
        options.port = 0;
        server = std::make_unique<kelime::tools::ContentServer>(std::move(*project), options);
        server->bind();
        serverThread = std::thread([this] { server->run(); });

        // set_content copies the whole string into the response, so each request costs a 50 MB
        // copy.
        plain.Get("/big.zip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(bytes, "application/zip");
        });
        plainPort = plain.bind_to_any_port("127.0.0.1");
        plainThread = std::thread([this] { plain.listen_after_bind(); });
    }
    // Both servers must stop before the joins, as their threads stay in the serving loops until
    // then. The files go last, once nobody serves them.
    ~Fixture() {
        server->stop();
        plain.stop();
        serverThread.join();
        plainThread.join();
        fs::remove_all(root);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// libcurl aborts the transfer if the returned count differs from the bytes it handed over.
size_t intoString(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void download(benchmark::State& state, const std::string& url) {
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, intoString);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    for (auto _ : state) {
        body.clear();
        body.reserve(kArchiveBytes);
        // An HTTP error page still gives CURLE_OK here, so the size is tested too.
        if (curl_easy_perform(curl) != CURLE_OK || body.size() != kArchiveBytes) {
            state.SkipWithError("download failed");
            break;
        }
    }
    curl_easy_cleanup(curl);
    state.SetBytesProcessed(std::int64_t(state.iterations() * kArchiveBytes));
}

void BM_ContentServerArchive50MB(benchmark::State& state) {
    download(state, fixture().server->baseUrl() + "/archives/big.zip");
}
BENCHMARK(BM_ContentServerArchive50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholeStringServer50MB(benchmark::State& state) {
    download(state, "http://127.0.0.1:" + std::to_string(fixture().plainPort) + "/big.zip");
}
BENCHMARK(BM_WholeStringServer50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
