#include "lang/text_format.h"

#include "common/numbers.h"
#include "xbase/codepage.h"
#include "xbase/dbf_format.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lang {

std::string toCp1251(const QString &s, bool *ok, int *badIndex)
{
    std::string out;
    out.reserve(size_t(s.size()));
    bool good = true;
    const auto ucs = s.toUcs4();
    int index = 0;
    for (char32_t ch : ucs) {
        int b = xbase::fromUnicode(ch, xbase::CodePage::Cp1251);
        if (b >= 0) {
            out.push_back(char(b));
        } else if (ch == U'«' || ch == U'»' || ch == U'„' || ch == U'“' || ch == U'”') {
            out.push_back('"');
        } else if (ch == U'—' || ch == U'–') {
            out.push_back('-');
        } else {
            if (good && badIndex)
                *badIndex = index;
            good = false;
            out.push_back('?');
        }
        ++index;
    }
    if (ok)
        *ok = good;
    return out;
}

QString fromCp1251(std::string_view bytes)
{
    QString out;
    out.reserve(qsizetype(bytes.size()));
    for (unsigned char b : bytes)
        out.append(QChar(char16_t(xbase::toUnicode(b, xbase::CodePage::Cp1251))));
    return out;
}

std::string upperCp1251(std::string_view bytes)
{
    return xbase::upper(bytes, xbase::CodePage::Cp1251);
}

std::string lowerCp1251(std::string_view bytes)
{
    return xbase::lower(bytes, xbase::CodePage::Cp1251);
}

std::string formatGeneral15(double value)
{
    return common::FormatGeneral15Ascii(value);
}

std::string formatFixed(double value, int precision, int decimals)
{
    // The language has always shown at most 17 significant digits: the 18th of a double is noise.
    return common::FormatFixedAscii(std::min(precision, 17), decimals, '.', value);
}

bool parseNumber(std::string_view text, double &out)
{
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    std::string_view t = text.substr(b, e - b);
    if (t.empty())
        return false;
    if (t[0] == '+')
        t.remove_prefix(1);
    if (t.empty() || t[0] == '+')
        return false;
    auto res = std::from_chars(t.data(), t.data() + t.size(), out, std::chars_format::general);
    return res.ec == std::errc() && res.ptr == t.data() + t.size() && std::isfinite(out);
}

namespace {

// Julian day number of 30.12.1899, day 0 of the language's dates.
constexpr int32_t kJulianDayZero = 2415019;
// Day 0 counted from 01.01.1970, the origin of the civil-date arithmetic below.
constexpr long long kEpochShift = -25569;

} // namespace

double dayNumber(int year, int month, int day)
{
    return double(xbase::julianDay(year, month, day) - kJulianDayZero);
}

// Not the table engine's conversion: a date value may hold any day number arithmetic gave, far
// outside its 32-bit range, and the text of such a value must still come out without overflow.
void civilFromDayNumber(double dn, int &year, int &month, int &day)
{
    long long z = (long long)std::floor(dn) + kEpochShift + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(y + (month <= 2));
}

bool isValidDate(int year, int month, int day)
{
    return xbase::validJulianDay(year, month, day) != 0;
}

std::string formatDate(double dn)
{
    int y, m, d;
    civilFromDayNumber(dn, y, m, d);
    if (y >= 0 && y <= 9999) {
        const char text[10] = {
            char('0' + d / 10),   char('0' + d % 10),       '.',
            char('0' + m / 10),   char('0' + m % 10),       '.',
            char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10),
            char('0' + y % 10)};
        return std::string(text, sizeof text);
    }
    char buf[32]; // a year arithmetic took beyond four digits
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y);
    return buf;
}

bool parseDate(std::string_view text, double &out)
{
    int parts[3] = {0, 0, 0};
    int lengths[3] = {0, 0, 0};
    int part = 0;
    for (char c : text) {
        if (c == ' ')
            continue;
        if (c == '.') {
            if (++part > 2)
                return false;
        } else if (isDigit((unsigned char)c)) {
            if (++lengths[part] > 4)
                return false;
            parts[part] = parts[part] * 10 + (c - '0');
        } else {
            return false;
        }
    }
    if (part != 2 || lengths[0] == 0 || lengths[1] == 0 || lengths[2] == 0 || lengths[0] > 2 ||
        lengths[1] > 2)
        return false;
    int year = parts[2];
    if (lengths[2] <= 2) {
        int thisYear = QDate::currentDate().year();
        year += thisYear / 100 * 100;
        if (year > thisYear + 50)
            year -= 100;
        else if (year <= thisYear - 50)
            year += 100;
    }
    if (!isValidDate(year, parts[1], parts[0]))
        return false;
    out = dayNumber(year, parts[1], parts[0]);
    return true;
}

} // namespace lang
