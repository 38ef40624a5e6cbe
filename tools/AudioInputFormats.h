#pragma once

#include <sndfile.h>

#include <string>

// The audio files both tools read, through libsndfile: WAV (also WAVE_FORMAT_EXTENSIBLE and RF64),
// AIFF (also AIFF-C) and FLAC, in any sample format libsndfile reads from them.

inline constexpr const char* readableAudioFormats = "WAV, AIFF or FLAC";

// Empty when libsndfile opened a file of one of those formats; else "not a WAV, AIFF or FLAC file".
std::string audioFormatProblem(const SF_INFO& opened);
