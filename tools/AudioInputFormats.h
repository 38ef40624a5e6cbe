#pragma once

// The audio files both tools read (AudioInputFile.h): WAV (also WAVE_FORMAT_EXTENSIBLE, RIFX and
// RF64), AIFF (also AIFF-C) and FLAC (also behind ID3v2 tags), in any sample format libsndfile reads
// from them.
inline constexpr const char* readableAudioFormats = "WAV, AIFF or FLAC";
