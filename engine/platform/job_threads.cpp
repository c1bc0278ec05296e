/*
 * Runs queued jobs on worker threads that sleep until a job arrives or the destructor begins. The
 * mutex guards the queue and the stop flag.
 */
#include "engine/platform/job_threads.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

JobThreads::JobThreads(int count) {
    for (int i = 0; i < std::max(1, count); ++i) threads_.emplace_back([this] { loop(); });
}

JobThreads::~JobThreads() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void JobThreads::run(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void JobThreads::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            // Tested before the queue is touched, so jobs still waiting at shutdown are discarded.
            if (stopping_) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs with the mutex released, so other workers can take jobs and a job may itself call
        // run().
        job();
    }
    // SDL keeps a per-thread error buffer; threads it did not start must free their own.
    SDL_TLSCleanup();
}

}  // namespace engine
