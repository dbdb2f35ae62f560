/*
 * Turns what is picked in the editor's panels into changes of the draft's entries, and the stored
 * entries back into what the panels show. A type is stored as a letter code but chosen by list
 * position, so one shared order of codes links the two directions. Type changes set the type and,
 * for columns and sum lines, the length and decimals, then pass through the output choice. Nothing
 * is kept between calls: the caller holds the lists and the selection.
 */
#include "reports/editor/draft_lists.h"

#include "common/dates.h"

#include <QDate>

namespace reports {

namespace {

// The order must match ColumnTypeNames, since a list position is the index into both. "G" stays
// last so that the lists without hypertext are a plain prefix.
const QStringList kTypeCodes{QStringLiteral("N"), QStringLiteral("C"), QStringLiteral("D"),
                             QStringLiteral("L"), QStringLiteral("G")};
// Serves both as the position of "G" and as the number of types before it: mid(0, 4) keeps
// positions 0 to 3, and kHypertext - 1 is the last one allowed there.
constexpr int kHypertext = 4;

// Length, decimals and the enabled controls of a type chosen in a list.
void applyType(QString &type, int &len, int &dec, int position)
{
    type = TypeCode(position);
    // Decimals restart at 0 for every type, "N" included, so earlier decimals do not survive a
    // type change.
    dec = 0;
    switch (position) {
    case 0:
    case 1:
    case kHypertext:
        len = 10;
        break;
    case 2:
        len = 8;
        break;
    default:
        len = 1;
    }
}

} // namespace

int AddColumn(std::vector<TInfoColumn> &columns, int selected)
{
    TInfoColumn c;
    c.Name = NewEntryName(columns);
    c.Type = QStringLiteral("N");
    c.Len = 10;
    if (selected >= 0 && selected < int(columns.size())) {
        // This reference points into the vector, and push_back may move its storage, so the values
        // are copied into c first. Only type, length and decimals are taken over; the name is new.
        const TInfoColumn &from = columns[size_t(selected)];
        c.Type = from.Type;
        c.Len = from.Len;
        c.Dec = from.Dec;
    }
    columns.push_back(c);
    return int(columns.size()) - 1;
}

int AddSumLine(std::vector<TInfoColumn> &sums)
{
    TInfoColumn s;
    s.Name = NewEntryName(sums);
    s.Type = QStringLiteral("N");
    s.Len = 10;
    sums.push_back(s);
    return int(sums.size()) - 1;
}

int AddParam(std::vector<InfoParm> &params)
{
    InfoParm p;
    // The prompt text starts out equal to the generated name.
    p.Name = p.Msg = NewEntryName(params);
    p.Type = QStringLiteral("N");
    p.Len = 10;
    params.push_back(p);
    return int(params.size()) - 1;
}

const QStringList &ColumnTypeNames()
{
    static const QStringList names{QStringLiteral("Цифровой"), QStringLiteral("Символьный"),
                                   QStringLiteral("Дата"), QStringLiteral("Логический"),
                                   QStringLiteral("Гипертекст")};
    return names;
}

const QStringList &ValueTypeNames()
{
    static const QStringList names = ColumnTypeNames().mid(0, kHypertext);
    return names;
}

int TypePosition(const QString &type)
{
    // Case and outer spaces are ignored: " c " gives 1. An empty or unknown code gives -1 here and
    // so position 0.
    const int i = int(kTypeCodes.indexOf(type.trimmed().toUpper()));
    return i < 0 ? 0 : i;
}

QString TypeCode(int position)
{
    return position >= 0 && position < kTypeCodes.size() ? kTypeCodes[position]
                                                         : kTypeCodes.first();
}

TypeControls ControlsForType(const QString &type)
{
    // Going through TypePosition means an unknown type gets the controls of "N", in line with what
    // the type list shows for it.
    const int position = TypePosition(type);
    TypeControls c;
    c.decimalsEnabled = position == 0;
    c.sumsEnabled = position == 0;
    c.lengthEnabled = position != kHypertext;
    c.cutLineEnabled = position == 1;
    return c;
}

void ChangeColumnType(TInfoColumn &column, int position)
{
    applyType(column.Type, column.Len, column.Dec, position);
    // Must follow applyType, because ChooseOutput looks at the new type. A change to "G" leaves
    // NumberTable as it was; a change to any other type clears it.
    ChooseOutput(column, 0);
}

void ChangeSumLineType(TInfoColumn &sum, int position)
{
    // Position 4 is brought down to 3, so a sum line can never be given "G".
    applyType(sum.Type, sum.Len, sum.Dec, std::min(position, kHypertext - 1));
    ChooseOutput(sum, 0);
}

void ChangeParamType(InfoParm &param, int position)
{
    // Only the type changes here; unlike columns and sum lines, a parameter keeps its length and
    // decimals.
    param.Type = TypeCode(std::min(position, kHypertext - 1));
}

int FitDecimals(int len, int dec)
{
    // With length 5, 3 decimals leave 5 - 3 - 1 = 1 digit and stay, while 4 leave none and become
    // 3. Lengths of 2 or less give 0 whenever the decimals do not fit.
    return len - dec - 1 <= 0 ? std::max(len - 2, 0) : dec;
}

QStringList FormatEntries(const QString &type)
{
    // Compared by code rather than through TypePosition, so "L", "G" and unknown types get an
    // empty list instead of the number formats.
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("C"))
        return {QStringLiteral("Как есть"), QStringLiteral("Только заглавные"),
                QStringLiteral("Только строчные"),
                QStringLiteral("Первая - заглавныя, далее - строчные")};
    if (t == QLatin1String("N"))
        return {QStringLiteral("Стандартный"), QStringLiteral("С разделителем 999 999 999.99"),
                QStringLiteral("Денежный (999999 руб. 99 копеек)"),
                QStringLiteral("Сумма прописью"), QStringLiteral("Цифра прописью")};
    if (t == QLatin1String("D")) {
        QStringList dates;
        const QDate today = QDate::currentDate();
        // The style number is also the entry's position, so the loop must start at 0 and skip
        // none.
        for (int style = 0; style <= 13; ++style)
            dates << common::DateToText(style, today);
        return dates;
    }
    // These codes are not in kTypeCodes: they have formats of their own here, though TypePosition
    // gives 0 for them.
    if (t == QLatin1String("SN") || t == QLatin1String("SU") || t == QLatin1String("SV"))
        return {QStringLiteral("Вертикально: воп, наименование, сумма"),
                QStringLiteral("Горизонтально: вид оплаты")};
    return {};
}

OutputChoice OutputFor(const TInfoColumn &column)
{
    OutputChoice o;
    if (column.Type.trimmed().toUpper() == QLatin1String("G")) {
        o.entries = {QStringLiteral("Гипертекст номер")};
        o.number = column.Number;
        o.numberEnabled = true;
        return o;
    }
    o.entries = {QStringLiteral("Результат расчета"), QStringLiteral("Таблицу номер")};
    // The choice has no field of its own: a NumberTable of 0 means the calculated result, any
    // other value the table.
    o.position = column.NumberTable != 0 ? 1 : 0;
    o.number = column.NumberTable;
    o.numberEnabled = o.position == 1;
    return o;
}

void ChooseOutput(TInfoColumn &column, int position)
{
    // For "G", position 0 is the hypertext entry itself, so it resets nothing. Position 1 stores
    // nothing either; the table choice is recorded once SetOutputNumber puts in a number other
    // than 0.
    if (column.Type.trimmed().toUpper() != QLatin1String("G") && position == 0)
        column.NumberTable = 0;
}

void SetOutputNumber(TInfoColumn &column, int number)
{
    if (column.Type.trimmed().toUpper() == QLatin1String("G"))
        column.Number = number;
    else
        column.NumberTable = number;
}

const QStringList &AlignNames()
{
    static const QStringList names{QStringLiteral("Влево"), QStringLiteral("По центру"),
                                   QStringLiteral("Вправо"),
                                   QStringLiteral("В соответствии с типом")};
    return names;
}

int AlignPosition(const TInfoColumn &column)
{
    // A stored 3 still shows the fourth choice, although ChooseAlign writes -1 for it.
    return column.Align >= 0 && column.Align <= 3 ? column.Align : -1;
}

void ChooseAlign(TInfoColumn &column, int position)
{
    // Positions outside 0 to 3, such as -1 for no choice, leave the stored alignment untouched.
    if (position >= 0 && position <= 2)
        column.Align = position;
    else if (position == 3)
        column.Align = -1;
}

QString FieldsPositionText(int selected, int count)
{
    if (count <= 0)
        return QStringLiteral("Поля 0:0");
    // Positions count from 0 but are shown from 1: selected 1 of 5 gives "2:5". A selection past
    // the end falls back to 1, like no selection.
    const int shown = selected >= 0 && selected < count ? selected + 1 : 1;
    return QStringLiteral("Поля %1:%2").arg(shown).arg(count);
}

QStringList ParamHelpPieces(const QString &control)
{
    if (control == QLatin1String("list"))
        return {QStringLiteral("   Список "), QStringLiteral("“параметров”"),
                QStringLiteral(", которые надо будет заполнить при выполнении алгоритма.")};
    if (control == QLatin1String("name"))
        return {QStringLiteral("   Здесь Вы указываете "), QStringLiteral("“имя ”"),
                QStringLiteral("параметра, которое в "),   QStringLiteral("“алгоритме ”"),
                QStringLiteral("можно использовать как "), QStringLiteral("“переменную ”")};
    if (control == QLatin1String("msg"))
        return {QStringLiteral("   Здесь Вы указываете "), QStringLiteral("“комментарий ”"),
                QStringLiteral(", который выйдет при запросе параметра. Если комментарий не "
                               "указан, то при запросе выйдет "),
                QStringLiteral("“имя ”"), QStringLiteral("параметра.")};
    // The empty first piece moves the opening word to index 1, as highlighting goes by odd index.
    if (control == QLatin1String("type"))
        return {QString(), QStringLiteral("“   Переменная ”"), QStringLiteral("будет указанного "),
                QStringLiteral("“типа ”"),
                QStringLiteral(", соответственно в алгоритме к ней можно будет применять "
                               "функции для данного типа.")};
    if (control == QLatin1String("choices"))
        return {QStringLiteral("   Здесь перечисляются варианты значений через "),
                QStringLiteral("“; ”"),
                QStringLiteral(". Если переменная "),
                QStringLiteral("“цифровая ”"),
                QStringLiteral(", то к ней можно обращатья по номеру варианта, если "),
                QStringLiteral("“Символьная ”"),
                QStringLiteral(" - по значению.")};
    return {};
}

} // namespace reports
