#include "common/numbers.h"

#include "common/amount_words.h"
#include "common/decimal_digits.h"
#include "common/text_routines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace common {
namespace {

// A finite magnitude as significant decimal digits: value = 0.d1d2d3... x 10^exponent.
struct Decimal
{
    bool negative = false;
    char digits[24] = {}; // no leading zeros, no trailing zeros; count 0 for zero
    int count = 0;
    int exponent = 0;
};

void dropTrailingZeros(Decimal &d)
{
    while (d.count > 0 && d.digits[d.count - 1] == '0')
        --d.count;
}

Decimal toDecimal(double value, int significant)
{
    Decimal d;
    d.negative = std::signbit(value);
    const double mag = std::fabs(value);
    if (mag == 0)
        return d;
    const ScaledDigits s = scaledDigits(mag, significant);
    uint64_t v = s.digits;
    for (int i = significant - 1; i >= 0; --i, v /= 10)
        d.digits[i] = char('0' + v % 10);
    d.count = significant;
    d.exponent = s.exponent + significant;
    dropTrailingZeros(d);
    return d;
}

// Rounds half away from zero so that `decimals` digits remain after the point.
void roundAt(Decimal &d, int decimals)
{
    const int keep = d.exponent + decimals;
    if (keep >= d.count)
        return;
    if (keep < 0) {
        d.count = 0;
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            std::memmove(d.digits + 1, d.digits, size_t(d.count));
            d.digits[0] = '1';
            ++d.count;
            ++d.exponent;
        }
    }
    dropTrailingZeros(d);
}

char digitAt(const Decimal &d, int i)
{
    return i >= 0 && i < d.count ? d.digits[i] : '0';
}

// A number text is short: written into a buffer, made a string once.
struct NumberText
{
    char buf[64];
    int n = 0;
    void put(char c) { buf[n++] = c; }
    void put(const char *s, int count)
    {
        std::memcpy(buf + n, s, size_t(count));
        n += count;
    }
    std::string str() const { return std::string(buf, size_t(n)); }
};

void putIntegerPart(NumberText &out, const Decimal &d, bool grouped)
{
    if (d.exponent <= 0) {
        out.put('0');
        return;
    }
    for (int i = 0; i < d.exponent; ++i) {
        if (grouped && i > 0 && (d.exponent - i) % 3 == 0)
            out.put(' ');
        out.put(digitAt(d, i));
    }
}

void putFractionPart(NumberText &out, const Decimal &d, int count)
{
    for (int i = 0; i < count; ++i)
        out.put(digitAt(d, d.exponent + i));
}

const char *specialText(double value)
{
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

std::string general15(double value)
{
    if (!std::isfinite(value))
        return specialText(value);
    const Decimal d = toDecimal(value, 15);
    if (d.count == 0)
        return "0";
    NumberText text;
    if (d.negative)
        text.put('-');
    if (d.exponent > 15 || d.exponent < -4) {
        text.put(d.digits[0]);
        if (d.count > 1) {
            text.put('.');
            text.put(d.digits + 1, d.count - 1);
        }
        text.put('E');
        const std::string power = std::to_string(d.exponent - 1);
        text.put(power.data(), int(power.size()));
        return text.str();
    }
    putIntegerPart(text, d, false);
    const int fraction = std::max(0, d.count - d.exponent);
    if (fraction > 0) {
        text.put('.');
        putFractionPart(text, d, fraction);
    }
    return text.str();
}

std::string fixed(int precision, int digits, char decimalChar, double value, bool grouped)
{
    if (!std::isfinite(value))
        return specialText(value);
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 18);
    Decimal d = toDecimal(value, precision);
    if (d.exponent > precision)
        return general15(value);
    roundAt(d, digits);
    NumberText text;
    if (d.negative && d.count > 0)
        text.put('-');
    putIntegerPart(text, d, grouped);
    if (digits > 0) {
        text.put(decimalChar);
        putFractionPart(text, d, digits);
    }
    return text.str();
}

QString formatFixedImpl(int precision, int digits, QChar decimalChar, double value, bool grouped)
{
    // Number texts are ASCII; a separator beyond Latin-1 goes in afterwards.
    const bool latin1 = decimalChar.unicode() < 0x100;
    const char mark = latin1 ? char(decimalChar.unicode()) : '\x01';
    QString text = QString::fromLatin1(fixed(precision, digits, mark, value, grouped));
    if (!latin1)
        text.replace(QLatin1Char(mark), decimalChar);
    return text;
}

// Digits of a text as a non-negative 64-bit number, saturating at the limit.
qint64 digitsToInt64(const QString &digits, bool negative)
{
    quint64 v = 0;
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    for (QChar c : digits) {
        const unsigned d = c.unicode() - '0';
        if (v > (limit - d) / 10)
            return negative ? std::numeric_limits<qint64>::min()
                            : std::numeric_limits<qint64>::max();
        v = v * 10 + d;
    }
    return negative ? qint64(0 - v) : qint64(v);
}

double positional(const QString &text, int base)
{
    double v = 0;
    for (QChar c : text) {
        int d = 0;
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        else if (u >= 'a' && u <= 'f')
            d = u - 'a' + 10;
        if (d >= base)
            d = 0;
        v = v * base + d;
    }
    return v;
}

} // namespace

QString FormatGeneral15(double value)
{
    return QString::fromLatin1(general15(value));
}

std::string FormatGeneral15Ascii(double value)
{
    return general15(value);
}

std::string FormatFixedAscii(int precision, int digits, char decimalChar, double value)
{
    return fixed(precision, digits, decimalChar, value, false);
}

double RoundValue(int decimals, double value)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    decimals = std::clamp(decimals, 0, 18);
    // The value as 15 significant digits: magnitude = digits * 10^exponent.
    const ScaledDigits s = scaledDigits(std::fabs(value), 15);
    const int drop = -s.exponent - decimals; // digits past the last one kept
    double r = 0;
    if (drop <= 0) {
        r = scaledValue(s.digits, s.exponent);
    } else if (drop <= 15) {
        const uint64_t unit = powerOfTen(drop);
        uint64_t kept = s.digits / unit;
        if (s.digits - kept * unit >= unit / 2) // the first dropped digit is 5 or more
            ++kept;
        r = scaledValue(kept, -decimals);
    }
    return std::signbit(value) ? -r : r;
}

namespace {

// TextToNumber on any characters: every '-' flips the sign, ',' and '.' start the fraction,
// digits count, the rest is skipped.
template <class Chars> double readNumber(const Chars &t)
{
    bool negative = false, inFraction = false, anyDigit = false;
    char digits[48];
    size_t n = 0;
    std::string longer;
    auto put = [&](char c) {
        if (n < sizeof digits)
            digits[n++] = c;
        else {
            if (longer.empty())
                longer.assign(digits, n);
            longer.push_back(c);
        }
    };
    put('0'); // a text that starts with its fraction reads "0.<fraction>"
    bool pointPut = false;
    for (auto ch : t) {
        const unsigned u = unsigned(ch);
        if (u == '-') {
            negative = !negative;
        } else if (u == ',' || u == '.') {
            inFraction = true;
        } else if (u >= '0' && u <= '9') {
            anyDigit = true;
            if (inFraction && !pointPut) {
                put('.');
                pointPut = true;
            }
            put(char(u));
        }
    }
    if (!anyDigit)
        return 0;
    const std::string_view s = longer.empty() ? std::string_view(digits, n) : longer;
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return negative ? -v : v;
}

} // namespace

double TextToNumber(const QString &text)
{
    return readNumber(
        std::u16string_view(reinterpret_cast<const char16_t *>(text.data()), size_t(text.size())));
}

double BytesToNumber(std::string_view bytes)
{
    return readNumber(std::basic_string_view<unsigned char>(
        reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()));
}

qint64 TextToInt(const QString &text)
{
    const QString t = TrimText(text);
    QString digits;
    bool negative = false;
    for (int i = 0; i < t.size(); ++i) {
        if (i == 0 && t[i] == QLatin1Char('-'))
            negative = true;
        else if (t[i].unicode() >= '0' && t[i].unicode() <= '9')
            digits += t[i];
    }
    return digits.isEmpty() ? 0 : digitsToInt64(digits, negative);
}

qint64 LeadingInt(const QString &text)
{
    const QString t = TrimText(text);
    QString digits;
    bool negative = false;
    for (int i = 0; i < t.size(); ++i) {
        const char16_t u = t[i].unicode();
        if (i == 0 && u == '-') {
            negative = true;
            continue;
        }
        if (u == '-' || u == '/' || u == '\\')
            break;
        if (u >= '0' && u <= '9')
            digits += t[i];
    }
    return digits.isEmpty() ? 0 : digitsToInt64(digits, negative);
}

double HexToNumber(const QString &text)
{
    return positional(text, 16);
}
double BinToNumber(const QString &text)
{
    return positional(text, 2);
}
double OctToNumber(const QString &text)
{
    return positional(text, 8);
}

QString FormatFixed(int precision, int digits, QChar decimalChar, double value, bool blankZero)
{
    if (value == 0 && blankZero)
        return {};
    return formatFixedImpl(precision, digits, decimalChar, value, false);
}

QString FormatNumber(int precision, int digits, QChar decimalChar, double value, bool blankZero)
{
    if (value == 0 && blankZero)
        return {};
    return formatFixedImpl(precision, digits, decimalChar, value, true);
}

namespace {

// " 1234 руб. 50 коп. ": the amount is rounded to kopecks first so that 0.995 never shows
// "100 коп.", and a negative amount below one rouble keeps its sign ("-0 руб. 50 коп.").
QString shortMoneyText(double value)
{
    const double rounded = RoundValue(2, value);
    const double whole = std::trunc(rounded);
    const int kopecks = int(std::llround(std::fabs(rounded - whole) * 100)) % 100;
    QString wholeText = FormatGeneral15(whole);
    if (rounded < 0 && whole == 0)
        wholeText = QStringLiteral("-0");
    return QLatin1Char(' ') + wholeText + QStringLiteral(" руб. ") + IntToZeroStr(kopecks, 2) +
           QStringLiteral(" коп. ");
}

} // namespace

QString AmountToText(int precision, int digits, int style, double value, bool blankZero)
{
    if (value == 0 && blankZero)
        return {};
    switch (style) {
    case 0:
        return FormatFixed(precision, digits, QLatin1Char('.'), value, false);
    case 1:
        return FormatNumber(precision, digits, QLatin1Char('.'), value, false);
    case 2:
        return shortMoneyText(value);
    case 3:
        return AmountInWords(true, value);
    case 4:
        return NumberInWords(value);
    default:
        return {};
    }
}

} // namespace common
