/*
 * Decides how each column of a list is shown and produces the text of its cells. BuildColumns goes
 * through the layout once, asks ChooseDisplay for each column's display and stores it with the
 * field's index in a ColumnPlan; CellText then needs just the plan and the current row. The
 * indexes are those of the table given to BuildColumns, so CellText must be given a table with the
 * same fields. The spravMap that BuildColumns gathers has to come back through CellContext, as
 * mapped columns find their book in it.
 */
#include "lists/model/cell_display.h"

#include "lists/model/name_cache.h"

#include "data/display_texts.h"

#include "common/numbers.h"
#include "xbase/table.h"

#include <QDate>

namespace lists {

namespace {

constexpr int kRuleColumns = 50; // the colour rules name grid columns 1..50
constexpr int kCodeColumnWidth = 20;

// Field names are compared without regard to case, whereas kindIn and the other list kind tests
// need the exact upper-case spelling.
bool is(const QString &value, const char *name)
{
    return value.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool kindIn(const QString &kind, std::initializer_list<const char *> kinds)
{
    for (const char *k : kinds)
        if (kind == QLatin1String(k))
            return true;
    return false;
}

bool isNumeric(QChar type)
{
    return type == QLatin1Char('N') || type == QLatin1Char('F');
}

Qt::Alignment alignmentOf(CellDisplay display, QChar type)
{
    switch (display) {
    case CellDisplay::VopSigned:
        return Qt::AlignRight | Qt::AlignVCenter;
    case CellDisplay::Logical:
        return Qt::AlignCenter;
    // These show names or months, so they stand to the left even when the field itself is numeric.
    case CellDisplay::VopName:
    case CellDisplay::EmployeeName:
    case CellDisplay::MonthKey:
    case CellDisplay::MappedBook:
    case CellDisplay::NumericBook:
    case CellDisplay::TextBook:
        return Qt::AlignLeft | Qt::AlignVCenter;
    default: // the grid's own: numbers to the right, the rest to the left
        return (isNumeric(type) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
}

// The field's text as the grid shows it without a display of its own.
QString generalText(const ColumnPlan &c, const xbase::Table &row)
{
    const int i = c.fieldIndex;
    if (isNumeric(c.type))
        return common::FormatFixed(c.length, c.decimals, QLatin1Char('.'), row.number(i), true);
    // A day number of 0 stands for an empty date and gives an empty cell; 2451545 gives
    // "01.01.2000".
    if (c.type == QLatin1Char('D')) {
        const int32_t jdn = row.date(i);
        return jdn == 0 ? QString()
                        : QDate::fromJulianDay(jdn).toString(QStringLiteral("dd.MM.yyyy"));
    }
    // ChooseDisplay gives type L a display of its own, so this serves group rows, where CellText
    // comes here whatever the display.
    if (c.type == QLatin1Char('L'))
        return data::TableGetText(row.logical(i));
    QString text = QString::fromStdString(row.text(i));
    // A memo shows its first line, whichever line end it uses: "one\r\ntwo" is cut to "one\r" at
    // the LF and then to "one" at the CR.
    if (c.type == QLatin1Char('M') || c.type == QLatin1Char('G'))
        text = text.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0);
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

QString bookText(const ColumnPlan &c, const xbase::Table &row, const CellContext &ctx)
{
    const int i = c.fieldIndex;
    const bool numeric = isNumeric(c.type);
    // The field's number is cut to a whole code, and exactly one of code and text is filled,
    // according to the field's type. A mapped book accepts either; the other two displays are
    // chosen by type beforehand.
    const qint64 code = numeric ? qint64(row.number(i)) : 0;
    const QString text = numeric ? QString() : QString::fromStdString(row.text(i));
    switch (c.display) {
    case CellDisplay::MappedBook:
        return numeric ? data::TableGetSpravM(c.field, code, ctx.spravMap, ctx.lookup)
                       : data::TableGetSpravM(c.field, text, ctx.spravMap, ctx.lookup);
    case CellDisplay::NumericBook:
        return data::TableGetSprav(c.field, code, ctx.lookup);
    default:
        return data::TableGetSpravC(c.field, text, ctx.lookup);
    }
}

} // namespace

// The order of the tests decides. VOP in a ZAR list is shown signed even if the layout gives it a
// reference book, and a type L field is shown as a flag before its book is considered.
CellDisplay ChooseDisplay(const data::ListColumn &column, const QString &listKind)
{
    const QString &f = column.name;
    const QChar type = column.fieldType;
    if (is(f, "TN"))
        return CellDisplay::Tn;
    if (is(f, "ID") && listKind == QLatin1String("KADRS"))
        return CellDisplay::OrderKind;
    if (is(f, "DTTAR") && type == QLatin1Char('D'))
        return CellDisplay::MonthOfDate;
    if (is(f, "VOP") && kindIn(listKind, {"ZAR", "ARC"}))
        return CellDisplay::VopSigned;
    if (is(f, "NP") && kindIn(listKind, {"ZAR", "ARC", "ZARVED"}))
        return CellDisplay::VopName;
    if (is(f, "LABEL") && listKind == QLatin1String("ARC"))
        return CellDisplay::EmployeeName;
    if (is(f, "MES") && kindIn(listKind, {"ARC", "VED"}))
        return CellDisplay::MonthKey;
    if (type == QLatin1Char('L'))
        return CellDisplay::Logical;
    if (column.useSprav) {
        const QString book = column.sprav.trimmed();
        // A book that is blank or named like the field, in any case, counts as the field's own.
        // Only then does the type matter: a date column without another book falls through to
        // General.
        if (!book.isEmpty() && book.compare(f, Qt::CaseInsensitive) != 0)
            return CellDisplay::MappedBook;
        if (isNumeric(type))
            return CellDisplay::NumericBook;
        if (type == QLatin1Char('C'))
            return CellDisplay::TextBook;
    }
    return CellDisplay::General;
}

ListColumns BuildColumns(const std::vector<data::ListColumn> &layout, const xbase::Table &table,
                         const QString &listKind, bool codeColumn, const QString &codeField)
{
    ListColumns out;
    const auto addField = [&](const QString &field) {
        // Grows in step with plans, so a field's position here is its grid column; columns past
        // the fiftieth are shown but get no entry.
        if (out.columnFields.size() < size_t(kRuleColumns))
            out.columnFields.push_back(field);
    };
    if (codeColumn) {
        ColumnPlan code;
        code.field = codeField;
        code.fieldIndex = table.fieldIndex(codeField.toStdString());
        code.width = kCodeColumnWidth;
        code.display = CellDisplay::Code;
        code.alignment = Qt::AlignCenter;
        out.plans.push_back(code);
        // The empty entry holds the place, so with a code column the first layout field is grid
        // column 2.
        addField(QString()); // the rules never name the code column
    }
    for (const data::ListColumn &c : layout) {
        const int index = table.fieldIndex(c.name.toStdString());
        // Inactive columns and those the table lacks leave no gap, so a plan's position can differ
        // from the column's position in the layout.
        if (!c.active || index < 0)
            continue;
        ColumnPlan plan;
        plan.field = c.name;
        plan.fieldIndex = index;
        plan.type = c.fieldType;
        plan.length = c.length;
        plan.decimals = c.decimals;
        plan.caption = c.caption;
        // A negative width becomes 0, which leaves the width to the view.
        plan.width = std::max(0, c.width);
        plan.display = ChooseDisplay(c, listKind);
        plan.alignment = alignmentOf(plan.display, plan.type);
        // A kept column's cells lie under the view that keeps them in place: not typed into.
        plan.readOnly =
            c.readOnly || c.fixed || c.name.compare(QLatin1String("TN"), Qt::CaseInsensitive) == 0;
        plan.fixed = c.fixed;
        // The book is trimmed just as in ChooseDisplay. A field AB with book CD adds "AB,CD;".
        if (plan.display == CellDisplay::MappedBook)
            out.spravMap += c.name + QLatin1Char(',') + c.sprav.trimmed() + QLatin1Char(';');
        out.plans.push_back(plan);
        addField(c.name);
    }
    return out;
}

QString CellText(const ColumnPlan &c, const xbase::Table &row, const CellContext &ctx,
                 bool groupRow, const QString &nameField)
{
    // Comes before anything reads the row, since the index of a field the table lacks is negative.
    if (c.display == CellDisplay::Code || c.fieldIndex < 0)
        return {};
    // Tested before the display, so the name in a group row is the field's plain text even if the
    // column normally shows a book name.
    if (groupRow) // a group shows its name alone
        return c.field.compare(nameField, Qt::CaseInsensitive) == 0 ? generalText(c, row)
                                                                    : QString();
    const int i = c.fieldIndex;
    switch (c.display) {
    case CellDisplay::Tn: {
        const qint64 tn = qint64(row.number(i));
        return tn == 0 ? QString() : QString::number(tn);
    }
    case CellDisplay::OrderKind:
        return data::TableGetKadrs(QString::fromStdString(row.text(i)).trimmed());
    case CellDisplay::MonthOfDate: {
        const int32_t jdn = row.date(i);
        return jdn == 0 ? QString() : data::TableGetDate(QDate::fromJulianDay(jdn));
    }
    case CellDisplay::VopSigned: {
        // A field of nothing but blanks is passed on as no value, which keeps it apart from a
        // stored 0.
        const bool blank = row.rawField(i).find_first_not_of(' ') == std::string_view::npos;
        return data::TableGetVop(blank ? std::nullopt : std::optional(qint64(row.number(i))),
                                 ctx.lookup);
    }
    case CellDisplay::VopName: {
        // The name comes from the row's VOP field, not from the column's own. The plan holds just
        // its own index, so the other field is looked up for each cell, and a table without it
        // gives an empty text. EmployeeName does the same with TN.
        const int vop = row.fieldIndex("VOP");
        return vop < 0 ? QString()
                       : data::GetVopText(QString::fromStdString(row.text(vop)), ctx.lookup);
    }
    case CellDisplay::EmployeeName: {
        const int tn = row.fieldIndex("TN");
        return tn < 0 ? QString() : ctx.employees.name(qint64(row.number(tn)));
    }
    case CellDisplay::MonthKey:
        return data::TableGetMesText(QString::fromStdString(row.text(i)).trimmed());
    case CellDisplay::Logical:
        return data::TableGetText(row.logical(i));
    case CellDisplay::MappedBook:
    case CellDisplay::NumericBook:
    case CellDisplay::TextBook:
        return bookText(c, row, ctx);
    default:
        return generalText(c, row);
    }
}

} // namespace lists
