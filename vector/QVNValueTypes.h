#pragma once

// Plain value types that cross the vector interface. No invariants: copied freely.

template <typename T>
struct QVNRange
{
    T start;
    T end; // may lie below start: the range then runs backwards
};

template <typename T>
struct QVNComplex
{
    T re;
    T im;
};

// A complex vector kept as two arrays of equal length; it does not own them.
template <typename T>
struct QVNSplitComplex
{
    T* realp;
    T* imagp;
};
