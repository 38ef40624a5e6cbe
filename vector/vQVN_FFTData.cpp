#include "vector/vQVN_FFTData.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

namespace vQVN_FFT
{

namespace
{

unsigned checkedPowerOfTwo(unsigned n)
{
    // Smallest power of two not below n, in 32-bit arithmetic: 0 for 0 and for n above 2^31.
    std::uint32_t m = n - 1;
    m |= m >> 1;
    m |= m >> 2;
    m |= m >> 4;
    m |= m >> 8;
    m |= m >> 16;
    ++m;
    if (m != n || n == 0)
        throw std::runtime_error("vQVN_FFT: FFT length is not a power of two");
    return n;
}

} // namespace

template <typename T>
FFTDataBase<T>::FFTDataBase(unsigned n)
{
    length = checkedPowerOfTwo(n);
    log2Length = static_cast<std::int32_t>(std::log2(static_cast<double>(n)));

    // Our FFT needs n scratch elements per half for a complex transform (n/2 for a real one),
    // which is all the scratch it is given. The four arrays share one allocation, each
    // starting a few cache lines further into a page than the one before: arrays a power of
    // two apart would make the FFT's parallel streams collide in the cache.
    const std::size_t tempLength = n;
    const std::size_t workLength = (n & ~1u) + 2u;
    constexpr std::size_t stagger = 192 / sizeof(T);
    T* block = static_cast<T*>(std::malloc((2 * tempLength + 2 * workLength + 3 * stagger) * sizeof(T)));
    if (block == nullptr)
        throw std::bad_alloc();
    buffers.reset(block);
    temp = { block, block + tempLength + stagger };
    work = { temp.imagp + tempLength + stagger, temp.imagp + tempLength + stagger + workLength + stagger };
}

template <DataType D, typename T>
FFTData<D, T>::FFTData(unsigned n)
    : FFTDataBase<T>(n),
      setup(std::make_unique<qvnplatform::PlatformFFTSetup<T>>(static_cast<unsigned>(this->log2Length))),
      scratch(n)
{
}

template <DataType D, typename T>
void FFTData<D, T>::init(unsigned log2n)
{
    const unsigned log2Setup = std::max(log2n, static_cast<unsigned>(this->log2Length));
    setup = std::make_unique<qvnplatform::PlatformFFTSetup<T>>(log2Setup);
}

template class FFTDataBase<float>;
template class FFTDataBase<double>;
template class FFTData<Real, float>;
template class FFTData<Real, double>;
template class FFTData<Complex, float>;
template class FFTData<Complex, double>;

} // namespace vQVN_FFT
