#include "lang/value_display.h"

#include "lang/text_format.h"

#include <cmath>
#include <cstdio>

namespace lang {

namespace {

QString numberText(double v, int decimals)
{
    std::string fixed = formatFixed(v, 17, decimals);
    if (fixed.find('E') != std::string::npos)
        return QString::fromStdString(formatGeneral15(v));
    if (decimals > 0 && fixed.find('.') != std::string::npos) {
        while (fixed.back() == '0')
            fixed.pop_back();
        if (fixed.back() == '.')
            fixed.pop_back();
    }
    // Group the integer part in threes.
    size_t start = fixed[0] == '-' ? 1 : 0;
    size_t dot = fixed.find('.');
    size_t intEnd = dot == std::string::npos ? fixed.size() : dot;
    std::string grouped = fixed.substr(0, start);
    for (size_t i = start; i < intEnd; ++i) {
        grouped += fixed[i];
        size_t left = intEnd - i - 1;
        if (left > 0 && left % 3 == 0)
            grouped += ' ';
    }
    grouped += fixed.substr(intEnd);
    if (grouped.size() > 21)
        return QString::fromStdString(formatGeneral15(v));
    return QString::fromStdString(grouped);
}

QString timeText(double dayNumber)
{
    double frac = dayNumber - std::floor(dayNumber);
    long seconds = std::lround(frac * 86400.0);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", seconds / 3600 % 24, seconds / 60 % 60,
                  seconds % 60);
    return QString::fromLatin1(buf);
}

} // namespace

QString CalculatorText(const Value &value, int currencyDecimals)
{
    switch (value.kind()) {
    case ValueKind::Number:
        return numberText(value.rawNumber(), currencyDecimals);
    case ValueKind::Integer:
        return numberText(value.rawInteger(), currencyDecimals);
    case ValueKind::Logical:
        return value.rawLogical() ? QStringLiteral("Да") : QStringLiteral("Нет");
    case ValueKind::Text:
        return value.toQString();
    case ValueKind::Date: {
        double d = value.rawNumber();
        bool hasTime = d != std::floor(d);
        QString date = QString::fromStdString(formatDate(d));
        if (date.startsWith(QStringLiteral("30.12.1899")) && hasTime)
            return timeText(d);
        return hasTime ? date + ' ' + timeText(d) : date;
    }
    case ValueKind::Empty:
        break;
    }
    return {};
}

} // namespace lang
