#pragma once
// Base of everything that lives in a scene (game objects and their components): an id, the
// pending-destroy flag, and the token that WeakRef uses to see that an object was freed.
#include <cstdint>
#include <memory>

namespace pellix::engine {

namespace detail {
class World;
}

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Unique for the life of the process, never reused.
    uint64_t instanceId() const { return id_; }
    // Destroy() was called; the object is freed at the end of the frame and until then it still
    // exists but no longer receives frame callbacks.
    bool isDestroyed() const { return destroyPending_; }

protected:
    Object();

private:
    friend class detail::World;
    template <class T>
    friend class WeakRef;

    const std::shared_ptr<bool>& AliveToken() const;

    uint64_t id_;
    bool destroyPending_ = false;
    bool queued_ = false;  // in the end-of-frame destroy queue
    // Created the first time a WeakRef points here; set to false when the object is freed.
    mutable std::shared_ptr<bool> alive_;
};

// A pointer that reads as nullptr once its object has been freed (the end of the frame in which
// it was destroyed, or a scene unload). For holding objects owned by someone else across frames.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* object) : ptr_(object) {  // NOLINT: implicit by design, like a pointer
        if (object) alive_ = static_cast<const Object*>(object)->AliveToken();
    }
    T* get() const { return alive_ && *alive_ ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { *this = WeakRef(); }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<bool> alive_;
};

}  // namespace pellix::engine
