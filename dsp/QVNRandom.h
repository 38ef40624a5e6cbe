#pragma once

#include <cstdint>
#include <random>

/** Abstract source of uniform random doubles. */
class QVNRandomGeneric
{
public:
    virtual ~QVNRandomGeneric() = default;

    /** A value in [lo, hi) built from two 32-bit draws. */
    virtual double uniform(double lo, double hi) = 0;
    /** n consecutive calls of uniform(lo, hi). */
    virtual void fill(double* out, uint32_t n, double lo, double hi) = 0;
    virtual void seed(uint32_t s) = 0;
};

/** Uniform doubles from the standard 32-bit Mersenne Twister, so a seed always gives the same sequence. */
class QVNRandom final : public QVNRandomGeneric
{
public:
    explicit QVNRandom(uint32_t s = std::mt19937::default_seed);

    double uniform(double lo, double hi) override;
    void fill(double* out, uint32_t n, double lo, double hi) override;
    void seed(uint32_t s) override;

private:
    std::mt19937 generator;
};
