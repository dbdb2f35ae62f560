#include "payroll/reindex/reindex_texts.h"

#include "payroll/shared/service_texts.h"

#include "richtext/document.h"

namespace payroll {

using namespace ServiceStyle;

richtext::StyleSheet ReindexStyles()
{
    return ServiceStyles(14, false);
}

void ShowReindexText(richtext::Document &doc, int kind, int number)
{
    doc.clear();
    SetTextMargins(doc, 10, 10, 10, 10);
    switch (kind) {
    case 0:
        AddEmptyLine(doc);
        AddPieces(doc, {{QStringLiteral("     Данная функция восстанавливает ")},
                        {QStringLiteral("индексные файлы "), Heading},
                        {QStringLiteral("программы,  что может быть необходимо в случае "
                                        "отключения электроэнергии или ")},
                        {QStringLiteral("при возникновении любых аварийных ситуаций, при которых "
                                        "происходит некорректное  завершения работы. "),
                         Keywords}});
        AddEmptyLine(doc);
        AddSeparator(doc);
        AddEmptyLine(doc);
        AddPieces(doc, {{QStringLiteral("     Для ")},
                        {QStringLiteral("реиндексации "), Heading},
                        {QStringLiteral("файлов необходим ")},
                        {QStringLiteral("монопольный "), Heading},
                        {QStringLiteral("режим работы. Закройте все окна и убедитесь, что никто "
                                        "не работает с программой.")}});
        return;
    case 1:
        AddPieces(doc, {{QStringLiteral("К счастью,"), Red}}, Centered);
        AddPieces(doc, {{QStringLiteral("восстановление индексных файлов"), Red}}, Centered);
        AddPieces(doc, {{QStringLiteral("успешно завершено !!!"), Red}}, Centered);
        return;
    default:
        AddEmptyLine(doc);
        AddPieces(doc, {{QStringLiteral("Обратите внимание!"), Red}}, Centered);
        AddEmptyLine(doc);
        AddPieces(doc,
                  {{QStringLiteral("    Файлы ")},
                   {QStringLiteral(" (") + QString::number(number) + QStringLiteral(") "), Heading},
                   {QStringLiteral(", с которых снята отметка, ")},
                   {QStringLiteral("не могут быть проиндексированы, "), Heading},
                   {QStringLiteral("поскольку индексация требует монопольного режима работы, "
                                   "а данные файлы заняты другим пользователем или задачей.")}});
        AddEmptyLine(doc);
        AddSeparator(doc);
        AddEmptyLine(doc);
        AddPieces(doc, {{QStringLiteral("Если сейчас нажать кнопочку ")},
                        {QStringLiteral("Восстановить, "), Heading},
                        {QStringLiteral("то будут проиндексированы не все файлы. Если Вы хотите "
                                        "проиндексировать все файлы,то Вам необходимо убедиться, "
                                        "что никто не работает с программой. После чего "
                                        "необходимо повторить процедуру ")},
                        {QStringLiteral("Восстановления"), Heading}});
        return;
    }
}

} // namespace payroll
