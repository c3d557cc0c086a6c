// Outside text quoted in messages, with a bound.
//
// Messages quote text that comes from outside: script strings, names and
// words read from a level file, file names given on the command line. Such
// text can be any length (a script once named an override function with a
// megabyte of text, and every drawing pass printed it), so a message quotes
// at most QUOTE_LIMIT bytes of it and says that the rest was cut. Text within
// the limit is quoted as it is, so ordinary messages keep their exact bytes.
//
// A message that is itself outside text (the error a script raised) is
// reported with the larger MESSAGE_LIMIT, which leaves room for the pieces a
// message of the system's own quotes.
//
// The buffer form builds nothing on the heap: it is for code that raises a
// script error with the message, where a longjmp would skip a destructor.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t QUOTE_LIMIT = 200;
constexpr size_t MESSAGE_LIMIT = 1000;

// Room for MESSAGE_LIMIT bytes, the note that says the text was cut, and the
// terminating NUL.
struct QuoteBuffer
{
    char m_Text[MESSAGE_LIMIT + 64];
};

// text itself when its length bytes are at most limit (QUOTE_LIMIT or
// MESSAGE_LIMIT); otherwise, in buffer, its first limit bytes (fewer when
// that would split a UTF-8 character) followed by "... [cut: N bytes in
// all]". A null text gives "".
const char* QuoteText(const char* text, size_t length, QuoteBuffer& buffer, size_t limit = QUOTE_LIMIT);
// The same for a NUL-terminated text.
const char* QuoteText(const char* text, QuoteBuffer& buffer);
// The same as a string.
std::string QuoteText(const std::string& text);
std::string QuoteText(const char* text);
