#pragma once
// A fixed set of worker threads taking jobs from one queue, in the order given.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class JobThreads {
  public:
    /// Starts `count` threads (at least one) at once.
    explicit JobThreads(int count);
    /// Lets running jobs finish, drops the queued ones and joins every thread.
    ~JobThreads();
    JobThreads(const JobThreads&) = delete;
    JobThreads& operator=(const JobThreads&) = delete;

    /// Queues `job` for the next free thread. Any thread may call it.
    void run(std::function<void()> job);
    int count() const { return int(threads_.size()); }

  private:
    void loop();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

}  // namespace engine
