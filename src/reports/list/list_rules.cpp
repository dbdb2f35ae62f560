/*
 * Turns what a list row holds into decisions: its type text, the toolbar commands it allows, the
 * filter conditions that select rows and the columns a new definition begins with. Results depend
 * on the arguments alone, apart from the family flag kept in ListKindWords. Groups and back rows
 * are told by ID_OT, a separator by its name, and the type text, the buttons and the copy rule
 * build on these tests, so a change in one of them reaches the others. Both filters take their
 * report kinds from one helper.
 */
#include "reports/list/list_rules.h"

#include "reports/definitions/report_kinds.h"
#include "reports/definitions/text_formats.h"

namespace reports {

namespace {

ReportKind kindOf(const ListRow &row)
{
    return KindOf(row.ID_OT);
}

// The kinds of report the list shows, as the conditions name them ("SR " is padded: the
// comparison stops at the end of the literal, and "SR" alone would also take "SRS").
QString reportKindsCondition(bool withGroups, bool withBackRows)
{
    QString kinds = QStringLiteral("ID_OT=\"SR \" .or. ID_OT=\"RAS\" .or. ID_OT=\"DOC\" .or. "
                                   "ID_OT=\"SUM\" .or. ID_OT=\"SRS\" .or. ID_OT=\"SPI\"");
    if (withGroups)
        kinds += QStringLiteral(" .or. ID_OT=\"GRU\"");
    if (withBackRows)
        kinds += QStringLiteral(" .or. ID_OT=\"III\"");
    // The brackets keep the .or. chain together; without them the "and" on either side would bind
    // to the first and the last kind alone.
    return QLatin1Char('(') + kinds + QLatin1Char(')');
}

// The tables below fill this by position, so members cannot be reordered without them; values left
// out at the end take the defaults. The row "Сумма" ends in 0, 1, 1, 1: format 0, sort 1, sum 1
// and sumReport 1, while align stays -1 and keyGroup 0.
struct DefaultColumn
{
    const char *name;
    const char *type;
    int len;
    int dec;
    const char *formula;
    int format = 0;
    int sort = 0;
    int sum = 0;
    int sumReport = 0;
    int align = -1;
    int keyGroup = 0;
};

const char *const kFullName = "allt(SR.FAM)+\" \"+allt(SR.IMIA)+\" \"+allt(SR.OTCH)";

std::vector<DefaultColumn> defaultColumns(ReportKind kind)
{
    switch (kind) {
    case ReportKind::SRS:
        return {
            {"N", "N", 6, 0, "NPP"},
            {"Таб", "N", 6, 0, "SR.TN"},
            {"ФамИмяОтч", "C", 40, 0, kFullName, 3},
            {"Воп", "N", 3, 0, "ZAR.VOP", 0, 1},
            {"Имя ВОП", "C", 20, 0, "ИмяВоп(ZAR.VOP)", 0, 1},
            {"Дн", "N", 3, 0, "ZAR.DEN"},
            {"Час", "N", 6, 2, "ZAR.CHAS"},
            {"Сумма", "N", 9, 2, "ZAR.SM", 0, 1, 1, 1},
        };
    case ReportKind::SUM:
        return {
            {"N", "N", 6, 0, "NPP"},
            {"Отд", "C", 5, 0, "str(SR.NC,5)", 0, 1, 0, 0, 1, 1},
            {"Наименование", "C", 25, 0, "=ИмяПодр(SR.NC)", 0, 1},
        };
    case ReportKind::SR:
        return {
            {"N", "N", 6, 0, "NPP"},
            {"Таб", "N", 6, 0, "SR.TN"},
            {"Отд", "N", 3, 0, "SR.NC"},
            {"ФамИмяОтч", "C", 40, 0, kFullName, 3},
        };
    case ReportKind::DOC:
        return {{"НаимОрг", "C", 50, 0, "ZSETUP.NAME_OR"}};
    // Kinds without a table here, "RAS" among them, start with no columns.
    default:
        return {};
    }
}

} // namespace

bool IsGroupRow(const ListRow &row)
{
    return kindOf(row) == ReportKind::GRU;
}

bool IsBackRow(const ListRow &row)
{
    return kindOf(row) == ReportKind::III;
}

bool IsSeparatorRow(const ListRow &row)
{
    // The name alone decides, whatever the kind of the row; trimming allows for a padded field.
    return row.NAMEOT.trimmed() == QLatin1String("-");
}

bool MayBeCopied(const ListRow &row)
{
    return !IsGroupRow(row) && !IsBackRow(row) && !IsSeparatorRow(row);
}

QString RowTypeText(const ListRow &row)
{
    // Asked before the kind: NewRowForm gives a separator of its own the kind "DOC", and the
    // switch would call it a text form.
    if (IsSeparatorRow(row))
        return QStringLiteral("--------------------------------------");
    switch (kindOf(row)) {
    case ReportKind::SR:
        return QStringLiteral("Список работников");
    case ReportKind::RAS:
        return QStringLiteral("Расчетная ведомость");
    case ReportKind::DOC:
        return QStringLiteral("Текстовый бланк");
    case ReportKind::SUM:
        return QStringLiteral("Свод данных");
    case ReportKind::SRS:
        return QStringLiteral("Список расчетов");
    default:
        break;
    }
    if (row.ID.trimmed() == kFamilyAlgorithm)
        return QStringLiteral("Алгоритм");
    if (IsGroupRow(row))
        return QStringLiteral("Группа");
    return {};
}

// The comparison is exact: "OT" or "ot " would make a list of algorithms.
ListKindWords::ListKindWords(const QString &kind) : reports_(kind == QLatin1String("ot")) {}

QString ListKindWords::family() const
{
    return reports_ ? kFamilyReport : kFamilyAlgorithm;
}

QString ListKindWords::word() const
{
    return reports_ ? QStringLiteral("Отчет") : QStringLiteral("Алгоритм");
}

QString ListKindWords::pluralWord() const
{
    return reports_ ? QStringLiteral("отчетов") : QStringLiteral("алгоритмов");
}

QString ListKindWords::caption() const
{
    return QStringLiteral("Список ") + pluralWord();
}

QString ListKindWords::caption(const QString &groupName) const
{
    return caption() + QStringLiteral(" группа \"") + groupName + QLatin1Char('"');
}

QString ListKindWords::helpTopic() const
{
    return reports_ ? QStringLiteral("zarotlist.htm") : QStringLiteral("zarraslist.htm");
}

// For reports the top level takes groups but no back rows; inside a group it is the reverse, and a
// back row passes whatever its ID_GR. Algorithms in group 7 with the main menu give (ID="RAS") and
// (ID_GR=7 .or. ID_OT="III" ) and (Main_Menu), so the flag is asked of back rows as well.
QString ListFilter(bool reports, qint64 group, bool mainMenuOnly)
{
    const QString n = QString::number(group);
    QString filter;
    if (reports)
        filter = group == 0
                     ? QStringLiteral("(ID=\"OT\") and ") + reportKindsCondition(true, false) +
                           QStringLiteral(" and (ID_GR=") + n + QLatin1Char(')')
                     : QStringLiteral("(ID=\"OT\") and ") + reportKindsCondition(false, true) +
                           QStringLiteral(" and (ID_GR=") + n +
                           QStringLiteral(" .or. ID_OT=\"III\" )");
    else
        filter = group == 0 ? QStringLiteral("(ID=\"RAS\") and (ID_GR=") + n + QLatin1Char(')')
                            : QStringLiteral("(ID=\"RAS\") and (ID_GR=") + n +
                                  QStringLiteral(" .or. ID_OT=\"III\" )");
    if (mainMenuOnly)
        filter += QStringLiteral(" and (Main_Menu) ");
    return filter;
}

QString MemberFilter(bool reports, qint64 group)
{
    const QString n = QString::number(group);
    if (reports)
        return QStringLiteral("(ID=\"OT\") and ") + reportKindsCondition(false, false) +
               QStringLiteral(" and (ID_GR=") + n + QLatin1Char(')');
    // Algorithms are not matched against a list of kinds, so back rows and groups are excluded one
    // by one.
    return QStringLiteral("(ID=\"RAS\") and (ID_GR=") + n +
           QStringLiteral(") and !(ID_OT=\"III\") and !(ID_OT=\"GRU\")");
}

ButtonStates ButtonStatesFor(const ListRow *row, bool editorAvailable)
{
    ButtonStates s;
    // An empty list and a back row leave all five commands off.
    if (!row || IsBackRow(*row))
        return s;
    s.copy = MayBeCopied(*row);
    // A group opens even without the editor. A separator can be moved and removed, but neither
    // opened nor copied.
    s.open = IsGroupRow(*row) || (editorAvailable && !IsSeparatorRow(*row));
    s.remove = true;
    s.up = true;
    s.down = true;
    return s;
}

QString DefaultColumnText(const QString &kind)
{
    std::vector<TInfoColumn> columns;
    for (const DefaultColumn &d : defaultColumns(KindOf(kind))) {
        TInfoColumn c;
        // Names and formulas may hold Cyrillic and are read as UTF-8; the type is a single Latin
        // letter.
        c.Name = QString::fromUtf8(d.name);
        c.Type = QString::fromLatin1(d.type);
        c.Len = d.len;
        c.Dec = d.dec;
        c.Formula = QString::fromUtf8(d.formula);
        c.Format = d.format;
        c.Sort = d.sort;
        c.Sum = d.sum;
        c.SumReport = d.sumReport;
        c.Align = d.align;
        c.KeyGroup = d.keyGroup;
        columns.push_back(c);
    }
    // The columns are the program's own: nothing in them a writer refuses.
    return SaveFields(columns).text;
}

} // namespace reports
