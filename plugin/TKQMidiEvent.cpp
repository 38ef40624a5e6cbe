#include "plugin/TKQMidiEvent.h"

#include <algorithm>

namespace juce
{
TKQMidiEvent TKQMidiEvent::decode(const uint8_t* data, int32_t size, int32_t timeStamp, int32_t blockSize) noexcept
{
    TKQMidiEvent event;
    event.sampleOffset = std::clamp(timeStamp, 0, std::max(0, blockSize - 1));
    if (size < 1)
        return event;

    const uint8_t status = data[0];
    const int32_t data1 = size > 1 ? data[1] : 0;
    const int32_t data2 = size > 2 ? data[2] : 0;
    // A data byte with its top bit set belongs to no channel message; as a number it would be
    // learnt into a map that does not read back.
    if (((data1 | data2) & 0x80) != 0)
        return event;
    const auto sevenBits = [](int32_t byte) { return std::clamp(static_cast<float>(byte) / 127.0f, 0.0f, 1.0f); };

    if ((status & 0xF0) == 0xB0)
    {
        event.type = controllerMessage;
        event.number = data1;
        event.value = sevenBits(data2);
    }
    else if ((status & 0xF0) == 0xE0)
    {
        event.type = pitchBendMessage;
        event.number = -1;
        event.value = std::clamp(static_cast<float>((data2 << 7) | data1) / 16383.0f, 0.0f, 1.0f);
    }
    else if ((status & 0xE0) == 0x80)
    {
        event.type = noteMessage;
        event.number = data1;
        event.value = sevenBits(data2);
        event.noteOn = (status & 0xF0) == 0x90 && data2 > 0;
        event.isNote = true;
    }
    else if ((status & 0xF0) == 0xA0)
    {
        event.type = noteMessage;
        event.number = data1;
        event.value = sevenBits(data2);
    }
    return event;
}
} // namespace juce
