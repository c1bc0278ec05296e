// HTTP on loopback: a group of 30 delayed replies all in flight at once, and a 50 MB body into
// memory beside a plain blocking libcurl transfer.
#include <benchmark/benchmark.h>

#include <curl/curl.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "engine/core/main_thread.h"
#include "engine/net/web_request.h"
#include "tests/engine/net/listen_backlog.h"

using namespace std::chrono_literals;
using engine::WebRequest;

namespace {

// 50 * 1048576 = 52428800 bytes, the size each big transfer is checked against.
constexpr size_t kBigSize = 50u << 20;
// Shared by the server's sleep and the x_one_delay counter, so the ratio stays right if it
// changes.
constexpr auto kDelay = 50ms;

// An HTTP server on its own thread, shared by all the benchmarks here. Handlers read big_ and
// small_ from pool threads without a lock, which holds because neither string changes after
// construction.
class BenchServer {
  public:
    // Built on the first call. Each benchmark calls it before its loop, so start-up is not timed.
    static BenchServer& instance() {
        static BenchServer server;
        return server;
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    BenchServer() : big_(kBigSize, 'b'), small_(50 * 1024, 's') {
        // A delayed reply keeps its pool thread asleep, so the pool must be larger than the group
        // of 30. With 8 threads the replies would come in four rounds, about 200 ms instead of 50.
        server_.new_task_queue = [] { return new httplib::ThreadPool(64); };
        server_.Get("/file", [this](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(kDelay);
            res.set_content(small_, "application/octet-stream");
        });
        server_.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
            // The library calls the provider again with the new offset until the whole length is
            // sent. At most 1 MiB goes out per call, straight from big_, so the body takes about
            // 50 calls.
            res.set_content_provider(big_.size(), "application/octet-stream",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         sink.write(big_.data() + offset,
                                                    std::min<size_t>(length, 1 << 20));
                                         return true;
                                     });
        });
        // Binding comes first because it yields the port that url() needs; the thread then listens
        // on that socket.
        port_ = server_.bind_to_any_port("127.0.0.1");
        kelime_test::widenListenBacklog(port_);
        // Started last, when every member exists. The constructor then waits until the server
        // runs, so the first request finds it listening.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    // stop() makes the listening call return. Without the join, destroying a running std::thread
    // would end the program.
    ~BenchServer() {
        server_.stop();
        thread_.join();
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::string big_, small_;
};

// Hand-overs are drained before each look at isDone(). There is no timeout and no check for
// success, so callers test ok() themselves. The 200 us sleep adds a little to the measured time.
void waitAll(const std::vector<std::shared_ptr<WebRequest>>& group) {
    for (;;) {
        engine::MainThread::drain();
        bool all = true;
        for (const auto& r : group) all = all && r->isDone();
        if (all) return;
        std::this_thread::sleep_for(200us);
    }
}

void BM_Group30Files50KBDelayed50ms(benchmark::State& state) {
    auto& server = BenchServer::instance();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::vector<std::shared_ptr<WebRequest>> group;
        for (int i = 0; i < 30; ++i) {
            group.push_back(WebRequest::get(server.url("/file")));
            group.back()->send();
        }
        // All 30 are sent before this wait, so their delays overlap; one after another they would
        // take at least 1500 ms.
        waitAll(group);
        for (const auto& r : group)
            if (!r->ok() || r->body().size() != 50 * 1024) state.SkipWithError("request failed");
    }
    // Time of the whole group over a single delayed reply: the target is at most 1.2.
    std::chrono::duration<double> total = std::chrono::steady_clock::now() - start;
    // Seconds per group divided by 0.05: ten groups in 0.55 s give 1.1.
    state.counters["x_one_delay"] =
        total.count() / double(state.iterations()) / std::chrono::duration<double>(kDelay).count();
}
BENCHMARK(BM_Group30Files50KBDelayed50ms)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Big50MBAsync(benchmark::State& state) {
    auto& server = BenchServer::instance();
    for (auto _ : state) {
        auto req = WebRequest::get(server.url("/big"));
        req->send();
        waitAll({req});
        if (!req->ok() || req->body().size() != kBigSize) state.SkipWithError("request failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kBigSize));
}
BENCHMARK(BM_Big50MBAsync)->Unit(benchmark::kMillisecond)->UseRealTime();

// perform() does the transfer within the call, so no waitAll is needed.
void BM_Big50MBBlocking(benchmark::State& state) {
    auto& server = BenchServer::instance();
    for (auto _ : state) {
        auto req = WebRequest::get(server.url("/big"));
        if (!req->perform() || req->body().size() != kBigSize)
            state.SkipWithError("request failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kBigSize));
}
BENCHMARK(BM_Big50MBBlocking)->Unit(benchmark::kMillisecond)->UseRealTime();

// libcurl hands over the body in pieces and aborts the transfer if the returned count differs from
// the bytes offered.
size_t appendTo(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The anchor: libcurl's easy interface into a string that grows as the body arrives.
void BM_Big50MBCurlEasyAnchor(benchmark::State& state) {
    auto& server = BenchServer::instance();
    std::string url = server.url("/big");
    for (auto _ : state) {
        std::string body;
        // A new handle each pass means a new connection each time.
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &appendTo);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        CURLcode code = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        // An HTTP error status still gives CURLE_OK, so the size check is what catches a wrong
        // reply.
        if (code != CURLE_OK || body.size() != kBigSize) state.SkipWithError("transfer failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kBigSize));
}
BENCHMARK(BM_Big50MBCurlEasyAnchor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
