#include "reports/engine/work_fields.h"

#include "reports/engine/report_columns.h"

#include "common/conversion_error.h"
#include "common/dates.h"
#include "common/numbers.h"
#include "lang/lang_error.h"
#include "xbase/codepage.h"
#include "xbase/error.h"
#include "xbase/expr_number.h"
#include "xbase/table.h"

#include <algorithm>

namespace reports {

namespace {

constexpr int kMaxCharLength = 254;
constexpr int kMaxNumberLength = 20;
constexpr int kMemoLength = 10;

// The field's text of a value: what a text or memo field keeps.
QString fieldText(const lang::Value &value)
{
    switch (value.kind()) {
    case lang::ValueKind::Text:
        return value.toQString();
    case lang::ValueKind::Number:
    case lang::ValueKind::Integer:
        return common::FormatGeneral15(value.toNumber());
    case lang::ValueKind::Date:
        return value.rawNumber() <= 1
                   ? QString()
                   : common::ShortDateText(common::DateFromDayNumber(qint64(value.rawNumber())));
    case lang::ValueKind::Logical:
        return value.rawLogical() ? QStringLiteral("X") : QString();
    case lang::ValueKind::Empty:
        break;
    }
    return {};
}

// Julian day of a date value (0 for the empty date). A text is read as a date.
int32_t fieldDate(const lang::Value &value)
{
    QDate date;
    if (value.isText()) {
        const QString text = value.toQString().trimmed();
        if (text.isEmpty() || common::IsBlankDateText(text))
            return 0;
        try {
            date = common::TextToDate(text);
        } catch (const common::ConversionError &e) {
            throw lang::ERunError::conversion(e.text());
        }
    } else if (!value.isEmpty()) {
        if (value.toDate() <= 1)
            return 0;
        date = common::DateFromDayNumber(qint64(value.toDate()));
    }
    return date.isValid() ? int32_t(date.toJulianDay()) : 0;
}

// Characters the table's code page cannot hold become '?': a work row is never refused for
// one sign in a name.
void setTextLenient(xbase::Table &table, int fieldIndex, const QString &text)
{
    try {
        table.setText(fieldIndex, text.toStdString());
    } catch (const xbase::Error &e) {
        if (e.code != xbase::ErrorCode::BadValue)
            throw;
        QString plain;
        for (QChar ch : text) {
            const bool ok = xbase::fromUtf8(QString(ch).toStdString(), table.codePage()).ok;
            plain += ok ? ch : QLatin1Char('?');
        }
        table.setText(fieldIndex, plain.toStdString());
    }
}

} // namespace

WorkField WorkFieldOf(const RunColumn &column, int index, ReportKind kind)
{
    WorkField f;
    f.name = QStringLiteral("Field") + QString::number(index);
    const QString &type = column.Type;
    if (type == QLatin1String("C")) {
        const bool keyColumn = column.KeyGroup == 1 || column.Sort == 1;
        const bool shortCut = column.CutLine != 0 && column.Len <= 50;
        if (kind == ReportKind::SRS || shortCut || keyColumn) {
            f.type = 'C';
            f.len = std::clamp(column.Len, 1, kMaxCharLength);
        } else {
            f.type = 'M';
            f.len = kMemoLength;
        }
    } else if (type == QLatin1String("N")) {
        f.type = 'N';
        f.len = std::clamp(column.Len, 1, kMaxNumberLength);
        f.dec = std::clamp(column.Dec, 0, std::max(0, f.len - 2));
    } else if (type == QLatin1String("D")) {
        f.type = 'D';
        f.len = 8;
    } else if (type == QLatin1String("L")) {
        f.type = 'L';
        f.len = 1;
    } else if (type == QLatin1String("M") || type == QLatin1String("G")) {
        f.type = 'M';
        f.len = kMemoLength;
    } else if (column.isPayTypeBreakdown()) {
        f.type = 'C';
        f.len = 1;
    } else {
        f.type = 'M';
        f.len = kMemoLength;
        f.badType = true;
    }
    return f;
}

QString GroupKeyPart(const WorkField &field)
{
    switch (field.type) {
    case 'C':
        return field.name;
    case 'N':
        return QStringLiteral("str(%1,%2,%3)").arg(field.name).arg(field.len).arg(field.dec);
    case 'D':
        return QStringLiteral("dtos(%1)").arg(field.name);
    case 'L':
        return QStringLiteral("iif(%1,\"T\",\"F\")").arg(field.name);
    default:
        return {};
    }
}

QString SortKeyPart(const WorkField &field)
{
    switch (field.type) {
    case 'C':
    case 'N':
        return GroupKeyPart(field);
    case 'D':
        // The dtoc form that reads year, month, day: dates sort as dates.
        return QStringLiteral("dtoc(%1,1)").arg(field.name);
    default:
        return {};
    }
}

QString KeyText(const WorkField &field, const lang::Value &value)
{
    switch (field.type) {
    case 'C':
        return fieldText(value).left(field.len).leftJustified(field.len, QLatin1Char(' '));
    case 'N': {
        std::string out;
        xbase::exprnum::appendStr(out, value.isEmpty() ? 0.0 : value.toNumber(), field.len,
                                  field.dec);
        return QString::fromLatin1(out);
    }
    case 'D': {
        const int32_t jdn = fieldDate(value);
        return jdn == 0 ? QString(8, QLatin1Char(' '))
                        : QDate::fromJulianDay(jdn).toString(QStringLiteral("yyyyMMdd"));
    }
    case 'L':
        return value.toCondition() ? QStringLiteral("T") : QStringLiteral("F");
    default:
        return {};
    }
}

void StoreValue(xbase::Table &table, int fieldIndex, const WorkField &field,
                const lang::Value &value)
{
    switch (field.type) {
    case 'N':
        table.setNumber(fieldIndex, value.isEmpty() ? 0.0 : value.toNumber());
        break;
    case 'L':
        table.setLogical(fieldIndex, value.toCondition());
        break;
    case 'D':
        table.setDate(fieldIndex, fieldDate(value));
        break;
    default:
        setTextLenient(table, fieldIndex, fieldText(value));
        break;
    }
}

lang::Value StoredValue(const xbase::Table &table, int fieldIndex)
{
    switch (table.fields()[size_t(fieldIndex)].type) {
    case 'N':
    case 'F':
        return lang::Value::number(table.number(fieldIndex));
    case 'L':
        return lang::Value::logical(table.logical(fieldIndex));
    case 'D': {
        const int32_t jdn = table.date(fieldIndex);
        if (jdn == 0)
            return {};
        return lang::Value::date(double(common::DayNumber(QDate::fromJulianDay(jdn))));
    }
    case 'M':
    case 'G':
        return lang::Value::fromQString(QString::fromStdString(table.memoText(fieldIndex)));
    default:
        return lang::Value::fromQString(QString::fromStdString(table.text(fieldIndex)));
    }
}

} // namespace reports
