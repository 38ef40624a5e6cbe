/*
 * Gives shared objects their lifetime: SkRefCnt holds the count and deletes itself, and sk_sp
 * pairs each reference it owns with one unref(). An object is born with one reference, which
 * sk_make_sp hands to its sk_sp; sk_ref_sp adds one first for a raw pointer that someone else
 * still owns.
 */
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

// Intrusive reference count shared by the stand-in's immutable objects (shaders, effects, surfaces).
// The count is atomic, so the last reference may be dropped on any thread.
class SkRefCnt
{
public:
    SkRefCnt() = default;
    SkRefCnt(const SkRefCnt&) = delete;
    SkRefCnt& operator=(const SkRefCnt&) = delete;
    virtual ~SkRefCnt() = default;

    // Relaxed order is enough, because the caller already holds a reference that keeps the object
    // alive.
    void ref() const noexcept { count.fetch_add(1, std::memory_order_relaxed); }

    void unref() const noexcept
    {
        // fetch_sub returns the old value, so 1 means this was the last reference. Acquire-release
        // order makes other threads' earlier writes visible before the delete.
        if (count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    bool unique() const noexcept { return count.load(std::memory_order_acquire) == 1; }

private:
    mutable std::atomic<int32_t> count { 1 };
};

// Shared pointer over SkRefCnt: adopts the reference it is constructed with.
template <typename T>
class sk_sp
{
public:
    sk_sp() noexcept = default;
    sk_sp(std::nullptr_t) noexcept {}
    explicit sk_sp(T* adopted) noexcept : ptr(adopted) {}
    sk_sp(const sk_sp& other) noexcept : ptr(other.ptr)
    {
        if (ptr)
            ptr->ref();
    }
    sk_sp(sk_sp&& other) noexcept : ptr(std::exchange(other.ptr, nullptr)) {}
    template <typename U>
    sk_sp(const sk_sp<U>& other) noexcept : ptr(other.get())
    {
        if (ptr)
            ptr->ref();
    }
    template <typename U>
    sk_sp(sk_sp<U>&& other) noexcept : ptr(other.release())
    {
    }
    ~sk_sp()
    {
        if (ptr)
            ptr->unref();
    }

    // Taking other by value covers copy, move and self-assignment: after the swap, its destructor
    // drops the old reference.
    sk_sp& operator=(sk_sp other) noexcept
    {
        std::swap(ptr, other.ptr);
        return *this;
    }
    sk_sp& operator=(std::nullptr_t) noexcept
    {
        reset();
        return *this;
    }

    T* get() const noexcept { return ptr; }
    T* operator->() const noexcept { return ptr; }
    T& operator*() const noexcept { return *ptr; }
    explicit operator bool() const noexcept { return ptr != nullptr; }

    void reset(T* adopted = nullptr) noexcept
    {
        // The new pointer is in place before the old object may be destroyed.
        T* old = std::exchange(ptr, adopted);
        if (old)
            old->unref();
    }
    // Hands the reference to the caller without lowering the count.
    T* release() noexcept { return std::exchange(ptr, nullptr); }

    friend bool operator==(const sk_sp& a, std::nullptr_t) noexcept { return a.ptr == nullptr; }
    friend bool operator==(const sk_sp& a, const sk_sp& b) noexcept { return a.ptr == b.ptr; }

private:
    T* ptr = nullptr;
};

template <typename T, typename... Args>
sk_sp<T> sk_make_sp(Args&&... args)
{
    return sk_sp<T>(new T(std::forward<Args>(args)...));
}

// A new reference to an object already held elsewhere.
template <typename T>
sk_sp<T> sk_ref_sp(T* obj) noexcept
{
    if (obj)
        obj->ref();
    return sk_sp<T>(obj);
}
