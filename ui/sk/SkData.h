/*
 * Holds a private copy of a byte range behind a reference count; with no mutating method, holders
 * can share one object.
 */
#pragma once

#include "ui/sk/SkRefCnt.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Immutable bytes, shared by reference.
class SkData : public SkRefCnt
{
public:
    static sk_sp<SkData> MakeWithCopy(const void* bytes, size_t size)
    {
        const auto* first = static_cast<const uint8_t*>(bytes);
        // A null pointer gives an empty object whatever size says; otherwise size bytes must be
        // readable at it.
        return sk_sp<SkData>(new SkData(first == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(first, first + size)));
    }

    const void* data() const { return bytes.data(); }
    size_t size() const { return bytes.size(); }
    bool isEmpty() const { return bytes.empty(); }

private:
    explicit SkData(std::vector<uint8_t> b) : bytes(std::move(b)) {}
    std::vector<uint8_t> bytes;
};
