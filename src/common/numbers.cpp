#include "common/numbers.h"

#include "common/amount_words.h"
#include "common/text_routines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace common {
namespace {

// A finite magnitude as significant decimal digits: value = 0.d1d2d3... x 10^exponent.
struct Decimal
{
    bool negative = false;
    std::string digits; // no leading zeros; empty for zero
    int exponent = 0;
};

Decimal toDecimal(double value, int significant)
{
    Decimal d;
    d.negative = std::signbit(value);
    const double mag = std::fabs(value);
    if (mag == 0)
        return d;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, mag);
    // buf is "d.ddddde[+-]xx"
    std::string s(buf);
    const size_t e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            d.digits += s[i];
    d.exponent = std::stoi(s.substr(e + 1)) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Rounds half away from zero so that `decimals` digits remain after the point.
void roundAt(Decimal &d, int decimals)
{
    const int keep = d.exponent + decimals;
    if (keep >= int(d.digits.size()))
        return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

double fromDecimal(const Decimal &d)
{
    if (d.digits.empty())
        return d.negative ? -0.0 : 0.0;
    const std::string s = "0." + d.digits + "e" + std::to_string(d.exponent);
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return d.negative ? -v : v;
}

char digitAt(const Decimal &d, int i)
{
    return i >= 0 && i < int(d.digits.size()) ? d.digits[i] : '0';
}

QString integerPart(const Decimal &d)
{
    if (d.exponent <= 0)
        return QStringLiteral("0");
    QString s;
    for (int i = 0; i < d.exponent; ++i)
        s += QLatin1Char(digitAt(d, i));
    return s;
}

QString fractionPart(const Decimal &d, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QLatin1Char(digitAt(d, d.exponent + i));
    return s;
}

QString specialText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString groupThousands(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(' ');
        out += digits[i];
    }
    return out;
}

QString formatFixedImpl(int precision, int digits, QChar decimalChar, double value, bool grouped)
{
    if (!std::isfinite(value))
        return specialText(value);
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 18);
    Decimal d = toDecimal(value, precision);
    if (d.exponent > precision)
        return FormatGeneral15(value);
    roundAt(d, digits);
    QString whole = integerPart(d);
    if (grouped)
        whole = groupThousands(whole);
    QString text = (d.negative && !d.digits.empty() ? QStringLiteral("-") : QString()) + whole;
    if (digits > 0)
        text += decimalChar + fractionPart(d, digits);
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
    if (!std::isfinite(value))
        return specialText(value);
    const Decimal d = toDecimal(value, 15);
    if (d.digits.empty())
        return QStringLiteral("0");
    const QString sign = d.negative ? QStringLiteral("-") : QString();
    if (d.exponent > 15 || d.exponent < -4) {
        QString mantissa(QLatin1Char(d.digits[0]));
        if (d.digits.size() > 1)
            mantissa += QLatin1Char('.') + QString::fromLatin1(d.digits.substr(1));
        return sign + mantissa + QLatin1Char('E') + QString::number(d.exponent - 1);
    }
    const int fraction = std::max(0, int(d.digits.size()) - d.exponent);
    QString text = sign + integerPart(d);
    if (fraction > 0)
        text += QLatin1Char('.') + fractionPart(d, fraction);
    return text;
}

double RoundValue(int decimals, double value)
{
    if (!std::isfinite(value))
        return value;
    Decimal d = toDecimal(value, 15);
    roundAt(d, std::clamp(decimals, 0, 18));
    return fromDecimal(d);
}

double TextToNumber(const QString &text)
{
    const QString t = TrimText(text);
    bool negative = false, inFraction = false, anyDigit = false;
    std::string whole, fraction;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (u == '-') {
            negative = !negative;
        } else if (u == ',' || u == '.') {
            inFraction = true;
        } else if (u >= '0' && u <= '9') {
            anyDigit = true;
            (inFraction ? fraction : whole) += char(u);
        }
    }
    if (!anyDigit)
        return 0;
    const std::string s = (whole.empty() ? std::string("0") : whole) + "." + fraction + "0";
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return negative ? -v : v;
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
