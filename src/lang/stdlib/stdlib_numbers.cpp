// Standard functions on numbers: trigonometry and logarithms with domain checks, rounding, MOD,
// FACTOR, RAND, the number-to-text forms (STRZERO, STRNONE, TRANSFORM) and EMPTY, VAL, HEX,
// BIN, OCT. Rounding and reading numbers go through the common procedures so that a number
// rounds and reads the same in the language as in the rest of the program.
#include "lang/stdlib/stdlib_numbers.h"
#include "lang/stdlib/stdlib_groups.h"

#include "common/numbers.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <random>

namespace lang {

namespace stdlib {

double roundDecimals(double x, int decimals)
{
    double r = 0;
    if (decimals >= 0) {
        r = common::RoundValue(std::min(decimals, 18), x);
    } else if (decimals >= -308) {
        // Tens, hundreds, ...: round the number of whole tens (hundreds, ...) and scale back.
        const double scale = std::pow(10.0, -decimals);
        r = common::RoundValue(0, x / scale) * scale;
    }
    return r == 0 ? 0.0 : r; // never "-0"
}

std::string zeroPaddedNumber(double x, int width, int decimals)
{
    std::string s = formatFixed(x, width < 1 ? 1 : width, decimals);
    if (int(s.size()) >= width)
        return s;
    const size_t zeros = size_t(width) - s.size();
    // The sign stays in front of the digits: -5 to width 3 is "-05".
    const size_t at = (!s.empty() && s[0] == '-') ? 1 : 0;
    s.insert(at, zeros, '0');
    return s;
}

namespace {

bool isCopiedPictureChar(char c)
{
    return c == ' ' || c == ',' || c == '/' || c == ':' || c == '\\' || c == '^' || c == '~';
}

bool isDigitMark(char c)
{
    return c == '#' || c == '9' || c == 'N' || c == 'X';
}

// The whole part: the picture from its end backwards, digits from the number's last one.
std::string transformWhole(std::string_view digits, std::string_view picture)
{
    std::string out;
    size_t left = digits.size();
    for (size_t p = picture.size(); p-- > 0 && left > 0;) {
        const char c = picture[p];
        if (isCopiedPictureChar(c))
            out.push_back(c);
        else if (isDigitMark(c))
            out.push_back(digits[--left]);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// The fraction part: a digit mark at place i of the picture takes the fraction digit at place
// i; digits are cut, never rounded.
std::string transformFraction(std::string_view digits, std::string_view picture)
{
    std::string out;
    size_t used = 0;
    for (size_t p = 0; p < picture.size() && used < digits.size(); ++p) {
        const char c = picture[p];
        if (isCopiedPictureChar(c)) {
            out.push_back(c);
        } else if (isDigitMark(c)) {
            ++used;
            if (p < digits.size())
                out.push_back(digits[p]);
        }
    }
    return out;
}

} // namespace

std::string transformValue(const Value &value, std::string_view picture)
{
    if (!value.isNumeric())
        return value.toText();
    const std::string number = formatGeneral15(value.toNumber());
    if (number.size() > picture.size()) {
        std::string stars(picture);
        std::replace(stars.begin(), stars.end(), '9', '*');
        return stars;
    }
    const size_t numberDot = number.find('.');
    const size_t pictureDot = picture.find('.');
    const std::string_view n(number);
    const std::string_view wholeDigits = n.substr(0, numberDot);
    const std::string_view fractionDigits =
        numberDot == std::string::npos ? std::string_view() : n.substr(numberDot + 1);
    const std::string_view wholePicture = picture.substr(0, pictureDot);
    const std::string_view fractionPicture =
        pictureDot == std::string::npos ? std::string_view() : picture.substr(pictureDot + 1);

    std::string out = transformWhole(wholeDigits, wholePicture);
    if (numberDot != std::string::npos)
        out += '.' + transformFraction(fractionDigits, fractionPicture);
    return out;
}

} // namespace stdlib

namespace {

using stdlib::checkedNumber;

double num(const CallContext &c, int i)
{
    return c.arg(i).toNumber();
}

Value domainChecked(const char *name, double v)
{
    return checkedNumber(v, name);
}

Value sinBody(CallContext &c)
{
    return Value::number(std::sin(num(c, 0)));
}
Value cosBody(CallContext &c)
{
    return Value::number(std::cos(num(c, 0)));
}
Value tanBody(CallContext &c)
{
    return domainChecked("TAN", std::tan(num(c, 0)));
}
Value asinBody(CallContext &c)
{
    return domainChecked("ASIN", std::asin(num(c, 0)));
}
Value acosBody(CallContext &c)
{
    return domainChecked("ACOS", std::acos(num(c, 0)));
}
Value sinhBody(CallContext &c)
{
    return domainChecked("SINH", std::sinh(num(c, 0)));
}
Value coshBody(CallContext &c)
{
    return domainChecked("COSH", std::cosh(num(c, 0)));
}
Value tanhBody(CallContext &c)
{
    return Value::number(std::tanh(num(c, 0)));
}
Value hypotBody(CallContext &c)
{
    return domainChecked("HYPOT", std::hypot(num(c, 0), num(c, 1)));
}
Value dtorBody(CallContext &c)
{
    return domainChecked("DTOR", num(c, 0) * 0.017453292519943295769);
}
Value rtodBody(CallContext &c)
{
    return domainChecked("RTOD", num(c, 0) * 57.295779513082320877);
}
Value piBody(CallContext &)
{
    return Value::number(3.1415926535897932385);
}

Value log2Body(CallContext &c)
{
    const double x = num(c, 0);
    return domainChecked("LOG2", x > 0 ? std::log2(x) : NAN);
}

Value lognBody(CallContext &c)
{
    const double base = num(c, 0), x = num(c, 1);
    if (base <= 0 || x <= 0)
        return domainChecked("LOGN", NAN);
    const double lnBase = std::log(base);
    if (lnBase == 0)
        throw ERunError::zeroDivide();
    return domainChecked("LOGN", std::log(x) / lnBase);
}

// A whole number of the 32-bit range, or the platform's conversion error.
int32_t wholeResult(double v)
{
    if (!(v >= double(std::numeric_limits<int32_t>::min()) &&
          v <= double(std::numeric_limits<int32_t>::max())))
        throw ERunError::conversion(QStringLiteral("Число %1 вне диапазона целых чисел")
                                        .arg(QString::fromStdString(formatGeneral15(v))));
    return int32_t(v);
}

Value ceilingBody(CallContext &c)
{
    return Value::integer(wholeResult(std::ceil(num(c, 0))));
}
Value floorBody(CallContext &c)
{
    return Value::integer(wholeResult(std::floor(num(c, 0))));
}

Value signBody(CallContext &c)
{
    const double x = num(c, 0);
    return Value::integer(x > 0 ? 1 : x < 0 ? -1 : 0);
}

Value roundBody(CallContext &c)
{
    const int decimals = c.argc > 1 ? c.arg(1).toInteger() : 0;
    return Value::number(stdlib::roundDecimals(num(c, 0), decimals));
}

Value modBody(CallContext &c)
{
    const double a = num(c, 0), b = num(c, 1);
    if (b == 0)
        throw ERunError::zeroDivide();
    return checkedNumber(a - b * std::trunc(a / b), "MOD");
}

Value factorBody(CallContext &c)
{
    const double n = std::nearbyint(num(c, 0)); // halves to the even one
    double product = 1;
    for (double k = 2; k <= n; ++k) {
        product *= k;
        if (!std::isfinite(product))
            throw ERunError::overflow();
    }
    return Value::number(product);
}

// One generator for the whole process, seeded once: re-seeding from the clock on every call
// gave the same "random" number to every call within one clock tick.
std::mt19937_64 &randomEngine()
{
    static std::mt19937_64 engine(
        std::random_device{}() ^
        uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    return engine;
}

Value randBody(CallContext &c)
{
    const int32_t n = c.arg(0).toInteger();
    if (n == 0)
        return Value::number(std::uniform_real_distribution<double>(0.0, 1.0)(randomEngine()));
    const int64_t high = n > 0 ? int64_t(n) - 1 : 0;
    const int64_t low = n > 0 ? 0 : int64_t(n) + 1;
    return Value::number(double(std::uniform_int_distribution<int64_t>(low, high)(randomEngine())));
}

Value strzeroBody(CallContext &c)
{
    const int32_t width = c.arg(1).toInteger();
    const int32_t decimals = c.argc > 2 ? c.arg(2).toInteger() : 0;
    stdlib::checkTextLength(double(width) + std::max(decimals, 0));
    return Value::text(stdlib::zeroPaddedNumber(num(c, 0), width, decimals));
}

Value strnoneBody(CallContext &c)
{
    return Value::text(formatGeneral15(common::RoundValue(10, num(c, 0))));
}

Value transformBody(CallContext &c)
{
    return Value::text(stdlib::transformValue(c.arg(0), stdlib::textArg(c, 1)));
}

Value emptyBody(CallContext &c)
{
    const Value &v = c.arg(0);
    switch (v.kind()) {
    case ValueKind::Number:
    case ValueKind::Integer:
        return Value::logical(v.toNumber() == 0);
    case ValueKind::Logical:
        return Value::logical(false);
    case ValueKind::Text: {
        for (unsigned char ch : v.rawText())
            if (ch > ' ')
                return Value::logical(false);
        return Value::logical(true);
    }
    case ValueKind::Date:
        return Value::logical(std::floor(v.rawNumber()) == kEmptyDate);
    case ValueKind::Empty:
        break;
    }
    return Value::logical(true);
}

// Keeps a leading '-', the digits and the decimal points of the trimmed text; more than one
// point gives 0. What is kept is read as the common procedure reads numbers.
Value valBody(CallContext &c)
{
    const stdlib::TextArg s = stdlib::textArg(c, 0);
    size_t b = 0, e = s.size();
    while (b < e && (unsigned char)s[b] <= ' ')
        ++b;
    while (e > b && (unsigned char)s[e - 1] <= ' ')
        --e;
    std::string kept; // a number's few characters stay in the string itself
    int points = 0;
    auto keep = [&](char ch) { kept.push_back(ch); };
    for (size_t i = b; i < e; ++i) {
        const char ch = s[i];
        if ((ch == '-' && i == b) || isDigit((unsigned char)ch))
            keep(ch);
        else if (ch == '.') {
            keep(ch);
            ++points;
        }
    }
    if (points > 1)
        return Value::number(0);
    return Value::number(common::BytesToNumber(kept));
}

Value hexBody(CallContext &c)
{
    return checkedNumber(common::HexToNumber(fromCp1251(stdlib::textArg(c, 0))), "HEX");
}
Value binBody(CallContext &c)
{
    return checkedNumber(common::BinToNumber(fromCp1251(stdlib::textArg(c, 0))), "BIN");
}
Value octBody(CallContext &c)
{
    return checkedNumber(common::OctToNumber(fromCp1251(stdlib::textArg(c, 0))), "OCT");
}

} // namespace

void registerStdNumberFunctions(BodyTable &t)
{
    t.standard("SIN", sinBody);
    t.standard("COS", cosBody);
    t.standard("TAN", tanBody);
    t.standard("ASIN", asinBody);
    t.standard("ACOS", acosBody);
    t.standard("SINH", sinhBody);
    t.standard("COSH", coshBody);
    t.standard("TANH", tanhBody);
    t.standard("HYPOT", hypotBody);
    t.standard("DTOR", dtorBody);
    t.standard("RTOD", rtodBody);
    t.standard("PI", piBody);
    t.standard("LOG2", log2Body);
    t.standard("LOGN", lognBody);
    t.standard("CEILING", ceilingBody);
    t.standard("FLOOR", floorBody);
    t.standard("SIGN", signBody);
    t.standard("ROUND", roundBody);
    t.standard("MOD", modBody);
    t.standard("FACTOR", factorBody);
    t.standard("RAND", randBody);
    t.standard("STRZERO", strzeroBody);
    t.standard("STRNONE", strnoneBody);
    t.standard("TRANSFORM", transformBody);
    t.standard("EMPTY", emptyBody);
    t.standard("VAL", valBody);
    t.standard("HEX", hexBody);
    t.standard("BIN", binBody);
    t.standard("OCT", octBody);
}

} // namespace lang
