#pragma once
// Objects that can be destroyed (game objects, components) are reached across frames and
// callbacks through a Handle, which turns null once the object is gone.
#include <memory>

namespace engine {

/// Base of everything a Handle can point at. The life token dies with the object.
class Object {
  public:
    Object() : life_(std::make_shared<char>(0)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;
    /// True once destroy() was called on it (it may still be in memory until the frame ends).
    bool isDestroyed() const { return destroyed_; }
    std::weak_ptr<char> lifeToken() const { return life_; }

  protected:
    void markDestroyed() { destroyed_ = true; }

  private:
    std::shared_ptr<char> life_;
    bool destroyed_ = false;
    friend class Scene;
};

/// A non-owning reference that knows when its object is gone. get() is null after the object
/// was destroyed (from the moment destroy() is called, not only when the memory is freed).
template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(T* p) : ptr_(p) {  // NOLINT: implicit on purpose, handles are made from pointers
        if (p) life_ = p->lifeToken();
    }
    Handle(T& p) : Handle(&p) {}
    T* get() const {
        if (!ptr_ || life_.expired() || ptr_->isDestroyed()) return nullptr;
        return ptr_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace engine
