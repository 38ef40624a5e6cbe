#pragma once

// The noise-shaping curve the sidebar shows, in dB at given frequencies. Pure functions.

// The shape of the noise-shaping filter's response at the sample rate, before strength and amount.
void noiseShapingShape(const float* frequencies, unsigned n, double sampleRate, float* dB);

// The strength of the shaping for plain bit-depth and noise-shaping values (fractional while they glide).
float noiseShapingStrength(float bitDepth, float noiseShaping);

// The level of the dither amount in dB; "None" counts as "Low".
float ditherAmountLevel(float ditherAmount);

// The shape scaled by a strength, centred on its mean and offset by an amount's level: the curve depends on
// the parameter values only through these two.
void noiseShapingCurveOfShape(const float* shape, unsigned n, float strength, float level, float* dB);

// The curve for plain parameter values, from the frequencies and the sample rate.
void noiseShapingCurve(const float* frequencies, unsigned n, double sampleRate, float bitDepth, float ditherAmount,
                       float noiseShaping, float* dB);
