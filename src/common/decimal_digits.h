// The decimal digits of a double, worked out on integers: what printf("%.*e") writes, without
// going through text. Rounding money and writing numbers take their digits from here, so a
// payroll program that rounds every amount does not format and re-read a text each time.
#pragma once

#include <cstdint>

namespace common {

// A finite magnitude > 0 written with `significant` digits (1..18), rounded to the nearest, ties
// to even, on its exact binary value, as printf's "%.*e" writes it:
//   magnitude ~ digits * 10^exponent, with 10^(significant-1) <= digits < 10^significant.
struct ScaledDigits
{
    uint64_t digits = 0;
    int exponent = 0;
};
ScaledDigits scaledDigits(double magnitude, int significant);

// 10^n for n = 0..19.
uint64_t powerOfTen(int n);

// digits * 10^exponent, correctly rounded to a double (as reading its text would give).
double scaledValue(uint64_t digits, int exponent);

} // namespace common
