#pragma once

#include <cstdint>
#include <string>

// The audio files both tools read (AudioInputFile.h): WAV (also WAVE_FORMAT_EXTENSIBLE, RIFX and
// RF64), AIFF (also AIFF-C) and FLAC, each also behind ID3v2 tags (a FLAC file also followed by APEv2
// and ID3v1 tags), in any sample format libsndfile reads from them.
inline constexpr const char* readableAudioFormats = "WAV, AIFF or FLAC";

// libsndfile opens no file of more channels (SF_MAX_CHANNELS, which it does not export).
inline constexpr std::uint32_t mostChannelsRead = 1024;

// What --help says of the input files after "a WAV, AIFF or FLAC file", in lines that each start
// with indent and end with a line break.
std::string readableAudioDetails(const std::string& indent);
