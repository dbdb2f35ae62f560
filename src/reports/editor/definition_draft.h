// What the definition editor holds while a user changes one report or algorithm: a copy of the
// MASSOT row with the editor's defaults applied, the working lists of its texts, the fonts' style
// flags, the offered groups and the access text. Loaded from the row through the readers of the
// definition texts and saved back in one edit of the row; no widgets here, so the window is a
// thin layer over it and the tests drive it headless.
#pragma once

#include "reports/definitions/definition_record.h"
#include "reports/definitions/report_look.h"
#include "reports/definitions/text_entries.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace common {
class Messenger;
}
namespace data {
class TDMform;
struct UserInfo;
} // namespace data
namespace lang {
class MainCalculation;
}

namespace reports {

// Which controls of the editor the row's family and kind leave usable or visible.
struct DraftRules
{
    bool algorithm = false; // family "RAS": caption " алгоритма", no "Тип даты"
    bool accrual = false;   // kinds "RAS", "SRS", "SUM": the accrual condition is edited
    bool selfMenuEnabled = true; // 'Выдавать в меню "Расчет"'
    bool nowDateEnabled = true;  // "Всегда выдавать текущую дату"
    bool putDateEnabled = true;  // "Запрашивать интервал дат"
    bool monthEnabled = false;   // "Выполнять помесячно"
    bool noRasEnabled = true;    // "Не выполнять пересчет зарплаты"
    bool strListVisible = true;  // "Строк на листе" and its edit
    QString strListLabel; // "Строк на листе" or "Экземпляров на листе"
    bool strFirstVisible = true; // "На 1-м листе" and its edit
    bool autoListVisible = true; // "Определять автоматически"
    bool infoTemplateEnabled = true;
    bool headingFooterTemplatesEnabled = true; // "Заголовок" and "Подвал" templates
    bool pageFlagsEnabled = true; // numbering, date and time, ИТОГО row, heading and footer once
    bool tablePageVisible = true; // page "Таблица"
    bool columnGroupVisible = true;
    bool accessEnabled = false; // operator level "0" or "1"
};

struct DefinitionDraft
{
    ReportDefinition asRead; // the row as stored when the editor opened it
    ReportDefinition row;    // what the editor shows and saves (fields edited in place)
    bool hasMonthField = false;
    DraftRules rules;

    std::vector<TInfoColumn> columns; // REC
    std::vector<TInfoColumn> sums;    // SUM
    std::vector<InfoParm> params;     // PARM
    InfoMask masks;                   // ZAG: MaskInfo is what "Информация" shows
    Conditions conditions;            // USLOT, in their editing form
    std::vector<RefDoc> refDocs;      // INFO, kept as read
    // The lists as read: a memo whose list did not change keeps its stored text.
    std::vector<TInfoColumn> columnsAsRead, sumsAsRead;
    std::vector<InfoParm> paramsAsRead;
    InfoMask masksAsRead;
    Conditions conditionsAsRead;

    StyleFlags style, styleTit, styleItog, styleMenu;

    QStringList groupNames;   // "" first, then the family's groups in list order
    std::vector<int> groupNo; // NO_OT of each entry (0 for the empty one)
    int groupPos = 0;         // the chosen entry
    int groupPosAsRead = 0;

    QString access; // three characters '1'/'0': administrator, accountant, HR clerk

    QString caption() const; // "Свойства отчета \"Свод\""
};

// Reads MASSOT row `recNo` for the editor. None after a message (no such row, a read that
// failed). A number key of the texts that is not a whole number is told once and read as 0.
std::optional<DefinitionDraft> LoadDraft(data::TDMform &dm, int recNo, const data::UserInfo &user,
                                         common::Messenger &messenger);

// The kind rules and the checks they force, applied after loading.
DraftRules RulesFor(const ReportDefinition &row, bool hasMonthField, const data::UserInfo &user);

struct DraftSaved
{
    bool saved = false;
    bool mainCalculation = false; // the row is the main calculation
    QString compileError;         // its compile error after saving, empty when it compiled
};

// Writes the draft into its row in one edit: the texts first (a text that cannot be written
// stops it with the writer's reason), then every field that differs from the row as read.
// Nothing is written after a refusal (the row held elsewhere, a read-only table, a failed
// write), the user is told, and the draft stays as it is. The main calculation is compiled again
// with `calc` (when given) and every employee is marked for recalculation.
DraftSaved SaveDraft(data::TDMform &dm, DefinitionDraft &draft, lang::MainCalculation *calc,
                     common::Messenger &messenger);

// The access character n (0..2) as a check box shows it, and setting it.
bool AccessFlag(const QString &access, int n);
void SetAccessFlag(QString &access, int n, bool on);

} // namespace reports
