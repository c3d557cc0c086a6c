// Numbers given as words on a command line.
//
// An option's number is the whole word or nothing: "12abc", an empty word, a
// number out of range and, for a float, infinity and NaN are refused, so a
// slip on the command line is reported instead of read as a number it does
// not say. The conversion is the C library's in the process's locale, which
// the tools and the program leave as "C".
#pragma once

// The word as a finite float; false, with value untouched, otherwise.
bool ParseFloat(const char* text, float& value);

// The word as a decimal whole number from low to high; false, with value
// untouched, otherwise.
bool ParseLong(const char* text, long low, long high, long& value);
