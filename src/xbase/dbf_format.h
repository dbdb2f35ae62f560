// The .dbf file: header, field descriptors and the encoding of field values in records.
// Tables written here are FoxPro 2.x tables (version 0x03, or 0xF5 with memo fields); Visual
// FoxPro tables (0x30, 0x31) are read as well.
#pragma once

#include "xbase/codepage.h"
#include "xbase/record_source.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {

class File;

constexpr int kMaxFieldNameLength = 10;
constexpr int kMaxCharWidth = 254;
constexpr int kMaxNumericWidth = 20;
constexpr int kMaxFields = 255;
constexpr int kMaxRecordLength = 65500;
constexpr uint32_t kMaxRecords = 134217727; // the record locks must stay below the header lock
constexpr uint8_t kVersionPlain = 0x03;
constexpr uint8_t kVersionMemo = 0xF5;
constexpr uint8_t kCodePageMark866 = 0x26;
constexpr uint8_t kCodePageMark1251 = 0xC9;
constexpr char kEndOfFile = 0x1A;

struct DbfHeader
{
    uint8_t version = kVersionPlain;
    uint32_t recordCount = 0; // as stored; the file size is what counts
    uint16_t headerLength = 0;
    uint16_t recordLength = 0;
    uint8_t tableFlags = 0; // 0x01 structural index, 0x02 memo (VFP)
    uint8_t codePageMark = 0;
    std::vector<FieldInfo> fields;

    bool visualFoxPro() const { return version == 0x30 || version == 0x31 || version == 0x32; }
    bool hasMemoFields() const;
};

// Reads and checks the header; a header that cannot describe a sound table gives CorruptTable,
// an encrypted or unknown kind of table Unsupported.
DbfHeader readDbfHeader(const File &file);
// The bytes of a header for a new table (fields must have passed checkFieldDefinitions).
std::string buildDbfHeader(const DbfHeader &header);
// Writes record count and date of last update into bytes 1-7 of the header.
void writeHeaderCount(File &file, uint32_t count);

// Checks a field list for a new table and fills in offsets; names are upper-cased. Throws
// BadValue with the reason.
void checkFieldDefinitions(std::vector<FieldInfo> &fields);

// Field value codecs. Numbers: right-aligned ASCII, '.' decimal point.
// Formats `value` rounded half away from zero to `decimals`; NumericOverflow when it does not
// fit `width` (never asterisks, never silently dropped decimals).
std::string formatNumber(double value, int width, int decimals);
// The same text written into the `width` bytes at `out` (a field of a record).
void formatNumberInto(char *out, double value, int width, int decimals);
// VAL semantics: leading blanks, optional sign, digits, one '.', stops at anything else.
double parseNumber(std::string_view text);

// Dates are Julian day numbers; 0 is the empty date.
int32_t julianDay(int year, int month, int day);
void civilFromJulian(int32_t jdn, int &year, int &month, int &day);
// Day number of a calendar date in years 1..9999; 0 when the date does not exist.
int32_t validJulianDay(int year, int month, int day);
// "YYYYMMDD" -> day number; blanks or an impossible date give 0.
int32_t parseDbfDate(std::string_view text);
std::string formatDbfDate(int32_t jdn);         // "YYYYMMDD" or 8 blanks
void formatDbfDateInto(char *out, int32_t jdn); // the same into 8 bytes at `out`
// "dd.mm.yyyy" (or "YYYYMMDD") -> day number, 0 when it is not a date.
int32_t parseDisplayDate(std::string_view text);
std::string formatDisplayDate(int32_t jdn); // "dd.mm.yyyy" or "  .  .    "

bool parseLogical(char stored); // T t Y y
// Memo block number of a memo field ("" blanks or 0: no memo); -1 when the field is garbage.
int64_t parseMemoBlock(std::string_view stored);
std::string formatMemoBlock(uint32_t block, int width);

} // namespace xbase
