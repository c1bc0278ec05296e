#pragma once
// A list of callbacks that can change while it is being called.
#include <functional>
#include <memory>
#include <vector>

namespace engine {

/// Callbacks added and removed at run time (a button's taps, a slider's value changes).
/// invoke() calls the listeners present when it starts, in the order they were added; one
/// removed during the call (even by itself) is not called afterwards, one added is called from
/// the next invoke(). Game thread only.
template <class... Args>
class Listeners {
  public:
    using Id = int;

    /// Adds `fn` and returns its id (ids are never reused by this list).
    Id add(std::function<void(Args...)> fn) {
        auto e = std::make_shared<Entry>();
        e->id = nextId_++;
        e->fn = std::move(fn);
        entries_.push_back(std::move(e));
        return entries_.back()->id;
    }
    /// Removes the listener `id`; false if it is not (or no longer) here.
    bool remove(Id id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if ((*it)->id == id) {
                (*it)->removed = true;
                entries_.erase(it);
                return true;
            }
        return false;
    }
    void removeAll() {
        for (auto& e : entries_) e->removed = true;
        entries_.clear();
    }
    size_t count() const { return entries_.size(); }

    void invoke(Args... args) {
        if (entries_.empty()) return;
        auto snapshot = entries_;  // shared entries: removal during the call is seen below
        for (auto& e : snapshot)
            if (!e->removed && e->fn) e->fn(args...);
    }

  private:
    struct Entry {
        Id id = 0;
        std::function<void(Args...)> fn;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    Id nextId_ = 1;
};

}  // namespace engine
