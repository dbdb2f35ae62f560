// Numbers as xBase text: the digits of N fields, VAL, STR and the rounding they share. All of
// it works without locale and without heap allocation.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xbase::exprnum {

// The widest number text STR and the key builders produce.
constexpr int kMaxWidth = 255;

// VAL: leading blanks, an optional sign, digits, one '.', more digits; reading stops at the
// first other byte; nothing readable gives 0. Also reads the ASCII digits of an N field.
double parse(std::string_view text);

// Writes |v| rounded to `dec` decimals (half away from zero, after cutting the value to 15
// significant digits so that 1.005 rounds like the decimal it stands for) into `out`, with a
// '-' when the rounded value is not zero. Returns the length, or -1 when the value is not
// finite or its integer part is wider than kMaxWidth. `out` must hold 2 * kMaxWidth + 4 bytes.
int formatFixed(double v, int dec, char *out);

// ROUND(v, dec): half away from zero; negative `dec` rounds to tens, hundreds, ...
double round(double v, int dec);

// STR(v, len, dec): right-aligned in `len` bytes; decimals that do not fit are given up
// before the integer part is; an integer part that does not fit gives `len` asterisks.
void appendStr(std::string &out, double v, int len, int dec);

// STRZERO: STR with the leading blanks made zeros, a minus sign kept in front.
void appendStrZero(std::string &out, double v, int len, int dec);

// The number as text without padding, with `dec` decimals (LTRIM(STR(v, ..., dec))).
void appendPlain(std::string &out, double v, int dec);

// Equality and order of numbers. Values that differ only beyond the 15th significant digit
// (0.1 + 0.2 against 0.3) compare equal, as the decimal numbers they stand for do.
int compare(double a, double b);

} // namespace xbase::exprnum
