#include "xbase/expr_date.h"

namespace xbase::jdn {
namespace {

bool isLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Reads exactly `n` ASCII digits; -1 when any is not a digit.
int digits(std::string_view s, size_t at, size_t n)
{
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

void appendNumber(std::string &out, int v, int width)
{
    char buf[8];
    for (int i = width - 1; i >= 0; --i, v /= 10)
        buf[i] = char('0' + v % 10);
    out.append(buf, size_t(width));
}

} // namespace

int32_t fromYmd(int y, int m, int d)
{
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m))
        return 0;
    // Fliegel and Van Flandern's conversion, valid for every Gregorian date we accept.
    int a = (14 - m) / 12;
    int yy = y + 4800 - a;
    int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void toYmd(int32_t jdn, int &year, int &month, int &day)
{
    int a = jdn + 32044;
    int b = (4 * a + 3) / 146097;
    int c = a - 146097 * b / 4;
    int d = (4 * c + 3) / 1461;
    int e = c - 1461 * d / 4;
    int m = (5 * e + 2) / 153;
    day = e - (153 * m + 2) / 5 + 1;
    month = m + 3 - 12 * (m / 10);
    year = 100 * b + d - 4800 + m / 10;
}

int32_t fromDtos(std::string_view s)
{
    if (s.size() != 8)
        return 0;
    int y = digits(s, 0, 4), m = digits(s, 4, 2), d = digits(s, 6, 2);
    if (y < 0 || m < 0 || d < 0)
        return 0;
    return fromYmd(y, m, d);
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
    if (i != s.size() || len[0] > 2 || len[1] > 2 || len[2] == 3)
        return 0;
    int year = len[2] <= 2 ? 1900 + part[2] : part[2];
    return fromYmd(year, part[1], part[0]);
}

} // namespace xbase::jdn
