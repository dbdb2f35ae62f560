// What the texts of a report or algorithm definition hold, entry by entry: the output columns
// and sum lines (memos REC and SUM), the run-time parameters (PARM), the template names and the
// menu icon (ZAG), the selection conditions (USLOT) and the reference documents (INFO). The
// readers and writers of those texts are in text_formats.h.
//
// These are the definition's own values. What a run works out from them (compiled code, sums,
// heading-group marks) belongs to the runner's records, which copy what they need from here.
#pragma once

#include <QString>

#include <vector>

namespace reports {

// One output column (REC) or sum line (SUM). Numbers the text does not give are 0, Align -1.
struct TInfoColumn
{
    QString Name;  // heading and name
    QString Type;  // "N", "C", "D", "L", "G"; the runner also knows "M", "SN", "SU", "SV"
    QString Group; // heading group: neighbours with the same text share a heading cell
    int Len = 0;
    int Dec = 0;
    int Width = 0;
    int ExcelList = 0; // sheet of the Excel template cell (sum lines)
    int CutLine = 0;   // 1: text cut at the cell width
    QString ExcelCell; // cell of the Excel template, such as B5 (sum lines)
    QString Formula;   // code computing the value; lines end in CR LF, trimmed at both ends
    QString Condition; // the entry's own condition, the same way
    int Format = 0;    // index into the output formats of the column's type
    int Sort = 0;      // 1: offered as a sort order at run time
    int KeyGroup = 0;  // 1: rows are grouped by this column
    int KeyItog = 0;   // 1: totals per group
    int Sum = 0;       // 1: summed ("Суммировать"; for sum lines the report total)
    int SumPage = 0;   // 1: summed per sheet
    int SumReport = 0; // 1: summed for the report
    int Align = -1;    // -1 by type, 0 left, 1 centre, 2 right
    int VAlign = 0;    // 0 top, 1 centre, 2 bottom
    int CountIn = 0;
    int Object = 0; // part of a pay statement: 0 all, 1 heading, 2 information, 3 footer
    int CutName = 0;
    int Result = 0;
    int Number = 0;  // hypertext number of a "G" column
    int LenName = 0; // pay-type breakdown columns: widths of name, code and sum
    int LenVop = 0;
    int LenSum = 0;
    int Size = 0;
    int NumberTable = 0; // 0: the formula's result; n: result table n of the algorithm
    QString FontName;
    // A group column's words in its total rows, in the form the sentence needs: "Итого по
    // <ItogName> «<value>»" (e.g. "подразделению"). Empty: "Итого по <Name>=\"<value>\"".
    QString ItogName;

    bool operator==(const TInfoColumn &) const = default;
};

// One run-time parameter (PARM).
struct InfoParm
{
    QString Msg;  // the prompt
    QString Name; // the variable the code sees the value under
    QString Type; // "N", "C", "D", "L" (the runner also takes С, Н, Д)
    int Len = 0;
    int Dec = 0;
    QString Init; // the initial value; at run time the value saved last time replaces it
    QString List; // choices separated by ';'

    bool operator==(const InfoParm &) const = default;
};

// Template file names and the menu icon (ZAG): paths relative to the base folder, '\' between
// folders.
struct InfoMask
{
    QString MaskMain;     // the "information" template printed with the table
    QString MaskTitle;    // title sheet
    QString MaskHeading;  // heading above the table
    QString MaskInfo;     // MaskMain again: what the editor shows as "Информация"
    QString MaskFooter;   // footer
    QString MaskSumSheet; // totals sheet
    QString MaskHelp;
    QString MaskIco; // picture of the menu item and the toolbar button

    bool operator==(const InfoMask &) const = default;
};

// The two selection conditions (USLOT): which employees a run takes and which accrual records a
// "RAS", "SRS" or "SUM" report takes.
struct Conditions
{
    QString employee;
    QString accrual;

    bool operator==(const Conditions &) const = default;
};

// One reference document of a definition (INFO): an .rtf or .rvf file.
struct RefDoc
{
    QString Name;
    QString Path;

    bool operator==(const RefDoc &) const = default;
};

// A number key whose value is not a whole number: read as 0 and told to the user once per load.
struct BadNumber
{
    int entry = 0;     // the entry's place in its text, from 1
    QString entryName; // its Name, as far as it was read
    QString key;       // the key as written
    QString value;     // the value as read

    bool operator==(const BadNumber &) const = default;
};

// What a writer made: the memo text (lines ended by CR LF), or why it refused to write.
struct WrittenText
{
    QString text;
    QString error; // in Russian, naming the entry; empty when written

    bool ok() const { return error.isEmpty(); }
};

} // namespace reports
