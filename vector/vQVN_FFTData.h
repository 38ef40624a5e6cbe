#pragma once

#include "vector/QVNArray.h"
#include "vector/QVNValueTypes.h"
#include "vector/platform/PlatformFFT.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>

namespace vQVN_FFT
{

enum DataType : int
{
    Real = 0,   // real signals, packed spectra
    Complex = 1 // split complex data
};

enum Scaling : int
{
    TrueAmplitude = 0, // forward scaled by 1/n, inverse unscaled (executeTrue)
    Standard = 1       // forward unscaled, inverse scaled by 1/n (execute); any other value counts as TrueAmplitude
};

// What every transform of one length owns: its length and the work and scratch buffers,
// all allocated at construction so that transforms never allocate. Used by one thread at a time.
template <typename T>
class FFTDataBase
{
public:
    virtual ~FFTDataBase() = default;

    std::int32_t log2Length = 0;
    std::uint32_t length = 0;
    // Packed work area of the real transforms: (n with bit 0 cleared) + 2 elements per half.
    QVNSplitComplex<T> work {};
    // Scratch of the platform FFT calls: n elements per half.
    QVNSplitComplex<T> temp {};

protected:
    // Throws std::runtime_error "vQVN_FFT: FFT length is not a power of two" for a length of
    // 0, above 2^31 or not a power of two, before allocating anything; std::bad_alloc when a
    // buffer cannot be allocated.
    explicit FFTDataBase(unsigned n);

private:
    struct FreeDeleter
    {
        void operator()(T* p) const { std::free(p); }
    };
    // Holds temp and work.
    std::unique_ptr<T, FreeDeleter> buffers;
};

// Stands in for the scratch array that only real transforms keep.
struct NoScratch
{
    explicit NoScratch(unsigned) {}
};

template <DataType D, typename T>
class FFTData final : public FFTDataBase<T>
{
public:
    explicit FFTData(unsigned n);

    // Replaces the platform set-up by one for 2^log2n points; the buffers keep the constructed
    // length, and the set-up never shrinks below it, since the transforms run that length.
    void init(unsigned log2n);

    const qvnplatform::PlatformFFTSetup<T>& getSetup() const { return *setup; }

    std::unique_ptr<qvnplatform::PlatformFFTSetup<T>> setup;
    // Real transforms only: n aligned zeroed elements, kept with the data object.
    [[no_unique_address]] std::conditional_t<D == Real, QVNArray<T>, NoScratch> scratch;
};

} // namespace vQVN_FFT
