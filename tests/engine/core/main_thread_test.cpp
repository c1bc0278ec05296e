// The hand-over queue: a game thread waiting for work sleeps until a worker posts, not until its
// time-out, and never misses a post made just before it starts waiting.
#include "engine/core/main_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace engine;
using Clock = std::chrono::steady_clock;

TEST(MainThread, WaitingWakesOnAPostAndRunsIt) {
    MainThread::drain();
    int ran = 0;
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        MainThread::post([&] { ++ran; });
    });
    const auto start = Clock::now();
    const int n = MainThread::waitAndDrain(10.0);
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    worker.join();
    EXPECT_EQ(n, 1);
    EXPECT_EQ(ran, 1);
    EXPECT_LT(waited, 5.0) << "woken by the post, not by the time-out";

    // Already queued: no wait at all.
    MainThread::post([&] { ++ran; });
    const auto again = Clock::now();
    EXPECT_EQ(MainThread::waitAndDrain(10.0), 1);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - again).count(), 1.0);
    EXPECT_EQ(ran, 2);

    // Nothing comes: back after the time-out with nothing run.
    EXPECT_EQ(MainThread::waitAndDrain(0.02), 0);
}
