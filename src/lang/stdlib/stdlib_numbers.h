// Number routines of the standard functions that other parts of the program (the report
// runner's pictures, the payroll functions) share with the language.
#pragma once

#include "lang/value.h"

#include <string>
#include <string_view>

namespace lang::stdlib {

// ROUND: halves away from zero after the number is written with 15 significant digits (so 2.675
// gives 2.68); decimals above 18 count as 18; a negative count rounds to tens, hundreds, ...
double roundDecimals(double x, int decimals);

// STRZERO: the STR text padded with '0' to width; a minus sign stays in front ("-05").
std::string zeroPaddedNumber(double x, int width, int decimals);

// TRANSFORM: a number laid into a picture ('#', '9', 'N', 'X' take digits; blank , / : \ ^ ~
// are copied; fraction digits are cut, not rounded; a number longer than the picture gives the
// picture with '*' for every '9'). A value that is not a number gives its own text.
std::string transformValue(const Value &value, std::string_view picture);

} // namespace lang::stdlib
