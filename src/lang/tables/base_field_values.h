// Field values of the base's tables as the language sees them, and back.
//
// The engine keeps character data in the DOS code page and hands it over as UTF-8; the language
// holds texts in the Windows code page. Dates are Julian day numbers in the engine (0 for a blank
// date) and day numbers from 30.12.1899 in the language, whose empty date is 31.12.1899.
#pragma once

#include "lang/value.h"

namespace xbase {
class Table;
}

namespace lang {

// The value of field `field` of the table's current record, by the field's type: C and memo
// texts, N and F numbers, L logicals, D dates (a blank date is the empty date); any other type
// as its text. Throws xbase::Error on an engine failure.
Value ReadFieldValue(const xbase::Table &table, int field);

// Sets field `field` of the record being edited from the value, converted by the field's type.
// Throws ERunError when the value does not convert (a text that is no number or date) and
// xbase::Error when the field cannot hold it (too wide a number, a character the DOS code page
// lacks).
void WriteFieldValue(xbase::Table &table, int field, const Value &value);

// Julian day numbers of the engine and the language's day numbers.
double DayNumberFromJulian(int32_t julianDay);
int32_t JulianFromDayNumber(double dayNumber);

} // namespace lang
