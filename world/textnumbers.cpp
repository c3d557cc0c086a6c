// Formatted number extraction without the stream machinery (see
// textnumbers.h). The syntax rules follow the standard library's num_get in
// the classic locale: an optional sign; for integers, decimal digits only
// (an "x" after a zero ends the number); for floating point, digits with at
// most one decimal point, then an exponent mark only after a digit, with an
// optional sign straight after it. The characters taken are converted by
// strtof_l/strtod_l in the "C" locale, which is what num_get does; text that
// the conversion does not take whole, and values out of range, fail.
#include "world/textnumbers.h"

#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace
{
    bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

    // What the sentry does: skips whitespace; false, with the stream failed,
    // when the stream is not good or ends first. c is the first character.
    bool StartNumber(std::istream& in, std::streambuf*& buf, int& c)
    {
        if (!in.good())
        {
            in.setstate(std::ios::failbit);
            return false;
        }
        buf = in.rdbuf();
        c = buf->sgetc();
        while (c != EOF && IsSpace(c))
        {
            c = buf->snextc();
        }
        if (c == EOF)
        {
            in.setstate(std::ios::eofbit | std::ios::failbit);
            return false;
        }
        return true;
    }

    // The characters of one number; short ones stay on the stack.
    class NumberText
    {
    public:
        void Append(char c)
        {
            if (m_nLength + 1 < sizeof m_Short)
            {
                m_Short[m_nLength++] = c;
                return;
            }
            if (m_Long.empty())
            {
                m_Long.assign(m_Short, m_nLength);
            }
            m_Long += c;
        }

        const char* Text()
        {
            if (!m_Long.empty())
            {
                return m_Long.c_str();
            }
            m_Short[m_nLength] = '\0';
            return m_Short;
        }

    private:
        char m_Short[64];
        size_t m_nLength = 0;
        std::string m_Long;
    };

    locale_t ClassicLocale()
    {
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        return locale;
    }

    float Convert(const char* text, char** end) { return strtof_l(text, end, ClassicLocale()); }
    double ConvertDouble(const char* text, char** end) { return strtod_l(text, end, ClassicLocale()); }

    template <typename T>
    bool ReadFloating(std::istream& in, T& value, T (*convert)(const char*, char**))
    {
        std::streambuf* buf = nullptr;
        int c = 0;
        if (!StartNumber(in, buf, c))
        {
            return false;
        }
        NumberText text;
        bool atEnd = false;
        auto advance = [&]() {
            c = buf->snextc();
            atEnd = c == EOF;
        };
        if (c == '+' || c == '-')
        {
            text.Append(char(c));
            advance();
        }
        // Leading zeros count once.
        bool mantissa = false;
        while (!atEnd && c == '0')
        {
            if (!mantissa)
            {
                text.Append('0');
                mantissa = true;
            }
            advance();
        }
        bool point = false, exponent = false;
        while (!atEnd)
        {
            if (c >= '0' && c <= '9')
            {
                text.Append(char(c));
                mantissa = true;
            }
            else if (c == '.' && !point && !exponent)
            {
                text.Append('.');
                point = true;
            }
            else if ((c == 'e' || c == 'E') && !exponent && mantissa)
            {
                text.Append('e');
                exponent = true;
                advance();
                if (atEnd)
                {
                    break;
                }
                if (c != '+' && c != '-')
                {
                    continue;
                }
                text.Append(char(c));
            }
            else
            {
                break;
            }
            advance();
        }

        std::ios::iostate state = atEnd ? std::ios::eofbit : std::ios::goodbit;
        const char* start = text.Text();
        char* stop = nullptr;
        value = convert(start, &stop);
        if (stop == start || *stop != '\0')
        {
            value = 0;
            state |= std::ios::failbit;
        }
        else if (value == std::numeric_limits<T>::infinity())
        {
            value = std::numeric_limits<T>::max();
            state |= std::ios::failbit;
        }
        else if (value == -std::numeric_limits<T>::infinity())
        {
            value = -std::numeric_limits<T>::max();
            state |= std::ios::failbit;
        }
        in.setstate(state);
        return !in.fail();
    }

    // Decimal digits after an optional sign. magnitude saturates; overflow
    // says whether it went past what uint64_t holds.
    bool ReadInteger(std::istream& in, bool& negative, uint64_t& magnitude, bool& overflow)
    {
        std::streambuf* buf = nullptr;
        int c = 0;
        if (!StartNumber(in, buf, c))
        {
            return false;
        }
        negative = c == '-';
        bool atEnd = false;
        if (c == '+' || c == '-')
        {
            c = buf->snextc();
            atEnd = c == EOF;
        }
        bool digits = false;
        magnitude = 0;
        overflow = false;
        while (!atEnd && c >= '0' && c <= '9')
        {
            const uint64_t digit = uint64_t(c - '0');
            if (magnitude > (UINT64_MAX - digit) / 10)
            {
                overflow = true;
            }
            else
            {
                magnitude = magnitude * 10 + digit;
            }
            digits = true;
            c = buf->snextc();
            atEnd = c == EOF;
        }
        std::ios::iostate state = atEnd ? std::ios::eofbit : std::ios::goodbit;
        if (!digits)
        {
            state |= std::ios::failbit;
        }
        in.setstate(state);
        return digits;
    }
}

bool ReadNumber(std::istream& in, float& value) { return ReadFloating<float>(in, value, Convert); }

bool ReadNumber(std::istream& in, double& value) { return ReadFloating<double>(in, value, ConvertDouble); }

bool ReadNumber(std::istream& in, int32_t& value)
{
    bool negative = false, overflow = false;
    uint64_t magnitude = 0;
    if (!ReadInteger(in, negative, magnitude, overflow))
    {
        value = 0;
        return false;
    }
    const uint64_t limit = negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX);
    if (overflow || magnitude > limit)
    {
        value = negative ? INT32_MIN : INT32_MAX;
        in.setstate(std::ios::failbit);
        return false;
    }
    value = negative ? int32_t(-int64_t(magnitude)) : int32_t(magnitude);
    return !in.fail();
}

bool ReadNumber(std::istream& in, uint32_t& value, bool* pNegative)
{
    bool negative = false, overflow = false;
    uint64_t magnitude = 0;
    const bool digits = ReadInteger(in, negative, magnitude, overflow);
    if (pNegative)
    {
        *pNegative = negative;
    }
    if (!digits)
    {
        value = 0;
        return false;
    }
    if (overflow || magnitude > UINT32_MAX)
    {
        value = UINT32_MAX;
        in.setstate(std::ios::failbit);
        return false;
    }
    // A minus sign wraps, as it does for >>.
    value = negative ? uint32_t(0u - uint32_t(magnitude)) : uint32_t(magnitude);
    return !in.fail();
}
