// Numbers to text and back, by our own locale-free code: '.' is the decimal separator
// everywhere, whatever the process locale says.
#pragma once

#include <QString>
#include <QtGlobal>

#include <string>
#include <string_view>

namespace common {

// The general format with 15 significant digits: no trailing zeros, '.' as separator,
// scientific ("1.5E20", "1E-6") when the integer part has more than 15 digits or the magnitude
// is below 0.00001. This is the text every number takes when it becomes text.
QString FormatGeneral15(double value);
// The same text as ASCII bytes, for code that works on bytes (the algorithm language).
std::string FormatGeneral15Ascii(double value);

// Rounds a money amount: the value is first written with 15 significant digits (which removes
// the binary representation error: 2.675, held as 2.67499999..., is 2.675), then rounded to
// `decimals` places half away from zero. Decimals are clamped to 0..18.
// 1.005 -> 1.01, 2.675 -> 2.68, -0.5 -> -1.
double RoundValue(int decimals, double value);

// Every '-' flips the sign, ',' and '.' separate the fraction, other characters are skipped:
// "1 234,5" -> 1234.5, "1.2.3" -> 1.23, "--5" -> 5, "abc" -> 0. Long digit runs are read as a
// double and never fail.
double TextToNumber(const QString &text);
// The same for single-byte text (a code page whose digits, signs and separators are ASCII).
double BytesToNumber(std::string_view bytes);

// Digits of the trimmed text, with a '-' only in first place: " -12a3 " -> -123, "5-3" -> 53.
// Read as a 64-bit number; a longer run of digits saturates at the 64-bit limits.
qint64 TextToInt(const QString &text);

// The leading number of an order number: "12-К" -> 12, "-7/2" -> -7, "№ 3a/1" -> 3.
qint64 LeadingInt(const QString &text);

// Positional digits in base 16, 2 or 8; a character that is not a digit of the base still takes
// a place and counts as 0 ("FF " is 0xFF0). Hex digits in either case.
double HexToNumber(const QString &text);
double BinToNumber(const QString &text);
double OctToNumber(const QString &text);

// Fixed-point text with `digits` decimals and at most `precision` significant digits, rounded
// half away from zero; '.' is replaced by decimalChar. Empty text for 0 when blankZero is set.
// A value whose integer part needs more than `precision` digits falls back to the general format.
QString FormatFixed(int precision, int digits, QChar decimalChar, double value, bool blankZero);
// FormatFixed as ASCII bytes (blankZero off).
std::string FormatFixedAscii(int precision, int digits, char decimalChar, double value);
// The same with the integer part grouped in threes by a blank.
QString FormatNumber(int precision, int digits, QChar decimalChar, double value, bool blankZero);

// A money amount as text by style: 0 FormatFixed, 1 FormatNumber, 2 the short money text
// (" 1234 руб. 50 коп. "), 3 the amount in words with kopecks, 4 the whole number in words;
// any other style gives empty text. Empty text for 0 when blankZero is set.
QString AmountToText(int precision, int digits, int style, double value, bool blankZero);

} // namespace common
