/*
 * Checks the decoding of raw MIDI bytes into an event with a type, a number, a value from 0 to 1
 * and a sample offset. Besides the ordinary messages it covers malformed data bytes, truncated
 * messages and offsets outside the block.
 */
#include "plugin/TKQMidiEvent.h"

#include <gtest/gtest.h>

#include <vector>

using namespace juce;

TEST(TKQMidiEvent, DecodesEveryKindOfMessage)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        int32_t type;
        int32_t number;
        float value;
        bool noteOn;
        bool isNote;
    };
    // Seven-bit values are divided by 127. Pitch bend joins two data bytes, low one first: 0x00,
    // 0x40 is 64 * 128 = 8192, divided by 16383. It has no number of its own, so it carries -1.
    // Polyphonic pressure shares the note type, but isNote stays false so it is not taken for a
    // key press or release.
    const std::vector<Case> cases {
        { { 0xB0, 7, 127 }, controllerMessage, 7, 1.0f, false, false },
        { { 0xBF, 20, 0 }, controllerMessage, 20, 0.0f, false, false }, // the channel is ignored
        { { 0xB3, 1, 64 }, controllerMessage, 1, 64.0f / 127.0f, false, false },
        { { 0xE0, 0x00, 0x40 }, pitchBendMessage, -1, 8192.0f / 16383.0f, false, false },
        { { 0xE5, 0x7F, 0x7F }, pitchBendMessage, -1, 1.0f, false, false },
        { { 0x90, 60, 100 }, noteMessage, 60, 100.0f / 127.0f, true, true },
        { { 0x90, 60, 0 }, noteMessage, 60, 0.0f, false, true }, // velocity 0 is a note off
        { { 0x81, 61, 64 }, noteMessage, 61, 64.0f / 127.0f, false, true },
        { { 0xA2, 62, 127 }, noteMessage, 62, 1.0f, false, false }, // polyphonic pressure
        { { 0xC0, 5 }, otherMessage, 0, 0.0f, false, false },
        { { 0xD0, 90 }, otherMessage, 0, 0.0f, false, false },
        { { 0xF8 }, otherMessage, 0, 0.0f, false, false },
        // A data byte with its top bit set makes no channel message: its number could be learnt
        // into a map that no longer reads back.
        { { 0xB0, 0xC8, 64 }, otherMessage, 0, 0.0f, false, false },
        { { 0xB0, 7, 0x80 }, otherMessage, 0, 0.0f, false, false },
        { { 0x90, 0xFF, 100 }, otherMessage, 0, 0.0f, false, false },
        { { 0xA0, 60, 0x90 }, otherMessage, 0, 0.0f, false, false },
        { { 0xE0, 0x00, 0xFF }, otherMessage, 0, 0.0f, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "status " << static_cast<int>(c.bytes[0]));
        // Offset 5 lies inside the block of 64, so it must come through unchanged for each kind of
        // message, even those decoded as otherMessage.
        const auto event = TKQMidiEvent::decode(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), 5, 64);
        EXPECT_EQ(event.type, c.type);
        EXPECT_EQ(event.number, c.number);
        EXPECT_FLOAT_EQ(event.value, c.value);
        EXPECT_EQ(event.noteOn, c.noteOn);
        EXPECT_EQ(event.isNote, c.isNote);
        EXPECT_EQ(event.sampleOffset, 5);
    }
}

TEST(TKQMidiEvent, OffsetStaysInsideTheBlock)
{
    const uint8_t bytes[] { 0xB0, 1, 1 };
    // Offsets are clamped to 0 up to the block size minus one: 500 in a block of 128 gives 127,
    // and -3 gives 0. An empty block gives 0 too, not -1.
    EXPECT_EQ(TKQMidiEvent::decode(bytes, 3, 500, 128).sampleOffset, 127);
    EXPECT_EQ(TKQMidiEvent::decode(bytes, 3, -3, 128).sampleOffset, 0);
    EXPECT_EQ(TKQMidiEvent::decode(bytes, 3, 9, 1).sampleOffset, 0);
    EXPECT_EQ(TKQMidiEvent::decode(bytes, 3, 9, 0).sampleOffset, 0);
}

TEST(TKQMidiEvent, ShortMessagesReadNoFurtherThanTheirBytes)
{
    const uint8_t bytes[] { 0xB0 };
    const auto event = TKQMidiEvent::decode(bytes, 1, 0, 16);
    // The status byte alone settles the type; the missing number reads as 0.
    EXPECT_EQ(event.type, controllerMessage);
    EXPECT_EQ(event.number, 0);
    // The array still holds a controller status, so only the length of 0 can make this
    // otherMessage.
    EXPECT_EQ(TKQMidiEvent::decode(bytes, 0, 0, 16).type, otherMessage);
}
