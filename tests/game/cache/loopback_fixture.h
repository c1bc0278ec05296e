#pragma once
// A loopback HTTP server serving files from a map, with per-path failures and a request log, and
// the frame loop the downloader tests run.
#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <map>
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
#include "game/catalogue/selection_state.h"

namespace kelime_test {

namespace fs = std::filesystem;

class Loopback : public ::testing::Test {
  protected:
    httplib::Server server;
    std::thread serverThread;
    int port = 0;
    std::mutex mutex;
    std::map<std::string, std::string> files;  // path -> body
    std::map<std::string, int> failStatus;     // path -> status
    std::vector<std::string> requests;         // paths in arrival order
    double delaySec = 0;
    fs::path dir;
    engine::FrameRunner runner;

    void SetUp() override {
        engine::MainThread::markCurrent();
        engine::Time::resetAll();
        engine::Application::resetQuit();
        dir = fs::temp_directory_path() /
              ("kelime-menu-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        ASSERT_TRUE(engine::AppPaths::setDataDir(dir.string()));
        engine::Settings::instance().clear();
        game::DBMenager::reset();
        game::csmsLastUpdateController::update = {};
        server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            double d;
            {
                std::lock_guard lock(mutex);
                requests.push_back(req.path);
                d = delaySec;
            }
            if (d > 0) std::this_thread::sleep_for(std::chrono::duration<double>(d));
            std::lock_guard lock(mutex);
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
            res.set_content(it->second, "application/octet-stream");
        });
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        serverThread = std::thread([this] { server.listen_after_bind(); });
        // A stop() before the loop runs would be lost and the join would wait for ever.
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void TearDown() override {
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
        runner.run(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    /// Runs frames until `done` or 5 s of wall time.
    template <class Pred>
    bool runUntil(Pred done, double wallSec = 5) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSec);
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
