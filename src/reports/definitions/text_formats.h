// The texts of a definition, read and written. Each text is a memo of key-value lines
// (common/key_value.h) with a few lines of its own:
//
//   REC, SUM   Name="Сумма", Type="N", Len="12", Dec="2", Sum=1, Align=2;
//              <Formula>
//              СУММА = ОКЛАД*2
//              <\Formula>
//              <CONDISION>          (only when the entry has a condition)
//              TN > 100
//              <\CONDISION>
//              (an empty line)
//   PARM       Name="Дата", Msg="Дата выплаты", Type="D", Len="10";   (one line a parameter)
//   ZAG        MaskTitle="Sablon\Title.rvf", MaskIco="Ico\calc.bmp";
//   USLOT      employee lines, <CondisionInfo>, accrual lines, <\Condision>
//   INFO       Name="Положение", Path="Sablon\Info.rtf";              (one line a document)
//
// These are plain functions over text: no table, no window, no state between calls. Readers
// take any text, also damaged or hand-made, and never fail: a number key whose value is not a
// whole number reads as 0 and is listed in what the reader returns, so the caller can tell the
// user once. Writers write lines ended by CR LF and quote texts with QuoteKeyValue, so what they
// write reads back as the same entries. They refuse (WrittenText::error) a value that could not
// come back: a line break inside a one-line value, or a line of code that a reader would take
// for a block mark. Lines are read ended by CR LF, LF or CR alike.
#pragma once

#include "reports/definitions/text_entries.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace reports {

// ---- memo lines ----

// The lines of a memo: CR LF, LF and CR each end a line; a break at the very end adds no
// empty line.
QStringList SplitMemoLines(const QString &text);
// Every line followed by CR LF.
QString JoinMemoLines(const QStringList &lines);

// ---- one line ----

struct LineRead
{
    bool semicolon = false;            // some pair was ended by ';'
    bool groupRead = false;            // a Group pair was read (columns)
    std::vector<BadNumber> badNumbers; // key and value set; the caller numbers the entry
};

// Reads one line into an entry. A column or a parameter is cleared first (texts empty, numbers
// 0, Align -1); masks are not, so several lines of ZAG add up. Unknown keys are skipped; keys
// with digits lose them (Column2 reads as COLUMN); ALIGH is read as ALIGN; MASKMAIN sets
// MaskMain and MaskInfo.
LineRead ParseDefinitionLine(const QString &line, TInfoColumn &column);
LineRead ParseDefinitionLine(const QString &line, InfoParm &parm);
LineRead ParseDefinitionLine(const QString &line, InfoMask &masks);

// ---- columns and sum lines (REC, SUM) ----

struct ColumnDefs
{
    std::vector<TInfoColumn> columns;
    bool headingGroups = false; // some column has a Group pair
    std::vector<BadNumber> badNumbers;
};

// An entry starts at a line beginning with "NAME=" (Latin letters in any case, no blank before
// '='); code lines before the first entry belong to none and are skipped. "<ENDFORMULA>" and
// "<ENDCONDISION>" end their blocks as "<\Formula>" and "<\CONDISION>" do.
ColumnDefs LoadColumnDefs(const QString &text);
WrittenText SaveFields(const std::vector<TInfoColumn> &columns);

// ---- parameters (PARM) ----

struct ParamDefs
{
    std::vector<InfoParm> params;
    std::vector<BadNumber> badNumbers;
};

// Every line that is not blank is one parameter.
ParamDefs LoadParamDefs(const QString &text);
// A parameter's type as a letter of the Latin alphabet: "С", "Н", "Д" (Cyrillic) as "C", "N",
// "D"; upper case; other letters as they are.
QString LatinParamType(const QString &type);
WrittenText SaveParms(const std::vector<InfoParm> &params);

// ---- templates and the menu icon (ZAG) ----

enum class MaskMode
{
    Run,   // a report run: a pay statement ("RAS") naming only a title takes it as its heading
    Plain, // as written (the editor, the menus)
};

// `kind` is the definition's ID_OT.
InfoMask LoadMaskDefs(const QString &text, MaskMode mode, const QString &kind);
// One line of the names that are not empty, each made relative to the base folder when it lies
// inside it (case and either separator ignored; '\' between folders). MaskInfo is not written:
// the editor puts what it shows into MaskMain.
WrittenText SaveMask(const InfoMask &masks, const QString &baseFolder);

// ---- selection conditions (USLOT) ----

enum class ConditionMode
{
    Run,  // each condition its lines as "(line) and (line)", empty when none
    Edit, // each condition its lines, every one followed by CR LF
};

// Blank lines are skipped.
Conditions LoadConditions(const QString &text, ConditionMode mode);
// From the two conditions as the editor holds them (any line breaks): the employee lines,
// "<CondisionInfo>", the accrual lines, "<\Condision>"; blank lines are left out.
WrittenText ConditionText(const Conditions &conditions);

// ---- reference documents (INFO) ----

// Every line that is not blank gives one document; Name and Path are trimmed.
std::vector<RefDoc> LoadRefDocs(const QString &text);
WrittenText RefDocText(const std::vector<RefDoc> &docs);

} // namespace reports
