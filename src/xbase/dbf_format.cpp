/*
 * Turns table headers and field values into C++ values and back. An opened table goes through
 * readDbfHeader, which rejects unsound field widths and works out the offsets at which the value
 * codecs are later applied. For a new table checkFieldDefinitions must run before buildDbfHeader,
 * because it sets the offsets and fixed widths that are then written out. Dates pass through a
 * Julian day number in both directions, with 0 standing for no date. The functions keep no state
 * between calls; their only shared data are constant tables.
 */
#include "xbase/dbf_format.h"

#include "xbase/error.h"
#include "xbase/file_io.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace xbase {
namespace {

// Both parts have a fixed size, so a header for 3 fields takes 32 + 3 * 32 + 1 = 129 bytes, the
// last one being the '\r' that ends the list.
constexpr int kPrefixSize = 32;
constexpr int kDescriptorSize = 32;

uint16_t le16(const unsigned char *p)
{
    return uint16_t(p[0] | p[1] << 8);
}
// Bytes are joined one by one, so neither the alignment of p nor the byte order of the machine
// matters. Each is widened before its shift, since p[3] << 24 as a signed int could run into the
// sign bit.
uint32_t le32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void putLe16(char *p, uint16_t v)
{
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}
void putLe32(char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

// Builds the error without throwing it, so that the throw stays visible at each check.
Error corrupt(const File &file, const std::string &why)
{
    return Error(ErrorCode::CorruptTable, "Таблица " + file.path() + " повреждена: " + why,
                 file.path());
}

bool knownVersion(uint8_t v)
{
    return v == 0x03 || v == 0xF5 || v == 0xFB || v == 0x30 || v == 0x31 || v == 0x32;
}

// Width rules the engine relies on when it reads or writes a field; any other width would make
// the codecs read past the field.
bool soundFieldWidth(const FieldInfo &f, bool vfp)
{
    // The reader is more lenient than checkFieldDefinitions: here decimals need only be below the
    // length, while a new field must also leave room for a digit and the point. The four-byte memo
    // width is accepted only with a Visual FoxPro version, where the block number is binary.
    switch (f.type) {
    case 'C':
        return f.length >= 1;
    case 'N':
    case 'F':
        return f.length >= 1 && f.length <= kMaxNumericWidth && f.decimals < f.length;
    case 'D':
        return f.length == 8;
    case 'L':
        return f.length == 1;
    case 'M':
    case 'G':
        return f.length == 10 || (vfp && f.length == 4);
    default:
        return f.length >= 1; // read as raw bytes only
    }
}

// Writes three bytes: year, month, day of the local date. tm_year counts from 1900, so 2024 is
// stored as 124, and tm_mon counts from 0, hence the + 1.
void putTodayInto(char *p)
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    p[0] = char(tm.tm_year % 256);
    p[1] = char(tm.tm_mon + 1);
    p[2] = char(tm.tm_mday);
}

} // namespace

// Fields of type M and G both hold block numbers of the memo file. Environment picks the version
// of a new table by this answer and opens the .fpt file only when it is true.
bool DbfHeader::hasMemoFields() const
{
    for (const FieldInfo &f : fields)
        if (f.type == 'M' || f.type == 'G')
            return true;
    return false;
}

// The fixed prefix is checked first, because its lengths decide how much is read next and how far
// the fields may reach.
DbfHeader readDbfHeader(const File &file)
{
    uint64_t fileSize = file.size();
    unsigned char prefix[kPrefixSize];
    if (fileSize < kPrefixSize)
        throw corrupt(file, "файл короче заголовка");
    file.readExact(0, prefix, kPrefixSize, int(ErrorCode::CorruptTable));
    DbfHeader h;
    h.version = prefix[0];
    if (!knownVersion(h.version))
        throw Error(ErrorCode::Unsupported,
                    "Неизвестный формат таблицы " + file.path() + " (байт версии " +
                        std::to_string(int(h.version)) + ")",
                    file.path());
    if (prefix[15] != 0)
        throw Error(ErrorCode::Unsupported,
                    "Таблица " + file.path() +
                        " зашифрована; зашифрованные таблицы не поддерживаются",
                    file.path());
    // The count is taken as stored, without a check; Environment::open compares it with the number
    // of records the file size gives.
    h.recordCount = le32(prefix + 4);
    h.headerLength = le16(prefix + 8);
    h.recordLength = le16(prefix + 10);
    h.tableFlags = prefix[28];
    h.codePageMark = prefix[29];
    // The shortest header has a prefix, one descriptor and the end mark: 32 + 32 + 1 = 65 bytes.
    // This also keeps the subtraction that sizes the descriptor buffer from wrapping.
    if (h.headerLength < kPrefixSize + kDescriptorSize + 1 || h.headerLength > fileSize)
        throw corrupt(file, "неверная длина заголовка");
    // One byte for the deletion mark and at least one for data. The length is also a divisor in
    // TableShare::refreshCount, so zero must not get through.
    if (h.recordLength < 2)
        throw corrupt(file, "неверная длина записи");

    std::string desc(h.headerLength - kPrefixSize, '\0');
    file.readExact(kPrefixSize, desc.data(), desc.size(), int(ErrorCode::CorruptTable));
    // Byte 0 of a record is its deletion mark, so the first field starts at 1. Offsets are summed
    // from the lengths; the ones stored in the descriptors are not read.
    int offset = 1;
    // The list ends at '\r' or at the end of the header, whichever comes first. Anything after the
    // '\r' is ignored.
    for (size_t pos = 0; pos < desc.size() && desc[pos] != '\r'; pos += kDescriptorSize) {
        if (pos + kDescriptorSize > desc.size())
            throw corrupt(file, "описание полей не завершено");
        const auto *d = reinterpret_cast<const unsigned char *>(desc.data() + pos);
        FieldInfo f;
        // A name takes up to 11 bytes and ends early at a zero byte. The bytes are unsigned, as
        // toupper requires.
        for (int i = 0; i < 11 && d[i]; ++i)
            f.name += char(std::toupper(d[i]));
        f.type = char(std::toupper(d[11]));
        f.length = d[16];
        f.decimals = d[17];
        f.offset = offset;
        if (f.name.empty() || !soundFieldWidth(f, h.visualFoxPro()))
            throw corrupt(file, "неверное описание поля " + std::to_string(h.fields.size() + 1));
        // The running sum is checked after each field, so an accepted field lies wholly inside the
        // record. With lengths 10 and 8 the fields start at 1 and 11, and the record needs at
        // least 19 bytes.
        offset += f.length;
        if (offset > h.recordLength)
            throw corrupt(file, "поля не умещаются в запись");
        h.fields.push_back(std::move(f));
        if (h.fields.size() > 1024)
            throw corrupt(file, "слишком много полей");
    }
    if (h.fields.empty())
        throw corrupt(file, "нет полей");
    // A VFP table carries a hidden "_NullFlags" field of type '0'; keep it out of the field list.
    std::erase_if(h.fields, [](const FieldInfo &f) { return f.type == '0'; });
    return h;
}

// The header length is computed from the field list, and header.headerLength is not consulted.
// recordLength, version and the code page mark must already be set by the caller.
std::string buildDbfHeader(const DbfHeader &header)
{
    size_t length = kPrefixSize + kDescriptorSize * header.fields.size() + 1;
    std::string out(length, '\0');
    out[0] = char(header.version);
    putTodayInto(&out[1]);
    putLe32(&out[4], header.recordCount);
    putLe16(&out[8], uint16_t(length));
    putLe16(&out[10], header.recordLength);
    out[28] = char(header.tableFlags);
    out[29] = char(header.codePageMark);
    for (size_t i = 0; i < header.fields.size(); ++i) {
        const FieldInfo &f = header.fields[i];
        char *d = &out[kPrefixSize + kDescriptorSize * i];
        // The copy has no bound of its own: checkFieldDefinitions limits names to 10 characters,
        // so the eleventh byte stays zero and ends the name.
        std::memcpy(d, f.name.data(), f.name.size());
        d[11] = f.type;
        putLe32(d + 12, uint32_t(f.offset));
        d[16] = char(f.length);
        d[17] = char(f.decimals);
    }
    out[length - 1] = '\r';
    return out;
}

// Date and count are neighbours and go out in one write; the version byte before them is left
// alone. In shared use repairTheEnd holds the header lock around this call.
void writeHeaderCount(File &file, uint32_t count)
{
    char buf[7];
    putTodayInto(buf);
    putLe32(buf + 3, count);
    file.writeAt(1, buf, sizeof buf);
}

// Changes the list in place, and may have changed part of it when it throws. Names are upper-cased
// before the duplicate test, so "Sum" and "SUM" clash.
void checkFieldDefinitions(std::vector<FieldInfo> &fields)
{
    auto bad = [](const std::string &why) { return Error(ErrorCode::BadValue, why); };
    if (fields.empty())
        throw bad("Не заданы поля таблицы");
    if (int(fields.size()) > kMaxFields)
        throw bad("Слишком много полей: " + std::to_string(fields.size()));
    int offset = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        FieldInfo &f = fields[i];
        for (char &c : f.name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        f.type = char(std::toupper(static_cast<unsigned char>(f.type)));
        // isalpha depends on the C locale and may accept letters above 127, so the separate test
        // keeps names to ASCII.
        if (f.name.empty() || !std::isalpha(static_cast<unsigned char>(f.name[0])) ||
            static_cast<unsigned char>(f.name[0]) > 127)
            throw bad("Invalid field name. Field names must begin with a letter");
        for (char c : f.name)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_') ||
                static_cast<unsigned char>(c) > 127)
                throw bad("Недопустимое имя поля " + f.name);
        if (int(f.name.size()) > kMaxFieldNameLength)
            throw bad("Имя поля " + f.name + " длиннее 10 символов");
        for (size_t j = 0; j < i; ++j)
            if (fields[j].name == f.name)
                throw bad("Поле " + f.name + " задано дважды");
        switch (f.type) {
        case 'C':
            if (f.length < 1 || f.length > kMaxCharWidth)
                throw bad("Неверная длина поля " + f.name);
            f.decimals = 0;
            break;
        case 'N':
        case 'F':
            // Decimals need two more places, for the point and one digit before it: width 5 allows
            // at most 3 decimals, as in 9.999.
            if (f.length < 1 || f.length > kMaxNumericWidth || f.decimals < 0 ||
                (f.decimals > 0 && f.decimals > f.length - 2))
                throw bad("Неверная длина поля " + f.name);
            break;
        // Types with a fixed width get it here, whatever the caller passed.
        case 'D':
            f.length = 8, f.decimals = 0;
            break;
        case 'L':
            f.length = 1, f.decimals = 0;
            break;
        case 'M':
        case 'G':
            f.length = 10, f.decimals = 0;
            break;
        default:
            throw bad("Неизвестный тип поля " + f.name + ": " + std::string(1, f.type));
        }
        f.offset = offset;
        offset += f.length;
    }
    if (offset > kMaxRecordLength)
        throw bad("Слишком длинная запись: " + std::to_string(offset));
}

namespace {

// A value that is the double nearest to a number of at most 15 digits with `decimals` places
// (most amounts: 1234.56 entered or computed in kopecks) shows those digits under the rounding
// below, which then has nothing to round: they are written at once, right to left before `at`.
// False when the value is no such number, or when its text is longer than `room`.
bool fixedPlaces(char *&at, double magnitude, int decimals, bool negative, size_t room)
{
    // The fast path covers up to 8 decimals; more go to the general rounding. `at` moves only
    // after the last check, so a false result leaves the caller's buffer position as it was.
    static const double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (decimals >= int(std::size(kScale)))
        return false;
    const double scale = kScale[decimals];
    // The value qualifies when scaling and dividing back gives the same double: 1234.56 with 2
    // places becomes 123456, and 123456 / 100 is the value again. 1234.565 fails this and is
    // rounded by the caller. Below 1e15 the scaled number has at most 15 digits.
    const double scaled = std::nearbyint(magnitude * scale);
    if (!(scaled < 1e15) || scaled / scale != magnitude || scaled == 0)
        return false;
    char digits[24];
    const size_t n =
        size_t(std::to_chars(digits, digits + sizeof digits, uint64_t(scaled)).ptr - digits);
    const size_t places = size_t(decimals);
    const size_t whole = n > places ? n - places : 1;
    if (whole + (places ? places + 1 : 0) + (negative ? 1 : 0) > room)
        return false;
    // Places beyond the available digits become zeros: 0.05 with 2 places has the single digit
    // "5", giving "05", then the point and a "0" in front.
    for (size_t i = 0; i < places; ++i)
        *--at = i < n ? digits[n - 1 - i] : '0';
    if (places)
        *--at = '.';
    if (n > places) {
        at -= whole;
        std::memcpy(at, digits, whole);
    } else {
        *--at = '0';
    }
    if (negative)
        *--at = '-';
    return true;
}

} // namespace

// Whole numbers, values that already have the wanted places, and values that need rounding take
// separate paths into the same buffer. `out` is written only at the end, so an overflow leaves the
// field unchanged.
void formatNumberInto(char *out, double value, int width, int decimals)
{
    auto overflow = [&] {
        char shown[64];
        // snprintf cuts the number to the buffer, so a huge value only shortens the message.
        std::snprintf(shown, sizeof shown, "%.*f", decimals, value);
        return Error(ErrorCode::NumericOverflow, "Число " + std::string(shown) +
                                                     " не умещается в поле шириной " +
                                                     std::to_string(width));
    };
    // NaN and infinity have no digits to store and are reported as overflow. This must come before
    // width is turned into an unsigned size.
    if (!std::isfinite(value) || width < 1 || decimals < 0)
        throw overflow();
    // The text is made at the end of `text`, right to left, and copied right-aligned into the
    // field: every post of a row with numbers comes here.
    char text[600];
    char *const end = text + sizeof text;
    char *at = end;
    const size_t room = std::min<size_t>(size_t(width), sizeof text);
    auto fits = [&](size_t more) { return size_t(end - at) + more <= room; };
    // The limit also keeps the cast to long long in range. Going through an integer gives -0.0 no
    // minus sign.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) { // whole numbers: no rounding
        if (!fits(size_t(decimals) + (decimals > 0 ? 1 : 0)))
            throw overflow();
        at -= decimals;
        std::memset(at, '0', size_t(decimals));
        if (decimals > 0)
            *--at = '.';
        char digits[24];
        char *last =
            std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value)).ptr;
        const size_t n = size_t(last - digits);
        if (!fits(n))
            throw overflow();
        at -= n;
        std::memcpy(at, digits, n);
    } else if (!fixedPlaces(at, std::fabs(value), decimals, value < 0, room - size_t(end - at))) {
        // Round on the 15 significant decimal digits of the value, half away from zero, so that
        // 1234.565 (binary 1234.56499...) rounds as the user wrote it.
        char sci[40]; // printf's %.14e, without printf's cost
        *std::to_chars(sci, sci + sizeof sci - 1, std::fabs(value), std::chars_format::scientific,
                       14)
             .ptr = '\0';
        // The text has the form d.dddddddddddddde+XX: the first digit, a skipped point, then 14
        // more digits.
        char digits[15];
        digits[0] = sci[0];
        std::memcpy(digits + 1, sci + 2, 14);
        const int exponent = std::atoi(std::strchr(sci, 'e') + 1);
        const int intDigits = exponent + 1; // digits before the point (may be <= 0)
        if (intDigits > width)
            throw overflow(); // its whole part alone is wider
        // Number of leading digits that survive the rounding. For 1234.565 with 2 decimals the
        // exponent is 3, so intDigits is 4 and keep is 6: "123456" stays, the next digit 5 rounds
        // it up to "123457", and the result is 1234.57.
        const int keep = intDigits + decimals;
        // The digits of the rounded value scaled by 10^decimals, at least decimals + 1 of them
        // (leading zeros), at the end of `kept`.
        char kept[sizeof text + 2];
        char *const keptEnd = kept + sizeof kept;
        char *k = keptEnd;
        if (keep >= 0) {
            const int fromDigits = std::min(keep, 15);
            // Only 15 digits are known, so places beyond them are filled with zeros: 1e16 without
            // decimals needs 17 digits, 15 from the text and 2 zeros.
            const int zeros = keep - fromDigits;
            // The extra byte is for the digit a carry may put in front.
            if (size_t(keep) + 1 > sizeof kept)
                throw overflow();
            k -= zeros;
            std::memset(k, '0', size_t(zeros));
            k -= fromDigits;
            std::memcpy(k, digits, size_t(fromDigits));
            const bool up = keep < 15 && digits[keep] >= '5';
            // No digit survives, but the first one still decides the rounding: 0.06 with 1 decimal
            // gives 0.1, while 0.04 gives 0.0. With a negative keep the value is below a tenth of
            // the last place and becomes zero.
            if (keep == 0)
                *--k = up ? '1' : '0';
            else if (up) {
                char *d = keptEnd - 1;
                // The carry runs left through the nines. 9.996 with 2 decimals keeps "999", which
                // turns into "000" and gets a leading 1, giving 10.00.
                while (d >= k && *d == '9')
                    *d-- = '0';
                if (d < k)
                    *--k = '1';
                else
                    ++*d;
            }
        } else {
            *--k = '0';
        }
        // Guarantees one digit before the point: 0.0046 with 3 decimals keeps "5" after rounding
        // and is padded to "0005", that is 0.005.
        while (keptEnd - k < decimals + 1)
            *--k = '0';
        // A negative value that rounds to zero loses its sign: -0.004 with 2 decimals is written
        // as 0.00.
        bool zero = true;
        for (const char *d = k; d < keptEnd && zero; ++d)
            zero = *d == '0';
        // The fraction, then the whole part without its leading zeros (one kept), then the sign.
        char *const point = keptEnd - decimals;
        if (decimals > 0) {
            if (!fits(size_t(decimals) + 1))
                throw overflow();
            at -= decimals;
            std::memcpy(at, point, size_t(decimals));
            *--at = '.';
        }
        const char *whole = k;
        while (whole + 1 < point && *whole == '0')
            ++whole;
        const size_t n = size_t(point - whole);
        // Digits and sign are tested together, before either is written.
        if (!fits(n + (value < 0 && !zero ? 1 : 0)))
            throw overflow();
        at -= n;
        std::memcpy(at, whole, n);
        if (value < 0 && !zero)
            *--at = '-';
    }
    const size_t n = size_t(end - at);
    // n cannot exceed width, since each path checked its text against the room, so the padding
    // length does not wrap.
    std::memset(out, ' ', size_t(width) - n);
    std::memcpy(out + (size_t(width) - n), at, n);
}

std::string formatNumber(double value, int width, int decimals)
{
    // A negative width gives an empty buffer here, and formatNumberInto then throws before
    // touching it.
    std::string out(size_t(std::max(width, 0)), ' ');
    formatNumberInto(out.data(), value, width, decimals);
    return out;
}

// Collects the digits into one integer and applies the power of ten once at the end: " -12.50"
// gives mantissa 1250 and scale 2, so -12.5. Text without digits gives zero, and "1.5e3" stops at
// the letter and gives 1.5.
double parseNumber(std::string_view text)
{
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Every number field of every row read passes here: the whole part and the fraction are
    // two tight loops over the digits.
    const char *p = text.data(), *const end = p + text.size();
    while (p < end && *p == ' ')
        ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    uint64_t mantissa = 0;
    int digits = 0, scale = 0;
    // Characters below '0' wrap to large unsigned values, so the single test <= 9 rejects both
    // sides.
    auto digitAt = [](const char *c) { return unsigned(static_cast<unsigned char>(*c)) - '0'; };
    for (unsigned d; p < end && (d = digitAt(p)) <= 9; ++p) {
        // Nineteen digits always fit in 64 bits. Leading zeros do not count, because `digits`
        // grows only once the mantissa is non-zero.
        if (digits < 19) {
            mantissa = mantissa * 10 + d;
            digits += mantissa != 0;
        } else {
            --scale; // beyond 19 significant digits: keep the magnitude only
        }
    }
    if (p < end && *p == '.') {
        for (unsigned d; ++p < end && (d = digitAt(p)) <= 9;) {
            // Further fraction digits are dropped without changing the scale, as they are below
            // the precision kept.
            if (digits < 19) {
                mantissa = mantissa * 10 + d;
                digits += mantissa != 0;
                ++scale;
            }
        }
    }
    double v = double(mantissa);
    // Powers of ten up to 1e22 are exact doubles, so one division rounds only once; multiplying by
    // 0.01 would bring in the error of 0.01 itself. Larger scales arise from fractions with many
    // leading zeros.
    if (scale > 0)
        v = scale <= 22 ? v / kPow10[scale] : v * std::pow(10.0, -scale);
    else if (scale < 0)
        v *= std::pow(10.0, -scale);
    return negative ? -v : v;
}

// Counts years from March, so that a leap day comes last and does not shift the months before it.
// January and February belong to the previous year (a = 1). For 1 January 2000, y is 6799 and m is
// 10, and the result is 2451545. The date is not checked here.
int32_t julianDay(int year, int month, int day)
{
    int a = (14 - month) / 12;
    int y = year + 4800 - a;
    int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// Undoes julianDay by peeling off centuries, then years, then months counted from March. Month
// indexes 10 and 11 are January and February, for which m / 10 adds the year back. 2451545 gives b
// = 67, d = 99, e = 306, m = 10, that is 1 January 2000.
void civilFromJulian(int32_t jdn, int &year, int &month, int &day)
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

// The range test lets only months 1 to 12 reach the formula; converting back then finds days the
// month lacks. 29 February 2023 returns as 1 March and gives 0.
int32_t validJulianDay(int y, int m, int d)
{
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31)
        return 0;
    // A day past the month's end (31 April) comes back as another date.
    int32_t jdn = julianDay(y, m, d);
    int yy, mm, dd;
    civilFromJulian(jdn, yy, mm, dd);
    return yy == y && mm == m && dd == d ? jdn : 0;
}

namespace {

bool allDigits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Has no checks of its own: callers pass at most four characters that allDigits has accepted, so
// the result cannot overflow.
int toInt(std::string_view s)
{
    int v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

} // namespace

// The length is tested first, so the substr calls stay in range. Eight blanks fail the digit test
// and give 0, the empty date that formatDbfDateInto writes as blanks.
int32_t parseDbfDate(std::string_view text)
{
    if (text.size() != 8 || !allDigits(text))
        return 0;
    return validJulianDay(toInt(text.substr(0, 4)), toInt(text.substr(4, 2)),
                          toInt(text.substr(6, 2)));
}

namespace {

// `value` (0 <= value < 10^width) as exactly `width` decimal digits.
void putDigits(char *out, int value, int width)
{
    // Fills from the right and pads with zeros: 7 in width 2 gives "07".
    for (int i = width - 1; i >= 0; --i, value /= 10)
        out[i] = char('0' + value % 10);
}

} // namespace

// Writes exactly 8 bytes and no terminating zero, so it can work directly inside a record.
void formatDbfDateInto(char *out, int32_t jdn)
{
    if (jdn <= 0) {
        std::memset(out, ' ', 8);
        return;
    }
    int y, m, d;
    civilFromJulian(jdn, y, m, d);
    if (y < 0 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", y % 10000, m, d);
        std::memset(out, ' ', 8);
        std::memcpy(out, buf, std::min<size_t>(8, std::strlen(buf)));
        return;
    }
    putDigits(out, y, 4); // every post of a row with a date comes here
    putDigits(out + 4, m, 2);
    putDigits(out + 6, d, 2);
}

std::string formatDbfDate(int32_t jdn)
{
    char out[8];
    formatDbfDateInto(out, jdn);
    return std::string(out, 8);
}

int32_t parseDisplayDate(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // Eight digits are read year first: "31122024" means year 3112, month 20, and gives 0.
    if (text.size() == 8 && allDigits(text))
        return parseDbfDate(text);
    // The length test guards the fixed positions. The empty form "  .  .    " is down to 4
    // characters after trimming, so it ends as 0.
    if (text.size() == 10 && text[2] == '.' && text[5] == '.' && allDigits(text.substr(0, 2)) &&
        allDigits(text.substr(3, 2)) && allDigits(text.substr(6, 4)))
        return validJulianDay(toInt(text.substr(6, 4)), toInt(text.substr(3, 2)),
                              toInt(text.substr(0, 2)));
    return 0;
}

std::string formatDisplayDate(int32_t jdn)
{
    if (jdn <= 0)
        return "  .  .    ";
    int y, m, d;
    civilFromJulian(jdn, y, m, d);
    if (y < 0 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y % 10000);
        return buf;
    }
    // The template supplies the dots, and only the digits are overwritten.
    std::string out = "00.00.0000";
    putDigits(out.data(), d, 2);
    putDigits(out.data() + 3, m, 2);
    putDigits(out.data() + 6, y, 4);
    return out;
}

// Anything else, a blank included, reads as false.
bool parseLogical(char stored)
{
    return stored == 'T' || stored == 't' || stored == 'Y' || stored == 'y';
}

// Text numbers must be right-aligned: "        12" gives 12, "12        " gives -1, and a blank
// field gives 0.
int64_t parseMemoBlock(std::string_view stored)
{
    if (stored.size() == 4) { // Visual FoxPro: a binary block number
        auto *p = reinterpret_cast<const unsigned char *>(stored.data());
        return le32(p);
    }
    int64_t block = 0;
    bool seenDigit = false;
    for (char c : stored) {
        if (c == ' ' || c == '\0') {
            if (seenDigit && c == ' ')
                return -1; // blanks after digits: not a right-aligned number
            continue;
        }
        if (c < '0' || c > '9')
            return -1;
        seenDigit = true;
        block = block * 10 + (c - '0');
        // Tested after each digit, so a long run of digits is refused well before the 64-bit sum
        // could overflow.
        if (block > 0xFFFFFFFFLL)
            return -1;
    }
    return block;
}

// Block 0 becomes blanks in a text field, which parseMemoBlock reads back as 0. The width must
// hold the digits or the padding length wraps; a 32-bit number has at most 10, the width given to
// new memo fields.
std::string formatMemoBlock(uint32_t block, int width)
{
    if (width == 4) {
        std::string out(4, '\0');
        putLe32(out.data(), block);
        return out;
    }
    if (block == 0)
        return std::string(size_t(width), ' ');
    std::string digits = std::to_string(block);
    return std::string(size_t(width) - digits.size(), ' ') + digits;
}

} // namespace xbase
