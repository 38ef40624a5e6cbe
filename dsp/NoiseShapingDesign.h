#pragma once

#include <array>
#include <cstdint>

// The arithmetic around the minimum-phase design of the error-feedback filter: sizes per sample
// rate, the target curve, the strength of each "Noise Shaping" choice and the finishing of the
// impulse response into feedback coefficients. All of it runs without allocating.
namespace QVNDither
{
/** Octaves above 48 kHz, rounded up: 0 up to 48 kHz, 1 up to 96 kHz, 2 up to 192 kHz, ... */
uint32_t designOctaves(double sampleRate);

/** Transform length of the design: 2048 per octave step. */
uint32_t designLengthFor(double sampleRate);

/** Filter length: 300 per octave step, rounded up to a multiple of lanes. */
uint32_t filterLengthFor(double sampleRate, uint32_t lanes);

/** The highest sample rate the processor is built for: the design's sizes go up to 384000 Hz
    (N = 16384, L = 2400). Above it they grow without bound (minutes and gigabytes at 1 GHz). */
inline constexpr double highestSampleRate = 384000.0;

/** Word lengths up to this many bits take the short-word strengths. */
inline constexpr int32_t longestShortWord = 20;

/** Strengths by noise-shaping index (0 "Optimal", 1 "None", 2 "Low", 3 "Medium", 4 "High") for word lengths
    of longestShortWord bits and less, and for longer ones: only "Optimal" differs. */
inline constexpr std::array<double, 5> shortWordStrengths { 0.75, 0.0, 0.5, 0.75, 1.1 };
inline constexpr std::array<double, 5> longWordStrengths { 0.5, 0.0, 0.5, 0.75, 1.1 };

/** Strength by which the decibel target is scaled for a noise-shaping index at a word length; 0 for an
    unknown index. */
double noiseShapingStrength(int32_t noiseShapingIndex, int32_t bits);

/** The target curve at a frequency (Hz) as a linear factor: the shape every design scales by its strength. */
double targetCurveAt(double frequency, double sampleRate);

/** The target curve as a linear factor at each of count bin frequencies (Hz). */
void fillTargetCurve(double* curve, const double* binFrequencies, uint32_t count, double sampleRate);

/** Natural logarithms to decibels: 20 / ln 10. */
inline constexpr double decibelsPerNeper = 8.685889638065037;

/** Turns the linear curve into decibels in place. */
void targetCurveToDecibels(double* curve, uint32_t count);

/** Scales the decibel curve by strength into scaled and writes it, clipped to +-300 dB, to designInput. */
void scaleTarget(const double* decibels, uint32_t count, double strength, double* scaled, double* designInput);

/** Turns a minimum-phase impulse response of designLength samples into feedback coefficients in
    place: normalised to a leading 1, windowed, cut to filterLength, negated and reversed, so that
    coefficient filterLength - 1 is -1 and every coefficient from filterLength on is 0. */
void finishFeedbackCoefficients(double* response, uint32_t designLength, const double* window, uint32_t filterLength);
}
