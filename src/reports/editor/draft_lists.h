// The rules of the editor's three lists (columns, sum lines, parameters) and of their property
// panels: new names, add, delete and move with the selection that follows, what a type change
// does to length and decimals, the formats and output choices each type offers, the alignment
// choice and the position text of the status bar. Plain functions over the draft's lists.
#pragma once

#include "reports/definitions/text_entries.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace reports {

// "Новый" followed by the smallest number from 1 that no entry is named with yet (at most
// 255 tried; then "Новый256").
template <typename Entry> QString NewEntryName(const std::vector<Entry> &entries)
{
    int n = 1;
    for (; n <= 255; ++n) {
        const QString name = QStringLiteral("Новый%1").arg(n);
        if (std::none_of(entries.begin(), entries.end(),
                         [&](const Entry &e) { return e.Name == name; }))
            break;
    }
    return QStringLiteral("Новый%1").arg(n);
}

// New entries, appended at the end; the position to select. A column takes type, length and
// decimals of the selected one (`selected` -1: "N", 10, 0).
int AddColumn(std::vector<TInfoColumn> &columns, int selected);
int AddSumLine(std::vector<TInfoColumn> &sums);
int AddParam(std::vector<InfoParm> &params);

// Deletes the entry at `selected`; the position to select then (the same place, the last entry
// when the last was deleted, -1 when the list is empty). Out of range: nothing, `selected`.
template <typename Entry> int DeleteEntry(std::vector<Entry> &entries, int selected)
{
    if (selected < 0 || selected >= int(entries.size()))
        return selected;
    entries.erase(entries.begin() + selected);
    return std::min(selected, int(entries.size()) - 1);
}

// Swaps the entry with its neighbour above (`up`) or below; the moved entry's new position. At
// the edge or out of range nothing moves.
template <typename Entry> int MoveEntry(std::vector<Entry> &entries, int selected, bool up)
{
    const int to = up ? selected - 1 : selected + 1;
    if (selected < 0 || selected >= int(entries.size()) || to < 0 || to >= int(entries.size()))
        return selected;
    std::swap(entries[size_t(selected)], entries[size_t(to)]);
    return to;
}

// ---- types ----

// The type lists: columns offer "Гипертекст" last, sum lines and parameters do not.
const QStringList &ColumnTypeNames();
const QStringList &ValueTypeNames();
// A stored type's position in the list ("N" C D L G); any other type shows as "Цифровой".
int TypePosition(const QString &type);
QString TypeCode(int position);

// What a type change sets: type, length and decimals, the output choice reset; and which
// controls the new type leaves enabled.
struct TypeControls
{
    bool decimalsEnabled = true;
    bool lengthEnabled = true;
    bool sumsEnabled = true;     // the three "Суммировать" boxes (type "N")
    bool cutLineEnabled = false; // type "C"
};
TypeControls ControlsForType(const QString &type);
void ChangeColumnType(TInfoColumn &column, int position);
void ChangeSumLineType(TInfoColumn &sum, int position);
void ChangeParamType(InfoParm &param, int position);

// Decimals of a parameter or a sum line, when the edit is left: a number of Len characters
// keeps room for the point and a digit before it.
int FitDecimals(int len, int dec);

// ---- formats, output and alignment ----

// The format list of a type (the Format field is a position in it); dates in the 14 styles of
// today's date.
QStringList FormatEntries(const QString &type);

// "Выводить": hypertext offers only "Гипертекст номер" (the number edit shows Number); other
// types "Результат расчета" and "Таблицу номер" (the edit shows NumberTable).
struct OutputChoice
{
    QStringList entries;
    int position = 0;
    int number = 0; // what the number edit shows
    bool numberEnabled = false;
};
OutputChoice OutputFor(const TInfoColumn &column);
// A choice made in the list, then a number typed into the edit.
void ChooseOutput(TInfoColumn &column, int position);
void SetOutputNumber(TInfoColumn &column, int number);

// "Влево", "По центру", "Вправо", "В соответствии с типом". Align -1 (nothing stored, or
// by type) shows no choice; the fourth choice stores -1, which the runner aligns by type.
const QStringList &AlignNames();
int AlignPosition(const TInfoColumn &column);
void ChooseAlign(TInfoColumn &column, int position);

// Panel 1 of the status bar on a list page: "Поля 2:5"; nothing selected shows position 1 of a
// non-empty list, "Поля 0:0" of an empty one.
QString FieldsPositionText(int selected, int count);

// The help text of the parameters page for the control entered ("list", "name", "msg",
// "type", "choices"), as pieces of which the odd ones are highlighted.
QStringList ParamHelpPieces(const QString &control);

} // namespace reports
