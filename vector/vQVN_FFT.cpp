/*
 * Runs power-of-two transforms through the platform set-up held by a data object, then applies the
 * factor the chosen convention needs. Real transforms pass through the object's work pair, complex
 * ones go straight from input to output, and both borrow its temp pair as scratch. A spectrum left
 * in work therefore lasts only until the next real transform on the same object. Scaling goes
 * through gQVNSIMD, which must be set before a call that scales.
 */
#include "vector/vQVN_FFT.h"

#include "vector/QVNDispatch.h"
#include "vector/platform/QVNPlatformVector.h"

namespace vQVN_FFT
{

namespace
{

using qvnplatform::FFTDirection;

// scaleSplit and Inv_CtoR::execute pass one pointer as both in and out, so vsMul has to accept
// that.
template <typename T>
void multiplyByScalar(const T* in, T factor, T* out, unsigned n)
{
    gQVNSIMD->vsMul(in, factor, out, n);
}

// Exact in float and double, since the data object's constructor admits only powers of two and
// rejects 0: n = 1024 gives 2^-10.
template <typename T>
T reciprocalLength(std::uint32_t n)
{
    return T(1) / static_cast<T>(n);
}

// Leaves twice the packed spectrum of in in the data object's work pair.
template <typename T>
void forwardRealIntoWork(FFTData<Real, T>* data, const T* in)
{
    const unsigned half = data->length / 2;
    // The n samples are handled as n/2 pairs, 4 for n = 8. The transform then runs in place on
    // this copy, so the caller's input stays unchanged.
    qvnplatform::ctoz(in, data->work.realp, data->work.imagp, half);
    // The size comes from log2Length, not from the set-up, which init() may have replaced by a
    // larger one.
    data->getSetup().realForwardInPlace(data->work.realp, data->work.imagp, data->temp.realp, data->temp.imagp,
                                        static_cast<unsigned>(data->log2Length));
}

template <typename T>
void complexTransform(FFTData<Complex, T>* data, const T* inRe, const T* inIm, T* outRe, T* outIm,
                      FFTDirection direction)
{
    data->getSetup().complexOutOfPlace(inRe, inIm, outRe, outIm, data->temp.realp, data->temp.imagp,
                                       static_cast<unsigned>(data->log2Length), direction);
}

template <typename T>
void scaleSplit(T* re, T* im, T factor, unsigned n)
{
    multiplyByScalar(re, factor, re, n);
    multiplyByScalar(im, factor, im, n);
}

// The forward and inverse factors of one convention multiply to 1/n, which a round trip needs to
// restore the signal: for n = 512, Standard gives 1 and 1/512, TrueAmplitude 1/512 and 1.
template <typename T>
T forwardScale(Scaling s, std::uint32_t n)
{
    return s == Standard ? T(1) : reciprocalLength<T>(n);
}

template <typename T>
T inverseScale(Scaling s, std::uint32_t n)
{
    return s == Standard ? reciprocalLength<T>(n) : T(1);
}

} // namespace

template <typename T>
void Fwd_RtoC_execute(FFTData<Real, T>* data, const T* in, T* re, T* im)
{
    forwardRealIntoWork(data, in);
    // The platform's real transform yields twice the DFT.
    const unsigned half = data->length / 2;
    // For 8 samples of 1, work.realp[0] holds 16 and re[0] becomes 8. The outputs are first
    // written here, after in was copied, so they may overlap in; work keeps the doubled values.
    multiplyByScalar(data->work.realp, T(0.5), re, half);
    multiplyByScalar(data->work.imagp, T(0.5), im, half);
}

template <typename T>
void Inv_CtoR_execute(FFTData<Real, T>* data, const T* re, const T* im, T* out)
{
    const unsigned half = data->length / 2;
    data->getSetup().realInverseOutOfPlace(re, im, data->work.realp, data->work.imagp, data->temp.realp,
                                           data->temp.imagp, static_cast<unsigned>(data->log2Length));
    // Pair i becomes out[2i] and out[2i + 1]. Since out is first written here, after the transform
    // has finished with re and im, it may overlap them.
    qvnplatform::ztoc(data->work.realp, data->work.imagp, out, half);
}

template <typename T>
void Fwd_RtoC<T>::execute(const T* in, T* re, T* im)
{
    Fwd_RtoC_execute(this->data.get(), in, re, im);
}

template <typename T>
void Fwd_RtoC<T>::executeRaw(const T* in, T* re, T* im)
{
    Fwd_RtoC_execute(this->data.get(), in, re, im);
}

template <typename T>
void Fwd_RtoC<T>::executeTrue(const T* in, T* re, T* im)
{
    Fwd_RtoC_execute(this->data.get(), in, re, im);
    // Only n/2 elements per half exist in the packed form; im[0], the Nyquist value, takes the
    // same factor as the rest.
    scaleSplit(re, im, reciprocalLength<T>(this->data->length), this->data->length / 2);
}

// The halving is left to the caller: multiply work by 0.5 · getScale(s) to get the spectrum in
// convention s.
template <typename T>
void Fwd_RtoC<T>::execute(const T* in)
{
    forwardRealIntoWork(this->data.get(), in);
}

template <typename T>
T Fwd_RtoC<T>::getScale(Scaling s) const
{
    return forwardScale<T>(s, this->data->length);
}

template <typename T>
void Fwd_CtoC<T>::execute(const T* inRe, const T* inIm, T* outRe, T* outIm)
{
    complexTransform(this->data.get(), inRe, inIm, outRe, outIm, FFTDirection::Forward);
}

template <typename T>
void Fwd_CtoC<T>::executeRaw(const T* inRe, const T* inIm, T* outRe, T* outIm)
{
    complexTransform(this->data.get(), inRe, inIm, outRe, outIm, FFTDirection::Forward);
}

template <typename T>
void Fwd_CtoC<T>::executeTrue(const T* inRe, const T* inIm, T* outRe, T* outIm)
{
    complexTransform(this->data.get(), inRe, inIm, outRe, outIm, FFTDirection::Forward);
    // All n bins are scaled, as a complex spectrum is not packed into halves of n/2.
    scaleSplit(outRe, outIm, reciprocalLength<T>(this->data->length), this->data->length);
}

template <typename T>
T Fwd_CtoC<T>::getScale(Scaling s) const
{
    return forwardScale<T>(s, this->data->length);
}

template <typename T>
void Inv_CtoC<T>::execute(const T* inRe, const T* inIm, T* outRe, T* outIm)
{
    complexTransform(this->data.get(), inRe, inIm, outRe, outIm, FFTDirection::Inverse);
    scaleSplit(outRe, outIm, reciprocalLength<T>(this->data->length), this->data->length);
}

template <typename T>
void Inv_CtoC<T>::executeRaw(const T* inRe, const T* inIm, T* outRe, T* outIm)
{
    complexTransform(this->data.get(), inRe, inIm, outRe, outIm, FFTDirection::Inverse);
}

template <typename T>
void Inv_CtoC<T>::executeTrue(const T* inRe, const T* inIm, T* outRe, T* outIm)
{
    // Unscaled: the factor of this convention is 1.
    complexTransform(this->data.get(), inRe, inIm, outRe, outIm, FFTDirection::Inverse);
}

// Multiplying executeRaw's output by this factor gives execute's result for Standard and
// executeTrue's for TrueAmplitude.
template <typename T>
T Inv_CtoC<T>::getScale(Scaling s) const
{
    return inverseScale<T>(s, this->data->length);
}

template <typename T>
void Inv_CtoR<T>::execute(const T* re, const T* im, T* out)
{
    Inv_CtoR_execute(this->data.get(), re, im, out);
    // Covers n real samples, not n/2: for n = 8, a signal of ones arrives here as eights and 1/8
    // restores it.
    multiplyByScalar(out, reciprocalLength<T>(this->data->length), out, this->data->length);
}

template <typename T>
void Inv_CtoR<T>::executeRaw(const T* re, const T* im, T* out)
{
    Inv_CtoR_execute(this->data.get(), re, im, out);
}

template <typename T>
void Inv_CtoR<T>::executeTrue(const T* re, const T* im, T* out)
{
    // Unscaled: the factor of this convention is 1.
    Inv_CtoR_execute(this->data.get(), re, im, out);
}

template <typename T>
T Inv_CtoR<T>::getScale(Scaling s) const
{
    return inverseScale<T>(s, this->data->length);
}

// The member bodies live in this source file, so other sources can link only to the element types
// instantiated here.
template class Fwd_RtoC<float>;
template class Fwd_RtoC<double>;
template class Fwd_CtoC<float>;
template class Fwd_CtoC<double>;
template class Inv_CtoC<float>;
template class Inv_CtoC<double>;
template class Inv_CtoR<float>;
template class Inv_CtoR<double>;
// The class instantiations don't cover free functions, so these need their own lines for callers
// that bring their own data object.
template void Fwd_RtoC_execute<float>(FFTData<Real, float>*, const float*, float*, float*);
template void Fwd_RtoC_execute<double>(FFTData<Real, double>*, const double*, double*, double*);
template void Inv_CtoR_execute<float>(FFTData<Real, float>*, const float*, const float*, float*);
template void Inv_CtoR_execute<double>(FFTData<Real, double>*, const double*, const double*, double*);

} // namespace vQVN_FFT
