#include "lang/tables/base_field_values.h"

#include "lang/lang_error.h"
#include "lang/text_format.h"

#include "xbase/table.h"

#include <algorithm>
#include <cmath>

namespace lang {

namespace {

// The Julian day number of 30.12.1899, day 0 of the language.
constexpr int32_t kJulianOfDayZero = 2415019;

Value textValue(const std::string &utf8)
{
    // Latin text is the same in both code pages: no detour through Unicode.
    if (std::all_of(utf8.begin(), utf8.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return Value::text(std::string_view(utf8));
    return Value::fromQString(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

// Windows text for a field in the DOS code page. Typographic quotes and dashes, which programs
// copy from documents, have no place there: they are written in their plain forms, as the base
// generator writes them, instead of failing the whole REPLACE.
std::string utf8ForField(std::string_view cp1251)
{
    QString s = fromCp1251(cp1251);
    for (QChar &ch : s) {
        switch (ch.unicode()) {
        case 0x00AB: // «
        case 0x00BB: // »
        case 0x201E: // „
        case 0x201C: // “
        case 0x201D: // ”
            ch = QLatin1Char('"');
            break;
        case 0x2013: // –
        case 0x2014: // —
            ch = QLatin1Char('-');
            break;
        default:
            break;
        }
    }
    return s.toStdString();
}

bool isBlankDateText(std::string_view text)
{
    return text.find_first_not_of(" .") == std::string_view::npos;
}

// 0 (a blank date) for the empty value and the empty date.
int32_t julianForDateField(const Value &value)
{
    double day = 0;
    switch (value.kind()) {
    case ValueKind::Empty:
        return 0;
    case ValueKind::Text: {
        const std::string_view text = value.rawText();
        if (isBlankDateText(text))
            return 0;
        if (!parseDate(text, day))
            throw ERunError::conversion(
                QStringLiteral("Не могу преобразовать строку \"%1\" в дату").arg(fromCp1251(text)));
        break;
    }
    case ValueKind::Logical:
        throw ERunError::conversion(QStringLiteral("Логическое значение нельзя записать в дату"));
    default:
        day = std::floor(value.toDate());
        if (value.isDate() && day == kEmptyDate)
            return 0;
        break;
    }
    return JulianFromDayNumber(day);
}

} // namespace

double DayNumberFromJulian(int32_t julianDay)
{
    return julianDay == 0 ? kEmptyDate : double(julianDay - kJulianOfDayZero);
}

int32_t JulianFromDayNumber(double dayNumber)
{
    const double jdn = std::floor(dayNumber) + kJulianOfDayZero;
    if (!(jdn >= 1721426 && jdn <= 5373484)) // 01.01.0001 .. 31.12.9999
        throw ERunError::conversion(QStringLiteral("Дата вне допустимого диапазона"));
    return int32_t(jdn);
}

Value ReadFieldValue(const xbase::Table &table, int field)
{
    switch (table.fields()[size_t(field)].type) {
    case 'C':
    case 'M':
    case 'G':
        return textValue(table.text(field));
    case 'N':
    case 'F':
        return Value::number(table.number(field));
    case 'L':
        return Value::logical(table.logical(field));
    case 'D':
        return Value::date(DayNumberFromJulian(table.date(field)));
    default:
        return textValue(table.text(field));
    }
}

void WriteFieldValue(xbase::Table &table, int field, const Value &value)
{
    switch (table.fields()[size_t(field)].type) {
    case 'N':
    case 'F':
        table.setNumber(field, value.toNumber());
        break;
    case 'L':
        table.setLogical(field, value.toCondition());
        break;
    case 'D':
        table.setDate(field, julianForDateField(value));
        break;
    default:
        table.setText(field, utf8ForField(value.toText()));
        break;
    }
}

} // namespace lang
