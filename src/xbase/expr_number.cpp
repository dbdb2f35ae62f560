#include "xbase/expr_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace xbase::exprnum {
namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Adds one unit in the last place of a digit string; false when it overflows (all nines).
bool incrementDigits(char *d, int n)
{
    for (int i = n - 1; i >= 0; --i) {
        if (d[i] != '9') {
            ++d[i];
            return true;
        }
        d[i] = '0';
    }
    return false;
}

} // namespace

double parse(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        neg = s[i] == '-';
        ++i;
    }
    size_t start = i;
    // Most numbers fit an exact 64-bit mantissa; dividing it by an exact power of ten gives
    // the correctly rounded double, as a full decimal parser would.
    uint64_t mant = 0;
    int ndigits = 0, decimals = 0;
    bool dot = false;
    for (; i < s.size(); ++i) {
        if (isDigit(s[i])) {
            mant = mant * 10 + uint64_t(s[i] - '0');
            ++ndigits;
            decimals += dot;
        } else if (s[i] == '.' && !dot) {
            dot = true;
        } else {
            break;
        }
    }
    if (ndigits == 0)
        return 0;
    double v;
    if (ndigits <= 18) {
        v = double(mant) / kPow10[decimals];
    } else {
        size_t end = i;
        if (s[end - 1] == '.')
            --end;
        std::from_chars(s.data() + start, s.data() + end, v);
    }
    return neg ? -v : v;
}

int formatFixed(double v, int dec, char *out)
{
    if (!std::isfinite(v))
        return -1;
    if (dec < 0)
        dec = 0;
    if (dec > kMaxWidth)
        dec = kMaxWidth;
    // Fifteen significant digits and the decimal exponent of the first.
    char sci[32]; // printf's %.14e (to_chars gives the same digits, without printf's cost)
    *std::to_chars(sci, sci + sizeof sci - 1, std::fabs(v), std::chars_format::scientific, 14).ptr =
        '\0';
    char sig[15];
    sig[0] = sci[0];
    std::memcpy(sig + 1, sci + 2, 14);
    int exp = std::atoi(sci + 17);
    int intDigits = v == 0 ? 1 : exp + 1;
    if (intDigits > kMaxWidth)
        return -1;

    // `units` holds round(|v| * 10^dec) as decimal digits.
    char units[2 * kMaxWidth + 2];
    int n = 0;
    int kept = v == 0 ? 0 : intDigits + dec;
    if (kept >= 15) {
        std::memcpy(units, sig, 15);
        std::memset(units + 15, '0', size_t(kept - 15));
        n = kept;
    } else if (kept >= 0) {
        std::memcpy(units, sig, size_t(kept));
        n = kept;
        if (sig[kept] >= '5' && !incrementDigits(units, n)) {
            std::memmove(units + 1, units, size_t(n));
            units[0] = '1';
            ++n;
        }
    }
    bool zero = true;
    for (int i = 0; i < n; ++i)
        zero = zero && units[i] == '0';

    // Leading zeros so that there is at least one integer digit, then the point.
    int pad = n < dec + 1 ? dec + 1 - n : 0;
    std::memmove(units + pad, units, size_t(n));
    std::memset(units, '0', size_t(pad));
    n += pad;
    int first = 0;
    while (first < n - dec - 1 && units[first] == '0')
        ++first;

    int len = 0;
    if (v < 0 && !zero)
        out[len++] = '-';
    int intLen = n - dec - first;
    std::memcpy(out + len, units + first, size_t(intLen));
    len += intLen;
    if (dec > 0) {
        out[len++] = '.';
        std::memcpy(out + len, units + n - dec, size_t(dec));
        len += dec;
    }
    return len;
}

double round(double v, int dec)
{
    if (!std::isfinite(v))
        return v;
    if (dec < 0) {
        double scale = dec < -22 ? 1e22 : kPow10[-dec];
        return round(v / scale, 0) * scale;
    }
    char buf[2 * kMaxWidth + 4];
    int len = formatFixed(v, dec, buf);
    if (len < 0)
        return v;
    double r = 0;
    const char *p = buf + (buf[0] == '-');
    std::from_chars(p, buf + len, r);
    return buf[0] == '-' ? -r : r;
}

void appendStr(std::string &out, double v, int len, int dec)
{
    if (len <= 0)
        return;
    if (len > kMaxWidth)
        len = kMaxWidth;
    if (dec > len)
        dec = len;
    char buf[2 * kMaxWidth + 4];
    for (int d = dec < 0 ? 0 : dec; d >= 0; --d) {
        int n = formatFixed(v, d, buf);
        if (n < 0)
            break;
        if (n <= len) {
            out.append(size_t(len - n), ' ');
            out.append(buf, size_t(n));
            return;
        }
    }
    out.append(size_t(len), '*');
}

void appendStrZero(std::string &out, double v, int len, int dec)
{
    size_t start = out.size();
    appendStr(out, v, len, dec);
    size_t end = out.size();
    size_t i = start;
    while (i < end && out[i] == ' ')
        out[i++] = '0';
    if (i > start && i < end && out[i] == '-') {
        out[i] = '0';
        out[start] = '-';
    }
}

void appendPlain(std::string &out, double v, int dec)
{
    char buf[2 * kMaxWidth + 4];
    int n = formatFixed(v, dec, buf);
    if (n < 0)
        out.append(10, '*');
    else
        out.append(buf, size_t(n));
}

int compare(double a, double b)
{
    if (a == b)
        return 0;
    double scale = std::fmax(std::fabs(a), std::fabs(b));
    if (std::fabs(a - b) <= scale * 1e-15)
        return 0;
    return a < b ? -1 : 1;
}

} // namespace xbase::exprnum
