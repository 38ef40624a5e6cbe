#pragma once

#include "vector/QVNVector.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

// Fixed-size heap array whose storage is aligned for the vector implementation in use, so
// the vector operations on it take their aligned path. Built and resized where allocation
// is allowed (preparation); on the audio thread only element access, fill, clear and the
// vector operations are used, none of which allocates. Copies are deep; moving copies.
// Element types: float, double, unsigned int, int, char, short.
template <typename T>
class QVNArray
{
public:
    QVNArray() = default;

    explicit QVNArray(unsigned int n, bool zeroFill = true)
    {
        if (n == 0)
            return;
        allocate(n);
        if (zeroFill)
            clear();
    }

    QVNArray(unsigned int n, const T& value)
    {
        if (n == 0)
            return;
        allocate(n);
        fill(value);
    }

    QVNArray(const QVNArray& other)
    {
        if (other.count == 0)
            return;
        allocate(other.count);
        std::memcpy(storage, other.storage, bytes());
    }

    QVNArray& operator=(const QVNArray& other)
    {
        if (this == &other)
            return *this;
        if (count == other.count)
        {
            if (count != 0)
                std::memcpy(storage, other.storage, bytes());
            return *this;
        }
        freeArray();
        if (other.count != 0)
        {
            allocate(other.count);
            std::memcpy(storage, other.storage, bytes());
        }
        return *this;
    }

    ~QVNArray() { std::free(storage); }

    // Replaces the storage by n uninitialised elements; true when the array is now empty.
    bool allocateArray(unsigned int n)
    {
        freeArray();
        if (n == 0)
            return true;
        allocate(n);
        return false;
    }

    void freeArray()
    {
        std::free(storage);
        storage = nullptr;
        count = 0;
    }

    // Zero bytes in every element; the count and the storage stay.
    void clear()
    {
        if (count != 0)
            std::memset(storage, 0, bytes());
    }

    void fill(T value)
    {
        if (count != 0)
            vQVN_vFill(storage, value, count);
    }

    T& operator[](size_t i) { return storage[i]; }
    const T& operator[](size_t i) const { return storage[i]; }

    T& at(size_t i)
    {
        checkIndex(i);
        return storage[i];
    }
    const T& at(size_t i) const
    {
        checkIndex(i);
        return storage[i];
    }

    // Only an lvalue array converts to a pointer: no pointer into a dying temporary.
    operator T*() & { return storage; }
    operator const T*() const& { return storage; }
    operator const T*() const&& = delete;

    T* data() { return storage; }
    const T* data() const { return storage; }
    std::uint32_t size() const { return count; }
    bool empty() const { return count == 0; }

    T* begin() { return storage; }
    T* end() { return storage + count; }
    const T* begin() const { return storage; }
    const T* end() const { return storage + count; }

    // Both require a non-empty array.
    T front() const { return storage[0]; }
    T back() const { return storage[count - 1]; }

private:
    void allocate(unsigned int n)
    {
        void* p = nullptr;
        if (posix_memalign(&p, vQVN_alignment(), size_t(n) * sizeof(T)) != 0)
            throw std::bad_alloc();
        storage = static_cast<T*>(p);
        count = n;
    }

    size_t bytes() const { return size_t(count) * sizeof(T); }

    void checkIndex(size_t i) const
    {
        if (i >= count)
            throw std::out_of_range("QVNArray::at() : index is out of range");
    }

    std::uint32_t count = 0;
    T* storage = nullptr;
};
