// The input reader in this process, on a file too long to run a tool over: a WAV whose sizes say
// "streamed" (0xFFFFFFFF) over more than 4 GiB of audio, held sparse on disk, is read whole, not
// to what a 32-bit size can say.
#include "AudioInputFile.h"
#include "ToolTestFiles.h"
#include "tools/HeaderShapeFiles.h"

#include <gtest/gtest.h>

#include <vector>

TEST(AudioInputFile, ReadsAStreamedWavPastFourGibibytesWhole)
{
    ToolTestFiles files;
    const std::uint64_t silentBytes = std::uint64_t { 1 } << 32;
    writeStreamedWav(files / "long.wav", silentBytes);

    AudioInputFile input((files / "long.wav").string());
    EXPECT_EQ(input.knownFrames(), headerShapeFrames + silentBytes / 4);
    std::vector<float> interleaved(2 * headerShapeFrames);
    ASSERT_EQ(input.readFrames(interleaved.data(), headerShapeFrames), headerShapeFrames);
    for (std::size_t i = 0; i < headerShapeFrames; ++i)
        for (unsigned c = 0; c < 2; ++c)
            ASSERT_EQ(interleaved[2 * i + c], headerShapeSample(i, c) / 32768.0f) << i << ", " << c;
}
