/*
 * Turns day numbers into text and text into day numbers, where 0 or less is written as blanks and
 * unusable text is read as 0. Calendar arithmetic and the reading of D field bytes are delegated;
 * the code here splits and lays out digits. The writers append to the caller's string and add the
 * same number of bytes for an empty date as for a real one.
 */
#include "xbase/expr_date.h"

#include "xbase/dbf_format.h"

namespace xbase::jdn {
namespace {

void appendNumber(std::string &out, int v, int width)
{
    // Digits are filled from the right, so 7 at width 2 gives "07" and digits beyond the width are
    // dropped. The width must not exceed the 8 bytes of buf.
    char buf[8];
    for (int i = width - 1; i >= 0; --i, v /= 10)
        buf[i] = char('0' + v % 10);
    out.append(buf, size_t(width));
}

} // namespace

int32_t fromYmd(int y, int m, int d)
{
    return validJulianDay(y, m, d);
}

void toYmd(int32_t jdn, int &year, int &month, int &day)
{
    civilFromJulian(jdn, year, month, day);
}

int32_t fromDtos(std::string_view s)
{
    return parseDbfDate(s);
}

void appendDtos(std::string &out, int32_t jdn)
{
    if (jdn <= 0) {
        out.append(8, ' ');
        return;
    }
    int y, m, d;
    toYmd(jdn, y, m, d);
    appendNumber(out, y, 4);
    appendNumber(out, m, 2);
    appendNumber(out, d, 2);
}

void appendDtoc(std::string &out, int32_t jdn)
{
    if (jdn <= 0) {
        out.append("  .  .    ");
        return;
    }
    int y, m, d;
    toYmd(jdn, y, m, d);
    appendNumber(out, d, 2);
    out += '.';
    appendNumber(out, m, 2);
    out += '.';
    appendNumber(out, y, 4);
}

int32_t fromDtoc(std::string_view s)
{
    // Day, month and year: runs of digits separated by one of . / -; blanks around are allowed.
    int part[3] = {0, 0, 0};
    // Digit counts are kept beside the values because "07" as a year means 1907, while "0007"
    // means year 7.
    int len[3] = {0, 0, 0};
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    for (int p = 0; p < 3; ++p) {
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && len[p] < 4) {
            part[p] = part[p] * 10 + (s[i] - '0');
            ++len[p];
            ++i;
        }
        if (len[p] == 0)
            return 0;
        if (p < 2) {
            if (i >= s.size() || (s[i] != '.' && s[i] != '/' && s[i] != '-'))
                return 0;
            ++i;
        }
    }
    while (i < s.size() && s[i] == ' ')
        ++i;
    // A fifth digit or any trailing text leaves i short of the end and is refused here.
    if (i != s.size() || len[0] > 2 || len[1] > 2 || len[2] == 3)
        return 0;
    int year = len[2] <= 2 ? 1900 + part[2] : part[2];
    return fromYmd(year, part[1], part[0]);
}

} // namespace xbase::jdn
