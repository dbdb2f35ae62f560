// Dates as xBase expressions see them: Julian day numbers (0 = the empty date), written
// YYYYMMDD in D fields and DD.MM.YYYY as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xbase::jdn {

// Day number of a calendar date (proleptic Gregorian); 0 when the date does not exist.
int32_t fromYmd(int year, int month, int day);
// Calendar date of a day number (> 0).
void toYmd(int32_t jdn, int &year, int &month, int &day);

// "YYYYMMDD" (the bytes of a D field) -> day number; 0 for blanks or anything invalid.
int32_t fromDtos(std::string_view bytes);
// Appends "YYYYMMDD", or 8 blanks for the empty date.
void appendDtos(std::string &out, int32_t jdn);
// Appends "DD.MM.YYYY", or "  .  .    " for the empty date.
void appendDtoc(std::string &out, int32_t jdn);
// "DD.MM.YYYY" (also "D.M.YY", two-digit years as 19YY) -> day number; 0 when invalid.
int32_t fromDtoc(std::string_view text);

} // namespace xbase::jdn
