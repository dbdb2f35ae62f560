/*
 * Spells numbers in Russian by cutting the decimal digits into groups of three and wording each
 * group with its scale. Each word brings its own leading blank, so the pieces are simply joined,
 * and capitalised trims the first blank and raises the first letter at the end. AmountInWords adds
 * rubles and kopecks around that path, while NumberInWords uses the whole part alone. The noun
 * forms are chosen separately, from the last two digits.
 */
#include "common/amount_words.h"

#include "common/codepage_text.h"
#include "common/numbers.h"
#include "common/text_routines.h"

#include <cmath>
#include <limits>

namespace common {
namespace {

const char *const kHundreds[10] = {"",         " сто",      " двести",  " триста",    " четыреста",
                                   " пятьсот", " шестьсот", " семьсот", " восемьсот", " девятьсот"};
// Entries 0 and 1 are empty because numbers from 10 to 19 come whole from kUnitsAndTeens.
const char *const kTens[10] = {"",
                               "",
                               " двадцать",
                               " тридцать",
                               " сорок",
                               " пятьдесят",
                               " шестьдесят",
                               " семьдесят",
                               " восемьдесят",
                               " девяносто"};
// Entries 1 and 2 are empty on purpose: their words depend on gender, which TriadInWords decides
// from the scale.
const char *const kUnitsAndTeens[20] = {"",
                                        "",
                                        "",
                                        " три",
                                        " четыре",
                                        " пять",
                                        " шесть",
                                        " семь",
                                        " восемь",
                                        " девять",
                                        " десять",
                                        " одиннадцать",
                                        " двенадцать",
                                        " тринадцать",
                                        " четырнадцать",
                                        " пятнадцать",
                                        " шестнадцать",
                                        " семнадцать",
                                        " восемнадцать",
                                        " девятнадцать"};
// Stems only, indexed by group; TriadInWords appends the ending that fits the last digits.
const char *const kScale[7] = {"",          " тысяч",       " миллион",    " миллиард",
                               " триллион", " квадриллион", " квинтиллион"};

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// рубль/рубля/рублей by the last two digits.
QString currencyForm(qint64 n, const char *stem, const char *one, const char *few, const char *many)
{
    n = n < 0 ? -n : n;
    const qint64 lastTwo = n % 100, last = n % 10;
    const char *ending = many;
    // 11 to 14 keep the "many" form although they end in 1 to 4: 12 gives рублей, 22 gives рубля.
    if (!(lastTwo >= 11 && lastTwo <= 14)) {
        if (last == 1)
            ending = one;
        else if (last >= 2 && last <= 4)
            ending = few;
    }
    return u8(stem) + u8(ending);
}

// Words of a whole number, each led by a blank; " ноль" for 0.
QString wholeInWords(quint64 whole)
{
    if (whole == 0)
        return u8(" ноль");
    QString digits = QString::number(whole);
    // Padding to a multiple of three makes every group full: 1234 becomes "001234", read as "001"
    // with index 1 and "234" with index 0. The largest quint64 has 20 digits, hence seven groups,
    // which is just what kScale and the index limit of TriadInWords cover.
    digits = PadLeft(digits, int((digits.size() + 2) / 3 * 3), QLatin1Char('0'));
    const int groups = int(digits.size() / 3);
    QString words;
    for (int g = 0; g < groups; ++g)
        words += TriadInWords(digits.mid(g * 3, 3), groups - 1 - g);
    return words;
}

QString capitalised(const QString &text)
{
    QString t = TrimText(text);
    if (!t.isEmpty())
        t[0] = AnsiUpperChar(t[0]);
    return t;
}

quint64 truncatedMagnitude(double value)
{
    const double mag = std::trunc(std::fabs(value));
    // Converting a double of 2^64 or more to quint64 is undefined, so such values stop at the
    // largest quint64. The negated test also catches NaN, which fails every comparison.
    if (!(mag < 18446744073709551616.0))
        return std::numeric_limits<quint64>::max();
    return quint64(mag);
}

} // namespace

QString TriadInWords(const QString &group, int index)
{
    if (group.size() != 3 || index < 0 || index > 6)
        return {};
    const int h = group[0].digitValue(), t = group[1].digitValue(), u = group[2].digitValue();
    // digitValue gives -1 for a character that is not a digit, which must not reach the tables as
    // an index.
    if (h < 0 || t < 0 || u < 0)
        return {};
    QString words = u8(kHundreds[h]);
    // Leaving before the scale word is added keeps an empty group silent: 1000000 is "один
    // миллион" with no "тысяч" after it.
    if (h == 0 && t == 0 && u == 0)
        return words;
    // Teens take one word for both digits and always the plural: "012" with index 2 gives "
    // двенадцать миллионов", with index 1 " двенадцать тысяч".
    if (t == 1) {
        words += u8(kUnitsAndTeens[10 + u]) + u8(kScale[index]);
        if (index >= 2)
            words += u8("ов");
        return words;
    }
    words += u8(kTens[t]);
    // Thousands are feminine, the other scales masculine, so "121" with index 1 gives " сто
    // двадцать одна тысяча".
    if (u == 1)
        words += index == 1 ? u8(" одна") : u8(" один");
    else if (u == 2)
        words += index == 1 ? u8(" две") : u8(" два");
    else
        words += u8(kUnitsAndTeens[u]);
    words += u8(kScale[index]);
    // The ending follows the last digit. Thousands need none after 0 or 5 to 9, since the stem
    // "тысяч" is already that form, and index 0 has no scale word to extend.
    if ((u == 0 || u >= 5) && index >= 2)
        words += u8("ов");
    else if (u == 1 && index == 1)
        words += u8("а");
    else if (u >= 2 && u <= 4)
        words += index == 1 ? u8("и") : index >= 2 ? u8("а") : QString();
    return words;
}

QString RubleWord(qint64 n)
{
    return currencyForm(n, "рубл", "ь", "я", "ей");
}

QString KopeckWord(qint64 n)
{
    return currencyForm(n, "коп", "ейка", "ейки", "еек");
}

QString AmountInWords(bool showZeroKopecks, double value)
{
    if (!std::isfinite(value))
        return {};
    const double rounded = RoundValue(2, value);
    const quint64 whole = truncatedMagnitude(rounded);
    const double fraction = std::fabs(rounded) - std::trunc(std::fabs(rounded));
    // The cap keeps the kopecks in two digits should the fraction times 100 round up to 100.
    const int kopecks = std::min(99, int(std::llround(fraction * 100)));
    // The sign comes from the rounded amount, so a tiny negative that rounds to zero gets no
    // minus.
    QString words = rounded < 0 ? u8(" минус") : QString();
    // The last two digits are enough to pick the form, and they fit qint64 even when whole does
    // not.
    words += wholeInWords(whole) + QLatin1Char(' ') + RubleWord(qint64(whole % 100));
    if (kopecks != 0 || showZeroKopecks)
        words +=
            QLatin1Char(' ') + IntToZeroStr(kopecks, 2) + QLatin1Char(' ') + KopeckWord(kopecks);
    return capitalised(words);
}

QString NumberInWords(double value)
{
    if (!std::isfinite(value))
        return {};
    const quint64 whole = truncatedMagnitude(value);
    // The minus needs a nonzero whole part: -0.5 gives "Ноль", not "Минус ноль".
    const QString sign = value < 0 && whole > 0 ? u8(" минус") : QString();
    return capitalised(sign + wholeInWords(whole));
}

} // namespace common
