#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

// Input files in the shapes that recorders, pipes, tag editors and damage leave around the audio,
// written byte by byte. Each that holds audio holds the same 0.1 s of 16-bit stereo at 48 kHz:
// headerShapeFrames frames of headerShapeSample.

inline constexpr std::size_t headerShapeFrames = 4800;

// A sine per channel, of values whose two bytes differ, so that a byte-swapped read shows.
std::int16_t headerShapeSample(std::size_t frame, unsigned channel);

// Big-endian WAV (RIFX): a cue chunk after the data chunk, or before the format chunk.
void writeRifxWithCueAfterData(const std::filesystem::path& file);
void writeRifxWithCueBeforeFormat(const std::filesystem::path& file);
// A recorder stopped before it wrote the sizes: RIFF and data chunk sizes left at 0, the audio after them.
void writeWavWithSizesLeftAtZero(const std::filesystem::path& file);
// A whole WAV file of no audio: an empty data chunk, then a LIST chunk.
void writeEmptyWavWithListAfterData(const std::filesystem::path& file);
// RF64 and RIFF: a bext chunk of odd size and its pad byte before the data chunk.
void writeRf64WithOddChunkBeforeData(const std::filesystem::path& file);
void writeRiffWithOddChunkBeforeData(const std::filesystem::path& file);
// FLAC behind an ID3v2.3 tag, or an ID3v2.4 tag with a footer; an ID3v2 tag before MPEG audio.
void writeFlacBehindId3v2(const std::filesystem::path& file);
void writeFlacBehindId3v2WithFooter(const std::filesystem::path& file);
void writeMpegBehindId3v2(const std::filesystem::path& file);
// AIFF whose SSND size is the streamed 0xFFFFFFFF; AIFF-C likewise, with 0 frames in its COMM chunk.
void writeStreamedAiff(const std::filesystem::path& file);
void writeStreamedAifcOfZeroFrames(const std::filesystem::path& file);
// A recorder stopped before it wrote the SSND size: AIFF with 4800 frames in its COMM chunk, AIFF-C
// with 0, the SSND size left at 0 and the audio after it to the end of the file.
void writeAiffWithSoundSizeLeftAtZero(const std::filesystem::path& file);
void writeAifcWithSoundSizeLeftAtZero(const std::filesystem::path& file);
// AIFF-C compressed by a codec nobody implements, which libsndfile refuses.
void writeAifcOfUnknownCompression(const std::filesystem::path& file);
// A whole AIFF file of no audio: a SSND chunk of size 0, then an ANNO chunk to the end of the file.
void writeEmptyAiffWithAnnotationAfterSound(const std::filesystem::path& file);
// A recording that died after its header: WAV (RIFF and format chunk) or FLAC ("fLaC" and
// STREAMINFO), then zeros.
void writeWavHeaderThenZeros(const std::filesystem::path& file, std::uint64_t zeroBytes);
void writeFlacHeaderThenZeros(const std::filesystem::path& file, std::uint64_t zeroBytes);
// Empty chunks (JUNK, 8 bytes each) or empty FLAC metadata blocks (PADDING, 4 bytes each) after the
// format chunk or STREAMINFO, then the audio.
void writeWavOfEmptyChunks(const std::filesystem::path& file, std::uint64_t chunks);
void writeFlacOfEmptyBlocks(const std::filesystem::path& file, std::uint64_t blocks);
// A WAV whose RIFF and data chunk sizes are the streamed 0xFFFFFFFF: the audio, then silentBytes of
// zeros, held sparse on disk.
void writeStreamedWav(const std::filesystem::path& file, std::uint64_t silentBytes);
// A WAV whose data chunk comes before any format chunk; a FLAC whose one metadata block is PADDING.
void writeWavWithoutFormat(const std::filesystem::path& file);
void writeFlacWithoutStreamInfo(const std::filesystem::path& file);
