#pragma once

#include <stdexcept>
#include <type_traits>

// A value with a validity flag: the result of a lookup that can fail. Reading the value of
// an invalid one throws std::runtime_error "QVNChecked: value not valid".
template <typename T>
class QVNChecked
{
public:
    QVNChecked() = default;
    QVNChecked(const T& v) : held(v), valid(true) {}

    using ValueResult = std::conditional_t<std::is_class_v<T>, const T&, T>;

    ValueResult value() const
    {
        if (!valid)
            throw std::runtime_error("QVNChecked: value not valid");
        return held;
    }

    bool isValid() const { return valid; }

private:
    T held {};
    bool valid = false;
};
