// Numbers from a text stream, read exactly as formatted extraction (>>) in
// the classic locale reads them, at a fraction of its cost.
//
// The level file is read with >> semantics: whitespace skipped, the longest
// prefix that fits a number's syntax taken character by character, the rest
// left in the stream, and the value converted as the C library converts it.
// >> pays for a sentry, a locale lookup and a string for every number, which
// dominates reading a level of hundreds of thousands of numbers. These
// functions take the same characters from the stream buffer, give the same
// value and leave the same stream state (failbit, eofbit) in every case,
// failures included, so the reader behaves the same on any file.
//
// The stream must use the classic locale and skip whitespace (its defaults
// apart from the locale the reader imbues); no exceptions may be enabled on it.
#pragma once

#include <cstdint>
#include <istream>

// Each answers whether the stream is still good for reading (!fail()), like
// `in >> value` converted to bool.
bool ReadNumber(std::istream& in, float& value);
bool ReadNumber(std::istream& in, double& value);
bool ReadNumber(std::istream& in, int32_t& value);
// pNegative, when given, tells whether the text had a minus sign (the value
// then wrapped, as it does for >>).
bool ReadNumber(std::istream& in, uint32_t& value, bool* pNegative = nullptr);
