// Outside text quoted in messages, with a bound (see quote.h).
#include "libutil/quote.h"

#include <cassert>
#include <cstdio>
#include <cstring>

const char* QuoteText(const char* text, size_t length, QuoteBuffer& buffer, size_t limit)
{
    assert(limit > 0 && limit <= MESSAGE_LIMIT);
    if (!text)
        return "";
    if (length <= limit)
        return text;
    // Back off over UTF-8 continuation bytes so that no character is split.
    size_t kept = limit;
    while (kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80)
        --kept;
    if (kept == 0)
        kept = limit;
    std::memcpy(buffer.m_Text, text, kept);
    std::snprintf(buffer.m_Text + kept, sizeof buffer.m_Text - kept, "... [cut: %zu bytes in all]", length);
    return buffer.m_Text;
}

const char* QuoteText(const char* text, QuoteBuffer& buffer)
{
    return QuoteText(text, text ? std::strlen(text) : 0, buffer);
}

std::string QuoteText(const std::string& text)
{
    if (text.size() <= QUOTE_LIMIT)
        return text;
    QuoteBuffer buffer;
    return QuoteText(text.c_str(), text.size(), buffer);
}

std::string QuoteText(const char* text)
{
    QuoteBuffer buffer;
    return QuoteText(text, buffer);
}
