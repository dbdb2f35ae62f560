// Text, number and date helpers of the language: CP1251 bytes, the general number format, fixed
// formats and day numbers. Locale-free: '.' is the decimal separator everywhere.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace lang {

// Unicode -> CP1251. Typographic quotes and dashes become their plain forms; any other
// character the code page lacks makes `ok` false and sets `badIndex` to its index in `s`.
std::string toCp1251(const QString &s, bool *ok = nullptr, int *badIndex = nullptr);
QString fromCp1251(std::string_view bytes);
std::string upperCp1251(std::string_view bytes);
std::string lowerCp1251(std::string_view bytes);

// Letters of the language's names: A..Z, a..z and 0xC0..0xFF (А..я); Ё and ё are not letters.
inline bool isNameLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0;
}
inline bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// The general format with 15 significant digits: no trailing zeros, scientific ("1.5E20",
// "1E-6") when the integer part has more than 15 digits or the magnitude is below 0.00001.
std::string formatGeneral15(double value);
// Fixed-point text: at most `precision` significant digits, then `decimals` places, rounded
// half away from zero on the decimal digits. An integer part longer than `precision` digits
// falls back to the general format.
// At most 18 places: a program's STR(x, 10, 1000000000) must not ask for a gigabyte of zeros.
std::string formatFixed(double value, int precision, int decimals);
// A strict decimal number: blanks around, an optional sign, digits with an optional fraction
// and exponent. False for anything else (the empty text included).
bool parseNumber(std::string_view text, double &out);

// Day numbers counted from 30.12.1899.
double dayNumber(int year, int month, int day);
void civilFromDayNumber(double dayNumber, int &year, int &month, int &day);
bool isValidDate(int year, int month, int day);
// dd.mm.yyyy of the day part.
std::string formatDate(double dayNumber);
// "d.m.yyyy" (blanks around the parts allowed; a two-digit year falls within 50 years of
// today). False when the text is no real date.
bool parseDate(std::string_view text, double &out);
constexpr double kEmptyDate = 1.0; // 31.12.1899

} // namespace lang
