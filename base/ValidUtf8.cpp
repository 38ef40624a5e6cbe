#include "base/ValidUtf8.h"

namespace
{
constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

// How many continuation bytes a lead byte asks for, and the range its first one must be in (which
// rules out overlong forms, surrogates and code points past U+10FFFF). Nothing for a byte that
// cannot lead.
struct Lead
{
    int continuations = 0;
    unsigned char firstLow = 0x80;
    unsigned char firstHigh = 0xBF;
};

bool leadOf(unsigned char c, Lead& lead)
{
    if (c >= 0xC2 && c <= 0xDF)
        lead = { 1 };
    else if (c == 0xE0)
        lead = { 2, 0xA0, 0xBF };
    else if (c == 0xED)
        lead = { 2, 0x80, 0x9F };
    else if (c >= 0xE1 && c <= 0xEF)
        lead = { 2 };
    else if (c == 0xF0)
        lead = { 3, 0x90, 0xBF };
    else if (c == 0xF4)
        lead = { 3, 0x80, 0x8F };
    else if (c >= 0xF1 && c <= 0xF3)
        lead = { 3 };
    else
        return false;
    return true;
}
} // namespace

std::string withReplacementCharacters(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size())
    {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80)
        {
            text += static_cast<char>(c);
            ++i;
            continue;
        }
        Lead lead;
        if (!leadOf(c, lead))
        {
            text += replacementCharacter;
            ++i;
            continue;
        }
        size_t next = i + 1;
        int taken = 0;
        for (; taken < lead.continuations && next < bytes.size(); ++taken, ++next)
        {
            const auto d = static_cast<unsigned char>(bytes[next]);
            const unsigned char low = taken == 0 ? lead.firstLow : 0x80;
            const unsigned char high = taken == 0 ? lead.firstHigh : 0xBF;
            if (d < low || d > high)
                break;
        }
        if (taken == lead.continuations)
            text.append(bytes.substr(i, next - i));
        else
            text += replacementCharacter;
        i = next;
    }
    return text;
}
