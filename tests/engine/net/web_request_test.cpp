/*
 * Runs WebRequest against an httplib server on the loopback interface of the same process,
 * covering sent and blocking requests, streaming, cancelling, timeouts and size limits. Each test
 * gets its own server, whose handlers run on pool threads and shape the replies by delaying,
 * chunking or stalling them. Sent requests are completed by draining the main-thread queue, which
 * waitDone does; perform blocks its caller and needs no draining. The handlers and the tests share
 * only the atomic counters and the stop flag.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/net/web_request.h"
#include "tests/engine/net/listen_backlog.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

// A loopback server on a free port with a thread per connection, so delayed replies overlap.
class LoopbackServer : public ::testing::Test {
  protected:
    // The order matters: the routes are registered and the port is bound and widened before the
    // accept thread starts, and no test runs until the server says it is running.
    void SetUp() override {
        // A sleeping handler holds its thread, so the pool must exceed the 30 parallel requests of
        // the group test.
        server_.new_task_queue = [] { return new httplib::ThreadPool(64); };
        // One request per connection, so stopping the server never waits for idle keep-alives.
        server_.set_keep_alive_max_count(1);
        server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
            res.set_header("X-Kind", "greeting");
        });
        server_.Get("/status/404", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("missing", "text/plain");
        });
        // httplib answers 302 by default, the status expected when the redirect is not followed.
        server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/text");
        });
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // Longer than the limits in the timeout and cancel tests (1200 and 1000 ms), so a
            // request that ends within them did not wait for this reply.
            std::this_thread::sleep_for(1500ms);
            res.set_content("late", "text/plain");
        });
        server_.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 // The offset counts the bytes sent so far: 0, 1000
                                                 // and 2000 give pieces of a, b and c, and 3000 ends
                                                 // the body. No length is announced.
                                                 if (offset >= 3000) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 std::string piece(1000, char('a' + offset / 1000));
                                                 sink.write(piece.data(), piece.size());
                                                 return true;
                                             });
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            std::string body(1 << 20, '\0');
            // The pattern repeats only after 251 bytes, so lost or shifted data shows up. The
            // streaming test computes the same formula.
            for (size_t i = 0; i < body.size(); ++i) body[i] = char(i * 7 % 251);
            res.set_content(body, "application/octet-stream");
        });
        server_.Get("/query", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("date"), "text/plain");
        });
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // An absent header gives an empty field between the bars.
            res.set_content(req.get_header_value("Content-Type") + "|" +
                                req.get_header_value("X-Test") + "|" +
                                req.get_header_value("Content-Length") + "|" + req.body,
                            "text/plain");
        });
        server_.Get("/delay", [this](const httplib::Request&, httplib::Response& res) {
            int now = ++inFlight_;
            int seen = maxInFlight_.load();
            // Raises the maximum without a lock. A failed exchange reloads seen: with now = 3, if
            // another thread has just stored 4, the loop ends and the 4 stays.
            while (now > seen && !maxInFlight_.compare_exchange_weak(seen, now)) {
            }
            // Holds the request open long enough for others to overlap with it.
            std::this_thread::sleep_for(50ms);
            --inFlight_;
            res.set_content(std::string(1000, 'x'), "text/plain");
        });
        // Ten bytes of a 100000-byte body, then nothing until the client gives up.
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(100000, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0) return sink.write("0123456789", 10);
                                         // Waits up to 3 seconds in short steps, so that stopping_
                                         // can end it soon at teardown. That is longer than the
                                         // stall test allows.
                                         for (int i = 0; i < 300 && !stopping_; ++i)
                                             std::this_thread::sleep_for(10ms);
                                         return false;
                                     });
        });
        // 2400 bytes at about 2000 bytes per second: slow, but always moving.
        server_.Get("/drip", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "text/plain", [](size_t offset, httplib::DataSink& sink) {
                    // Twelve pieces of 200 bytes, 100 ms apart, take about 1.2 seconds, which
                    // outlasts the one-second window of the low-speed limit.
                    if (offset >= 2400) {
                        sink.done();
                        return true;
                    }
                    std::this_thread::sleep_for(100ms);
                    return sink.write(std::string(200, 'd').data(), 200);
                });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        // The socket already listens after the bind, so its backlog can be raised before the first
        // connection is accepted.
        ASSERT_TRUE(kelime_test::widenListenBacklog(port_));
        // listen_after_bind blocks until the server is stopped, so it needs a thread of its own.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    void TearDown() override {
        // Set first, so that a handler still stalling gives up and the join does not wait out its
        // 3 seconds.
        stopping_ = true;
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Drives completions the way the game loop does, until the request is done.
    static void waitDone(const WebRequest& req, std::chrono::milliseconds limit = 10s) {
        // Returns silently when the limit passes, so callers check isDone or the result
        // afterwards.
        auto end = std::chrono::steady_clock::now() + limit;
        while (!req.isDone() && std::chrono::steady_clock::now() < end) {
            MainThread::drain();
            std::this_thread::sleep_for(1ms);
        }
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> inFlight_{0};
    std::atomic<int> maxInFlight_{0};
};

}  // namespace

TEST_F(LoopbackServer, StatusBodyLengthAndHeaders) {
    struct Case {
        const char* path;
        long status;
        bool ok;
        // Null skips the comparison; the chunked body is checked after the loop.
        const char* body;
        // -1 when the server announces no length.
        std::int64_t length;
    } cases[] = {
        {"/text", 200, true, "hello", 5},
        {"/status/404", 404, false, "missing", 7},
        {"/redirect", 200, true, "hello", 5},
        {"/chunked", 200, true, nullptr, -1},
    };
    for (const auto& c : cases) {
        auto req = WebRequest::get(url(c.path));
        req->send();
        // Nothing has been drained yet, so the request must not be done, however fast the reply
        // came.
        EXPECT_FALSE(req->isDone());
        waitDone(*req);
        ASSERT_TRUE(req->isDone()) << c.path;
        // A 404 is still a complete transfer: transportOk holds while ok is false and error has a
        // text.
        EXPECT_TRUE(req->transportOk()) << c.path;
        EXPECT_EQ(req->status(), c.status) << c.path;
        EXPECT_EQ(req->ok(), c.ok) << c.path;
        EXPECT_EQ(req->contentLength(), c.length) << c.path;
        if (c.body) {
            EXPECT_EQ(req->body(), c.body) << c.path;
        }
        EXPECT_EQ(req->bytesReceived(), std::int64_t(req->body().size())) << c.path;
        EXPECT_EQ(req->error().empty(), c.ok) << req->error();
    }
    auto chunked = WebRequest::get(url("/chunked"));
    chunked->send();
    waitDone(*chunked);
    EXPECT_EQ(chunked->body(),
              std::string(1000, 'a') + std::string(1000, 'b') + std::string(1000, 'c'));

    auto plain = WebRequest::get(url("/text"));
    plain->send();
    waitDone(*plain);
    // The server sends X-Kind, so the lookup must ignore case.
    EXPECT_EQ(plain->responseHeader("x-kind"), "greeting");
    EXPECT_EQ(plain->responseHeader("X-Missing"), std::nullopt);

    auto notFollowed = WebRequest::get(url("/redirect"));
    notFollowed->setFollowRedirects(false);
    // Left unfollowed, a redirect counts as not ok, but its status and headers can still be read.
    EXPECT_FALSE(notFollowed->perform());
    EXPECT_EQ(notFollowed->status(), 302);
    EXPECT_TRUE(notFollowed->responseHeader("Location").has_value());
}

TEST_F(LoopbackServer, TransportErrorsRedactTheKeyAndTimeOut) {
    // A port that was just free and is closed now.
    int closed = 0;
    {
        // Port 0 lets the kernel choose and getsockname tells which. The socket never listens, so
        // connecting to that port is refused.
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        closed = ntohs(addr.sin_port);
        close(fd);
    }
    // A second parameter follows the key, to check that only the key's value is masked in the
    // error.
    auto refused = WebRequest::get("http://127.0.0.1:" + std::to_string(closed) +
                                   "/v1/speech:recognize?key=SECRET123&x=1");
    log::startCapture();
    refused->send();
    waitDone(*refused);
    ASSERT_TRUE(refused->isDone());
    EXPECT_FALSE(refused->transportOk());
    EXPECT_FALSE(refused->ok());
    // No response arrived, so there is no status to report.
    EXPECT_EQ(refused->status(), 0);
    EXPECT_NE(refused->error().find("key=***&x=1"), std::string::npos) << refused->error();
    EXPECT_EQ(refused->error().find("SECRET123"), std::string::npos) << refused->error();
    EXPECT_EQ(refused->redactedUrl().find("SECRET123"), std::string::npos);
    log::stopCapture();

    auto slow = WebRequest::get(url("/slow"));
    slow->setTimeout(0.2);
    auto start = std::chrono::steady_clock::now();
    slow->send();
    waitDone(*slow);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1200ms);
    EXPECT_FALSE(slow->transportOk());
    // Matches the word with a capital or a small t.
    EXPECT_NE(slow->error().find("imeout"), std::string::npos) << slow->error();
}

TEST_F(LoopbackServer, StreamsChunksOnTheWorkerThread) {
    std::string collected;
    std::atomic<int> chunks{0};
    std::thread::id caller = std::this_thread::get_id();
    // Starts true and is cleared by a chunk on the calling thread, so a single wrong call is
    // enough to fail.
    std::atomic<bool> onOtherThread{true};
    auto req = WebRequest::get(url("/big"));
    req->onChunk([&](std::string_view piece) {
        if (std::this_thread::get_id() == caller) onOtherThread = false;
        // A plain string filled on the worker thread; the test reads it only once the request is
        // done.
        collected.append(piece);
        ++chunks;
        return true;
    });
    req->send();
    waitDone(*req);
    ASSERT_TRUE(req->ok()) << req->error();
    EXPECT_TRUE(onOtherThread);
    EXPECT_GT(chunks.load(), 1);
    // Data given to a chunk handler is not kept in the body as well.
    EXPECT_TRUE(req->body().empty());
    ASSERT_EQ(collected.size(), size_t(1 << 20));
    // Samples the megabyte at about 256 places. Each step moves 83 places within the 251-byte
    // pattern, so different values are compared.
    for (size_t i = 0; i < collected.size(); i += 4099) ASSERT_EQ(collected[i], char(i * 7 % 251));
    EXPECT_EQ(req->contentLength(), 1 << 20);
    EXPECT_EQ(req->bytesReceived(), 1 << 20);

    auto refused = WebRequest::get(url("/big"));
    // Returning false stops the transfer, and that counts as a transport failure.
    refused->onChunk([](std::string_view) { return false; });
    EXPECT_FALSE(refused->perform());
    EXPECT_FALSE(refused->transportOk());
}

TEST_F(LoopbackServer, PostSendsBodyHeadersAndEmptyBody) {
    auto req = WebRequest::post(url("/echo"), R"({"a":1})", "application/json; charset=utf-8");
    req->setHeader("X-Test", "yes");
    req->send();
    waitDone(*req);
    ASSERT_TRUE(req->ok()) << req->error();
    // The 7 is the length of the JSON body.
    EXPECT_EQ(req->body(), R"(application/json; charset=utf-8|yes|7|{"a":1})");

    auto empty = WebRequest::post(url("/echo"), "");
    empty->send();
    waitDone(*empty);
    ASSERT_TRUE(empty->ok()) << empty->error();
    // Without a third argument the type is application/json, and an empty body still announces
    // length 0.
    EXPECT_EQ(empty->body(), "application/json||0|");
}

TEST_F(LoopbackServer, BlanksInTheQueryAreEncoded) {
    auto req = WebRequest::get(url("/query?date=05.03.2024 13:20:30&x=1"));
    req->send();
    waitDone(*req);
    ASSERT_TRUE(req->ok()) << req->error();
    // The server sees the decoded value, so the blank survived the trip and the value ended at the
    // ampersand.
    EXPECT_EQ(req->body(), "05.03.2024 13:20:30");
}

TEST_F(LoopbackServer, GroupRunsInParallelAndCountsPendingWork) {
    // The counter is shared by the whole process, so the checks compare with its value here.
    int before = PendingWork::count();
    std::vector<std::shared_ptr<WebRequest>> group;
    int doneCalls = 0;
    for (int i = 0; i < 30; ++i) {
        auto req = WebRequest::get(url("/delay"));
        // The callback changes a plain int, which is fine because it runs on this thread during
        // draining.
        req->onDone([&](WebRequest& r) {
            EXPECT_TRUE(MainThread::isCurrent());
            EXPECT_TRUE(r.isDone());
            ++doneCalls;
        });
        req->send();
        group.push_back(req);
    }
    // No draining has happened since the first send, so all 30 still count, even those already
    // answered.
    EXPECT_EQ(PendingWork::count(), before + 30);
    // Draining for one request also completes others, so later waits may return at once.
    for (auto& r : group) waitDone(*r);
    for (auto& r : group) EXPECT_TRUE(r->ok()) << r->error();
    EXPECT_EQ(doneCalls, 30);
    EXPECT_EQ(PendingWork::count(), before);
    // Only some overlap is required, as the peak depends on scheduling.
    EXPECT_GT(maxInFlight_.load(), 1);
}

TEST_F(LoopbackServer, DroppedAndCancelledRequestsFinishSafely) {
    bool finished = false;
    {
        // The handle goes out of scope before the reply, so the request must stay alive by itself
        // until its callback has run.
        auto dropped = WebRequest::get(url("/text"));
        dropped->onDone([&finished](WebRequest& r) { finished = r.ok() && r.body() == "hello"; });
        dropped->send();
    }
    auto end = std::chrono::steady_clock::now() + 10s;
    // There is no handle left for waitDone, so the loop watches the flag that the callback sets.
    while (!finished && std::chrono::steady_clock::now() < end) {
        MainThread::drain();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(finished);

    int before = PendingWork::count();
    bool called = false;
    auto slow = WebRequest::get(url("/slow"));
    slow->onDone([&called](WebRequest&) { called = true; });
    slow->send();
    // Gives the request time to reach the server, so that cancel meets a running transfer.
    std::this_thread::sleep_for(50ms);
    auto start = std::chrono::steady_clock::now();
    slow->cancel();
    waitDone(*slow);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
    ASSERT_TRUE(slow->isDone());
    EXPECT_FALSE(slow->ok());
    EXPECT_NE(slow->error().find("cancelled"), std::string::npos) << slow->error();
    // A cancelled request becomes done without calling its onDone handler.
    EXPECT_FALSE(called);
    EXPECT_EQ(PendingWork::count(), before);

    auto unsent = WebRequest::get(url("/text"));
    unsent->cancel();
    // Cancelling before send finishes the request at once, with no draining, and the later send
    // must not add pending work.
    EXPECT_TRUE(unsent->isDone());
    EXPECT_FALSE(unsent->ok());
    unsent->send();
    EXPECT_EQ(PendingWork::count(), before);
}

TEST_F(LoopbackServer, BlockingFormWorksOnAWorkerThread) {
    std::string body;
    bool ok = false;
    // The test thread only joins and drains nothing, so perform must finish without the main
    // thread. The join also makes the plain variables ready to read.
    std::thread worker([&] {
        auto req = WebRequest::get(url("/redirect"));
        ok = req->perform();
        body = req->body();
        EXPECT_TRUE(req->isDone());
    });
    worker.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(body, "hello");
}

TEST_F(LoopbackServer, BodiesOverTheLimitFailAndKeepNothing) {
    struct Case {
        const char* path;
        std::int64_t limit;
        // With streamed set, a chunk handler takes the data; with blocking set, perform runs on
        // the test thread instead of send.
        bool streamed, blocking, ok;
    } cases[] = {
        {"/big", 1000, false, false, false},     // refused by its announced length
        {"/big", 1000, true, true, false},       // also when streamed, on a worker
        {"/chunked", 2000, false, true, false},  // no length: refused as it grows
        {"/chunked", 2000, true, false, false},
        {"/big", 1 << 20, false, false, true},  // exactly the limit is fine
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " limit " + std::to_string(c.limit));
        auto req = WebRequest::get(url(c.path));
        req->setMaxBodyBytes(c.limit);
        // Counts what the handler received, which may be part of the body but never more than the
        // limit. For the chunked case that is at most 2000 of the 3000 bytes.
        std::int64_t handedOver = 0;
        if (c.streamed)
            req->onChunk([&](std::string_view piece) {
                handedOver += std::int64_t(piece.size());
                return true;
            });
        if (c.blocking) {
            req->perform();
        } else {
            req->send();
            waitDone(*req);
        }
        ASSERT_TRUE(req->isDone());
        EXPECT_EQ(req->ok(), c.ok) << req->error();
        // Tells this failure apart from other transport errors.
        EXPECT_EQ(req->tooLarge(), !c.ok);
        if (c.ok) continue;
        EXPECT_NE(req->error().find("limit"), std::string::npos) << req->error();
        EXPECT_TRUE(req->body().empty());
        EXPECT_LE(handedOver, c.limit);
    }
}

TEST_F(LoopbackServer, LowSpeedLimitEndsAStallButNotASlowTransfer) {
    auto stalled = WebRequest::get(url("/stall"));
    // With the overall timeout off, only the speed rule can end this: under 100 bytes per second
    // for one second. The server sends 10 bytes and stops.
    stalled->setTimeout(0).setLowSpeedLimit(100, 1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(stalled->perform());
    // Less than the 3 seconds after which the server itself would give up.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms);
    EXPECT_FALSE(stalled->transportOk());
    EXPECT_TRUE(stalled->timedOut());
    EXPECT_NE(stalled->error().find("stalled"), std::string::npos) << stalled->error();

    auto moving = WebRequest::get(url("/drip"));
    // About 2000 bytes per second is well above the 500 required, though the whole transfer takes
    // longer than the one-second window.
    moving->setTimeout(0).setLowSpeedLimit(500, 1);
    moving->send();
    waitDone(*moving);
    EXPECT_TRUE(moving->ok()) << moving->error();
    EXPECT_EQ(moving->body().size(), 2400u);
}

TEST_F(LoopbackServer, BlockingTransferStopsSoonWhenAskedWhileNothingArrives) {
    std::atomic<bool> stop{false};
    auto req = WebRequest::get(url("/stall"));
    // The condition must be polled even while no data arrives, since after the first ten bytes
    // nothing else wakes the transfer.
    req->setTimeout(0).abortWhen([&] { return stop.load(); });
    std::chrono::steady_clock::time_point asked;
    std::thread asker([&] {
        std::this_thread::sleep_for(200ms);
        // Noted before the flag is raised, so the time is in place when perform returns because of
        // the flag.
        asked = std::chrono::steady_clock::now();
        stop = true;
    });
    EXPECT_FALSE(req->perform());
    auto took = std::chrono::steady_clock::now() - asked;
    asker.join();
    // Far below the 3-second stall, so the abort and not the server ended the transfer.
    EXPECT_LT(took, 500ms);
    EXPECT_NE(req->error().find("cancelled"), std::string::npos) << req->error();
}
