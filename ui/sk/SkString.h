/*
 * Wraps std::string for text that may arrive as a null pointer.
 */
#pragma once

#include <cstddef>
#include <string>

// An owned UTF-8 string.
class SkString
{
public:
    SkString() = default;
    // Null becomes the empty string, since building a std::string from null is undefined.
    explicit SkString(const char* text) : value(text ? text : "") {}
    explicit SkString(std::string text) : value(std::move(text)) {}

    const char* c_str() const { return value.c_str(); }
    size_t size() const { return value.size(); }
    bool isEmpty() const { return value.empty(); }
    bool equals(const SkString& other) const { return value == other.value; }
    // A null text equals nothing, so SkString(nullptr).equals(nullptr) is false.
    bool equals(const char* text) const { return text && value == text; }
    const std::string& str() const { return value; }

    friend bool operator==(const SkString& a, const SkString& b) { return a.value == b.value; }
    friend bool operator<(const SkString& a, const SkString& b) { return a.value < b.value; }

private:
    std::string value;
};
