// Outside text made safe to show (see printable.h).
#include "tools/level/printable.h"

#include <cstdio>

#include "libutil/quote.h"

namespace
{
    // C0 controls, DEL, and the C1 controls U+0080 to U+009F, which some
    // terminals obey as escapes too.
    bool IsControl(const std::string& text, size_t at, size_t length)
    {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        if (length == 1)
            return lead < 0x20 || lead == 0x7F;
        return length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
    }
}

size_t Utf8Length(const std::string& text, size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    else
        return 0;
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

std::string PrintableMessage(const std::string& text)
{
    std::string shown;
    shown.reserve(text.size());
    for (size_t at = 0; at < text.size();)
    {
        const size_t length = Utf8Length(text, at);
        if (length > 0 && !IsControl(text, at, length))
        {
            shown.append(text, at, length);
            at += length;
            continue;
        }
        // A control character's bytes, or one stray byte, as \xHH each.
        for (size_t i = 0; i < (length > 0 ? length : 1); ++i)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[at + i]));
            shown += escaped;
        }
        at += length > 0 ? length : 1;
    }
    return shown;
}

std::string PrintableText(const std::string& text) { return PrintableMessage(QuoteText(text)); }
