/*
 * Fills the window's pane with one of two texts, each replacing the whole document: the contents
 * are cleared, the margins set again and the pieces added in reading order. The pieces name styles
 * such as Heading and Red, so the document is expected to be built on the sheet from
 * TnChangeStyles.
 */
#include "payroll/tn_change/tn_change_texts.h"

#include "payroll/shared/service_texts.h"

#include "richtext/document.h"

namespace payroll {

using namespace ServiceStyle;

richtext::StyleSheet TnChangeStyles()
{
    return ServiceStyles(14, false);
}

// `fio` is empty when no employee has been accepted; the explanation below it is the same either
// way.
void ShowTnChangeIntroduction(richtext::Document &doc, const QString &fio)
{
    doc.clear();
    SetTextMargins(doc, 10, 10, 10, 10);
    AddPieces(doc, {{fio, Heading}}, Centered);
    AddEmptyLine(doc);
    AddPieces(doc, {{QStringLiteral("  Каждый работник имеет свой уникальный ")},
                    {QStringLiteral("  Табельный номер, "), Heading},
                    {QStringLiteral(" по которому записана вся информация о работнике: текущая и "
                                    "архивная . Для выполнения данной функции Вам нужно найти "
                                    "свободный табельный номер. Нажмите кнопочку ")},
                    {QStringLiteral("\"Искать\""), Heading},
                    {QStringLiteral(" для поиска свободного табельного номера в указаном "
                                    "диапазоне.")}});
}

// The caller must keep `oldTn` from before the change, because TnChange::oldNumber already returns
// the new number once the renumbering is done.
void ShowTnChangeResult(richtext::Document &doc, const QString &fio, qint64 oldTn, qint64 newTn)
{
    doc.clear();
    SetTextMargins(doc, 10, 10, 10, 10);
    AddPieces(doc, {{fio, Heading}}, Centered);
    AddPieces(doc,
              {{QStringLiteral("старый табельный номер ")}, {QString::number(oldTn), Heading}});
    AddPieces(doc, {{QStringLiteral("новый табельный номер ")},
                    {QString::number(newTn) + QStringLiteral(". "), Heading}});
    AddEmptyLine(doc);
    AddPieces(doc, {{QStringLiteral(" Процедура успешно завершена  "), Red}}, Centered);
}

} // namespace payroll
