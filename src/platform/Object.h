#pragma once
// Liveness for everything in a scene: objects are reached through Ref handles that read as null once
// the object is destroyed (the engine's null test), so no raw pointer outlives its object.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>

namespace engine {

namespace detail {
// Life tokens come from blocks of one size kept by the engine (Object.cpp), not from the heap one by one.
void* TakeLifeBlock(std::size_t bytes);
void GiveLifeBlock(void* p, std::size_t bytes);

template <typename T>
struct LifeAllocator {
    using value_type = T;
    LifeAllocator() = default;
    template <typename U>
    LifeAllocator(const LifeAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(TakeLifeBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { GiveLifeBlock(p, n * sizeof(T)); }
    friend bool operator==(const LifeAllocator&, const LifeAllocator&) { return true; }
};
// How many objects have been freed so far: a list of handles that saw none freed since it last
// looked has no handle gone null.
inline std::uint64_t freedObjects = 0;
}  // namespace detail

class Object {
  public:
    Object() : life_(std::allocate_shared<char>(detail::LifeAllocator<char>{}, 0)) {}
    virtual ~Object() { ++detail::freedObjects; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // True between Destroy() and the end of the frame, when the object really goes.
    bool IsPendingDestroy() const { return pendingDestroy_; }

  protected:
    template <typename T>
    friend class Ref;
    friend class Engine;
    friend class GameObject;
    std::shared_ptr<char> life_;
    bool pendingDestroy_ = false;
};

template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) life_ = static_cast<const Object*>(p)->life_;
    }
    Ref(T& p) : Ref(&p) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.get()) {
        if (ptr_) life_ = static_cast<const Object*>(ptr_)->life_;
    }

    T* get() const { return life_.expired() ? nullptr : ptr_; }
    explicit operator bool() const { return !life_.expired() && ptr_ != nullptr; }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

  private:
    T& Checked() const {
        T* p = get();
        if (!p) {
            // Reaching through a dead handle is a bug in the caller; stop loudly rather than corrupt memory.
            std::fprintf(stderr, "engine: dereferenced a null or destroyed object\n");
            std::abort();
        }
        return *p;
    }
    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};

// The engine's null test on a plain pointer: null or already gone.
template <typename T>
bool IsAlive(const Ref<T>& r) {
    return static_cast<bool>(r);
}

}  // namespace engine
