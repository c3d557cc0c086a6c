// Outside text quoted in messages: short text as it is, long text cut at the
// limit with a note that says how long it was.
#include <gtest/gtest.h>

#include <string>

#include "libutil/quote.h"

namespace
{
    std::string Cut(const std::string& kept, size_t length)
    {
        return kept + "... [cut: " + std::to_string(length) + " bytes in all]";
    }
}

TEST(QuoteText, ShortTextIsQuotedAsItIs)
{
    const std::string limit(QUOTE_LIMIT, 'a');
    for (const std::string& text : {std::string(), std::string("Ball1"), limit, std::string("na\0me", 5)})
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(QuoteText(text), text);
        QuoteBuffer buffer;
        EXPECT_EQ(QuoteText(text.c_str(), text.size(), buffer), text.c_str()); // no copy made
    }
}

TEST(QuoteText, LongTextIsCutAndSaysSo)
{
    const std::string megabyte(1 << 20, 'x');
    struct Case
    {
        std::string text;
        std::string quoted;
    } cases[] = {
        {std::string(QUOTE_LIMIT + 1, 'b'), Cut(std::string(QUOTE_LIMIT, 'b'), QUOTE_LIMIT + 1)},
        {megabyte, Cut(std::string(QUOTE_LIMIT, 'x'), 1 << 20)},
        // A two-byte character across the limit is left out whole.
        {std::string(QUOTE_LIMIT - 1, 'c') + "\xc3\xa9" + "dd",
         Cut(std::string(QUOTE_LIMIT - 1, 'c'), QUOTE_LIMIT + 3)},
        // Bytes that are no UTF-8 at all are cut at the limit.
        {std::string(QUOTE_LIMIT + 5, '\x80'), Cut(std::string(QUOTE_LIMIT, '\x80'), QUOTE_LIMIT + 5)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(QuoteText(c.text), c.quoted);
        EXPECT_EQ(QuoteText(c.text.c_str()), c.quoted);
        QuoteBuffer buffer;
        EXPECT_EQ(std::string(QuoteText(c.text.c_str(), c.text.size(), buffer)), c.quoted);
    }
}

TEST(QuoteText, MessagesHaveTheirOwnLimit)
{
    const std::string message(MESSAGE_LIMIT, 'm');
    QuoteBuffer buffer;
    EXPECT_EQ(QuoteText(message.c_str(), message.size(), buffer, MESSAGE_LIMIT), message.c_str());
    const std::string longer = message + "!";
    EXPECT_EQ(std::string(QuoteText(longer.c_str(), longer.size(), buffer, MESSAGE_LIMIT)),
              Cut(message, MESSAGE_LIMIT + 1));
}

TEST(QuoteText, NullTextIsEmpty)
{
    QuoteBuffer buffer;
    EXPECT_STREQ(QuoteText(nullptr, buffer), "");
    EXPECT_STREQ(QuoteText(nullptr, 10, buffer), "");
}
