#include "common/decimal_digits.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace common {
namespace {

using u128 = unsigned __int128;

constexpr uint64_t kPow10[20] = {1ull,
                                 10ull,
                                 100ull,
                                 1000ull,
                                 10000ull,
                                 100000ull,
                                 1000000ull,
                                 10000000ull,
                                 100000000ull,
                                 1000000000ull,
                                 10000000000ull,
                                 100000000000ull,
                                 1000000000000ull,
                                 10000000000000ull,
                                 100000000000000ull,
                                 1000000000000000ull,
                                 10000000000000000ull,
                                 100000000000000000ull,
                                 1000000000000000000ull,
                                 10000000000000000000ull};

// Powers of ten a double holds exactly.
constexpr double kExactPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

int bitLength(u128 v)
{
    const uint64_t high = uint64_t(v >> 64);
    if (high)
        return 128 - __builtin_clzll(high);
    const uint64_t low = uint64_t(v);
    return low ? 64 - __builtin_clzll(low) : 0;
}

u128 power(uint64_t base, int n)
{
    u128 p = 1;
    while (n-- > 0)
        p *= base;
    return p;
}

struct PowersOfFive
{
    u128 p[33];
    PowersOfFive()
    {
        for (int k = 0; k <= 32; ++k)
            p[k] = power(5, k);
    }
};
const PowersOfFive kPow5;

// n / 2^s rounded to the nearest, ties to even (0 < s < 128).
u128 shiftRounded(u128 n, int s)
{
    const u128 q = n >> s, r = n & ((u128(1) << s) - 1), half = u128(1) << (s - 1);
    return (r > half || (r == half && (q & 1))) ? q + 1 : q;
}

// n / d rounded to the nearest, ties to even.
u128 divideRounded(u128 n, u128 d)
{
    const u128 q = n / d, r = n - q * d;
    const u128 twice = r << 1;
    return (twice > d || (twice == d && (q & 1))) ? q + 1 : q;
}

// m * 2^q * 10^k rounded to the nearest integer, ties to even; false when the numbers leave
// 128 bits (the caller then asks printf).
bool scaleAndRound(uint64_t m, int q, int k, u128 &out)
{
    if (k >= 0) {
        if (k > 32) // 5^32 * 2^53 still fits in 128 bits
            return false;
        const u128 n = u128(m) * kPow5.p[k];
        const int shift = q + k;
        if (shift >= 0) {
            if (bitLength(n) + shift > 127)
                return false;
            out = n << shift;
            return true;
        }
        if (-shift > 126)
            return false;
        out = shiftRounded(n, -shift);
        return true;
    }
    if (-k > 38) // 10^38 < 2^127
        return false;
    u128 n = m, d = power(10, -k);
    if (q >= 0) {
        if (bitLength(n) + q > 126)
            return false;
        n <<= q;
    } else {
        if (bitLength(d) - q > 126)
            return false;
        d <<= -q;
    }
    out = divideRounded(n, d);
    return true;
}

// What printf writes: the reference for the magnitudes that do not fit the integer path (below
// about 1e-20 with many digits, or beyond 1e38).
ScaledDigits printedDigits(double magnitude, int significant)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, magnitude);
    ScaledDigits d;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits = d.digits * 10 + uint64_t(*p - '0');
    d.exponent = std::atoi(p + 1) - (significant - 1);
    return d;
}

} // namespace

uint64_t powerOfTen(int n)
{
    return kPow10[n];
}

ScaledDigits scaledDigits(double magnitude, int significant)
{
    // magnitude = m * 2^q exactly, from the bits of the double.
    uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = int(bits >> 52) & 0x7FF;
    uint64_t m = bits & ((uint64_t(1) << 52) - 1);
    int q = 0;
    if (biased == 0) { // subnormal
        q = -1074;
    } else {
        m |= uint64_t(1) << 52;
        q = biased - 1075;
    }
    const int binaryExponent = q + 64 - __builtin_clzll(m); // 2^(b-1) <= magnitude < 2^b
    // log10 of the magnitude lies in [e, e + 1] of this estimate. The exact powers of ten settle
    // it; elsewhere the loop below moves up when the guess was low. The guess is never high: a
    // high guess can round up to 10^(significant-1) and look right.
    int e = int(std::floor((binaryExponent - 1) * 0.30102999566398119521));
    if (e + 1 >= 0 && e + 1 <= 22 && magnitude >= kExactPow10[e + 1])
        ++e;
    for (int tries = 0; tries < 4; ++tries) {
        u128 scaled = 0;
        if (!scaleAndRound(m, q, significant - 1 - e, scaled))
            break;
        if (scaled >= kPow10[significant]) {
            ++e; // also when rounding carried into one more digit: the next try writes 10..0
            continue;
        }
        if (scaled < kPow10[significant - 1]) {
            --e;
            continue;
        }
        return {uint64_t(scaled), e - (significant - 1)};
    }
    return printedDigits(magnitude, significant);
}

double scaledValue(uint64_t digits, int exponent)
{
    // One operation on two exact doubles is correctly rounded.
    if (digits < (uint64_t(1) << 53)) {
        if (exponent >= 0 && exponent <= 22)
            return double(digits) * kExactPow10[exponent];
        if (exponent < 0 && exponent >= -22)
            return double(digits) / kExactPow10[-exponent];
    }
    const std::string s = std::to_string(digits) + "e" + std::to_string(exponent);
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

} // namespace common
