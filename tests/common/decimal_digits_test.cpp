// The integer decimal digits and the money rounding built on them give exactly what the text
// route gives: printf's "%.*e" digits, and the rounding of those digits half away from zero.
#include "common/decimal_digits.h"
#include "common/numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace common;

namespace {

// The digits as printf writes them.
ScaledDigits printed(double magnitude, int significant)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, magnitude);
    ScaledDigits d;
    const char *p = buf;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            d.digits = d.digits * 10 + uint64_t(*p - '0');
    d.exponent = std::atoi(p + 1) - (significant - 1);
    return d;
}

// Money rounding through text: write 15 significant digits, round the digit string half away
// from zero, read the result back.
double roundedThroughText(int decimals, double value)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string digits;
    const char *p = buf;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            digits += *p;
    int exponent = std::atoi(p + 1) + 1; // value = 0.digits * 10^exponent
    const int keep = exponent + decimals;
    if (keep < 0) {
        digits.clear();
    } else if (keep < int(digits.size())) {
        const bool up = digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep));
        int i = keep - 1;
        while (up && i >= 0 && digits[size_t(i)] == '9')
            digits[size_t(i--)] = '0';
        if (up && i >= 0)
            ++digits[size_t(i)];
        else if (up) {
            digits.insert(digits.begin(), '1');
            ++exponent;
        }
    }
    double v = 0;
    if (!digits.empty()) {
        const std::string s = "0." + digits + "e" + std::to_string(exponent);
        std::from_chars(s.data(), s.data() + s.size(), v);
    }
    return std::signbit(value) ? -v : v;
}

bool sameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// Values where rounding is easy to get wrong: half kopecks and half roubles (most of them not
// exact in binary), 15 and 16 significant digits, carries through nines, 1e15 and beyond, the
// smallest and largest doubles.
std::vector<double> hardValues()
{
    std::vector<double> v = {0.5,
                             1.5,
                             2.5,
                             0.05,
                             0.005,
                             0.015,
                             1.005,
                             1.015,
                             2.675,
                             1.445,
                             8.345,
                             0.125,
                             0.375,
                             1234.565,
                             160.485,
                             5000.005,
                             9999999.995,
                             99999.995,
                             0.995,
                             0.9999999999999995,
                             123456789012.345,
                             123456789012.355,
                             1234567890123.45,
                             12345678901234.5,
                             99999999999999.95,
                             999999999999999.0,
                             999999999999999.4,
                             999999999999999.5,
                             999999999999999.9,
                             1e15,
                             1e15 + 2,
                             1234567890123445.0,
                             1234567890123455.0,
                             4503599627370495.5,
                             9007199254740993.0,
                             1e16,
                             1e20,
                             1.5e20,
                             1e22,
                             1e23,
                             3.0e38,
                             1.7976931348623157e308,
                             1e-5,
                             1e-6,
                             4.9e-324,
                             2.2250738585072014e-308,
                             0.1 + 0.2,
                             1.0 / 3,
                             2.0 / 3};
    for (int k = 0; k < 2000; ++k) {
        v.push_back((k + 0.5) / 100); // half kopecks
        v.push_back(k + 0.5);         // half roubles
        v.push_back((k * 37 + 0.5) / 1000);
    }
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i)
        v.push_back(-v[i]);
    return v;
}

} // namespace

TEST(ScaledDigits, AreThePrintedDigits)
{
    std::mt19937_64 random(20251201);
    std::vector<double> values = hardValues();
    for (int i = 0; i < 40000; ++i) {
        // Any finite double, and money-like amounts.
        double bits;
        const uint64_t pattern = random() & ~(uint64_t(1) << 63);
        std::memcpy(&bits, &pattern, sizeof bits);
        if (std::isfinite(bits) && bits != 0)
            values.push_back(bits);
        values.push_back(double(random() % 10000000000) / 100);
    }
    for (double v : values) {
        if (v == 0)
            continue;
        const double mag = std::fabs(v);
        for (int significant : {1, 2, 6, 14, 15, 17, 18}) {
            const ScaledDigits ours = scaledDigits(mag, significant),
                               want = printed(mag, significant);
            ASSERT_EQ(ours.digits, want.digits) << std::hexfloat << mag << " to " << significant;
            ASSERT_EQ(ours.exponent, want.exponent) << mag << " to " << significant;
        }
    }
}

TEST(RoundValue, GivesWhatRoundingTheTextGave)
{
    std::mt19937_64 random(7);
    std::vector<double> values = hardValues();
    for (int i = 0; i < 40000; ++i) {
        values.push_back(double(int64_t(random() % 2000000000000) - 1000000000000) / 1000);
        values.push_back(std::ldexp(double(random() >> 11), int(random() % 140) - 90));
    }
    for (double v : values)
        for (int decimals : {0, 1, 2, 3, 4, 6, 10, 15, 18})
            ASSERT_TRUE(sameDouble(RoundValue(decimals, v), roundedThroughText(decimals, v)))
                << v << " to " << decimals << ": " << RoundValue(decimals, v) << " against "
                << roundedThroughText(decimals, v);
}
