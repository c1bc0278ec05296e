/*
 * Runs an HTTP server on a loopback port in its own thread, answers GET requests from in-memory
 * maps, and pumps engine frames on the test's thread. A test fills the maps, builds addresses with
 * url() and runs frames until its condition holds. Handlers run on other threads, so the maps and
 * the request log share one mutex, while slow bodies are sent outside it and watch an atomic flag.
 * SetUp resets process-wide engine and game state before the server listens; TearDown raises the
 * flag before it stops and joins the server.
 */
#pragma once
// A loopback HTTP server serving files from a map, with per-path failures and a request log, and
// the frame loop the downloader tests run.
#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/frame.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/application.h"
#include "engine/platform/settings.h"
#include "game/cache/update_records.h"
#include "game/catalogue/game_config.h"
#include "game/catalogue/selection_state.h"

namespace kelime_test {

namespace fs = std::filesystem;

class Loopback : public ::testing::Test {
  protected:
    httplib::Server server;
    std::thread serverThread;
    int port = 0;
    // Hold this when changing or reading the maps and the log while a request may be in flight.
    std::mutex mutex;
    std::map<std::string, std::string> files;  // path -> body
    // Looked up before `files`, so a path can fail whether or not it has a body.
    std::map<std::string, int> failStatus;     // path -> status
    std::vector<std::string> requests;         // paths in arrival order
    double delaySec = 0;
    std::map<std::string, double> dripBytesPerSec;  // path -> pace of its body
    // Wins over dripBytesPerSec when a path is in both maps.
    std::map<std::string, size_t> stallAfter;       // path -> body bytes sent before a stall
    // Stays -1 until a reply begins. With delaySec set it shows overlap: three requests arriving
    // within the delay give 3, while a client that waits for each reply gives 1.
    int requestsAtFirstReply = -1;  // requests that had arrived when the first reply began
    std::atomic<bool> stopping{false};
    fs::path dir;
    engine::FrameRunner runner;

    void SetUp() override {
        engine::MainThread::markCurrent();
        engine::Time::resetAll();
        engine::Application::resetQuit();
        // The process id and test name keep test processes running side by side out of each
        // other's directory.
        dir = fs::temp_directory_path() /
              ("kelime-menu-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        ASSERT_TRUE(engine::AppPaths::setDataDir(dir.string()));
        engine::Settings::instance().clear();
        game::DBMenager::reset();
        game::csmsLastUpdateController::update = {};
        game::gameConfig() = game::GameConfig{};
        server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            double d;
            {
                std::lock_guard lock(mutex);
                requests.push_back(req.path);
                d = delaySec;
            }
            // Slept without the lock, so that other requests can be logged meanwhile and
            // requestsFor() does not block.
            if (d > 0) std::this_thread::sleep_for(std::chrono::duration<double>(d));
            std::lock_guard lock(mutex);
            if (requestsAtFirstReply < 0) requestsAtFirstReply = int(requests.size());
            if (auto f = failStatus.find(req.path); f != failStatus.end()) {
                res.status = f->second;
                res.set_content("nope", "text/plain");
                return;
            }
            auto it = files.find(req.path);
            if (it == files.end()) {
                res.status = 404;
                return;
            }
            // The content providers below run after this handler has returned and dropped the
            // lock, so they share ownership of a copy instead of pointing into `files`.
            auto body = std::make_shared<std::string>(it->second);
            if (auto st = stallAfter.find(req.path); st != stallAfter.end()) {
                const size_t sent = std::min(st->second, body->size());
                res.set_content_provider(
                    body->size(), "application/octet-stream",
                    [this, body, sent](size_t offset, size_t, httplib::DataSink& sink) {
                        // A 1000-byte body with a stall after 400 writes 400 bytes at offset 0;
                        // the next call has offset 400 and waits for `stopping`. Returning false
                        // then ends the reply short of its declared length.
                        if (offset < sent) return sink.write(body->data() + offset, sent - offset);
                        while (!stopping) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        return false;
                    });
                return;
            }
            if (auto dr = dripBytesPerSec.find(req.path); dr != dripBytesPerSec.end()) {
                const double pace = dr->second;
                res.set_content_provider(
                    body->size(), "application/octet-stream",
                    [this, body, pace](size_t offset, size_t, httplib::DataSink& sink) {
                        // A tenth of a second's worth per call: a pace of 5000 gives 500 bytes
                        // every 100 ms. The minimum of 1 keeps a pace below 10 moving.
                        const size_t piece = std::max<size_t>(1, size_t(pace / 10));
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                        if (stopping) return false;
                        return sink.write(body->data() + offset,
                                          std::min(piece, body->size() - offset));
                    });
                return;
            }
            res.set_content(*body, "application/octet-stream");
        });
        // One request per connection, so no server thread sits waiting on an idle kept-open
        // connection.
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        serverThread = std::thread([this] { server.listen_after_bind(); });
        // A stop() before the loop runs would be lost and the join would wait for ever.
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void TearDown() override {
        // Must come first: a stalled body leaves its loop only on this flag, and the join below
        // would wait for it.
        stopping = true;
        engine::SceneManager::shutdown();
        server.stop();
        serverThread.join();
        fs::remove_all(dir);
        engine::Application::resetQuit();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    int requestsFor(const std::string& path) {
        std::lock_guard lock(mutex);
        int n = 0;
        for (const auto& r : requests) n += r == path;
        return n;
    }
    void frame() {
        // The step is a fixed sixtieth of a second whatever the real time spent, which is why
        // runUntil measures its limit on the steady clock.
        runner.run(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    /// Runs frames until `done` or 5 s of wall time.
    template <class Pred>
    bool runUntil(Pred done, double wallSec = 5) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSec);
        // The condition is tested before the deadline, so one that already holds returns true
        // without running a frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            frame();
        }
        return true;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    std::string dataFile(const std::string& name) const { return (dir / name).string(); }
};

}  // namespace kelime_test
