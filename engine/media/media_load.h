#pragma once
// The handle of one picture or sound load. Coroutines await it (`co_await load;` polls isDone()
// once per frame); the result, ok() and error() are set together on the game thread, so
// everything here is read on the game thread only.
#include <functional>
#include <memory>
#include <string>

namespace engine {

template <class T>
class MediaLoad {
  public:
    explicit MediaLoad(std::string url) : url_(std::move(url)) {}
    MediaLoad(const MediaLoad&) = delete;
    MediaLoad& operator=(const MediaLoad&) = delete;

    /// True once the load has finished, with success or an error.
    bool isDone() const { return done_; }
    /// True if it finished and the result is usable.
    bool ok() const { return done_ && error_.empty(); }
    /// Why it failed (names the file and what was found); empty on success or while running.
    const std::string& error() const { return error_; }
    /// The decoded result; empty (null) until done, and after a failure.
    const T& result() const { return result_; }
    /// The URL or path as requested.
    const std::string& url() const { return url_; }

    /// Loader-facing, game thread: stores the outcome and marks the load done.
    void finish(T result, std::string error) {
        result_ = std::move(result);
        error_ = std::move(error);
        done_ = true;
    }

  private:
    std::string url_;
    T result_{};
    std::string error_;
    bool done_ = false;
};

}  // namespace engine
