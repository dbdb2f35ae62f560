#include "payroll/archive/archive_texts.h"

#include "payroll/shared/service_texts.h"

#include "richtext/document.h"

#include <QDir>

namespace payroll {

using namespace ServiceStyle;

richtext::StyleSheet ArchiveStyles()
{
    return ServiceStyles(14, true);
}

richtext::StyleSheet RestoreStyles()
{
    return ServiceStyles(12, false);
}

void ShowArchiveOpening(richtext::Document &doc, const QString &name, const QString &existing)
{
    doc.clear();
    SetTextMargins(doc, 10, 10, 10, 10);
    AddPieces(doc, {{QStringLiteral("  Данная функция создает архивный файл с именем ")},
                    {QStringLiteral("ГГГГММДД.zip, "), Heading},
                    {QStringLiteral("где ")}});
    AddPieces(doc, {{QStringLiteral("     ГГГГ"), Heading}, {QStringLiteral(" - текущий год, ")}});
    AddPieces(doc, {{QStringLiteral("     MM"), Heading}, {QStringLiteral(" -текущий месяц, ")}});
    AddPieces(doc,
              {{QStringLiteral("     ДД"), Heading}, {QStringLiteral(" - сегодняшний день.")}});
    AddEmptyLine(doc);
    AddPieces(doc, {{QStringLiteral(" Сответственно сегодня будет создан архив с именем ")},
                    {name, Heading}});
    if (!existing.isEmpty()) {
        AddSeparator(doc);
        AddPieces(doc,
                  {{QStringLiteral("Архив ") + QDir::toNativeSeparators(existing) +
                        QStringLiteral(" уже существует!!!"),
                    FontStyle}},
                  Centered);
    }
}

void ShowArchiveRefusal(richtext::Document &doc)
{
    doc.clear();
    SetTextMargins(doc, 10, 10, 10, 10);
    AddEmptyLine(doc);
    AddPieces(doc, {{QStringLiteral("Не могу создать архивную копию!!!"), Red}}, Centered);
    AddEmptyLine(doc);
    AddPieces(doc, {{QStringLiteral("     Архивирование данных требует ")},
                    {QStringLiteral("монопольный режим работы,"), Heading},
                    {QStringLiteral(" но некоторые файлы базы открыты на другом рабочем месте.")}});
    AddEmptyLine(doc);
    AddPieces(doc, {{QStringLiteral("     Для создания архивной копии Вам необходимо убедиться, "
                                    "что никто не работает с программой. После чего необходимо "
                                    "повторить процедуру ")},
                    {QStringLiteral("Архивирования"), Heading}});
}

void ShowRestoreOpening(richtext::Document &doc)
{
    doc.clear();
    SetTextMargins(doc, 15, 10, 10, 15);
    AddPieces(doc, {{QStringLiteral("  Данная функция позволяет загрузить данные из архива, "
                                    "который ранее был создан функцией ")},
                    {QStringLiteral("\"Сохранить в архиве\". "), Heading},
                    {QStringLiteral("В результате работы данной функции ")}});
    AddEmptyLine(doc);
    AddPieces(doc, {{QStringLiteral("все текущие данные будут уничтожены!!! "), Red}}, Centered);
    AddEmptyLine(doc);
    AddPieces(doc, {{QStringLiteral("Рекомендуется сделать ")},
                    {QStringLiteral("архивную копию "), Heading},
                    {QStringLiteral("перед загрузкой данных из архива.")}});
    AddSeparator(doc);
    AddPieces(doc, {{QStringLiteral("  Если, все же, Вы намерены продолжить выполнение данной "
                                    "функции, выберите файл ")},
                    {QStringLiteral("архива "), Heading},
                    {QStringLiteral("и нажмите кнопочку ")},
                    {QStringLiteral("\"Извлечь из архива\""), Jump1}});
}

namespace {

void showFailure(richtext::Document &doc, const QString &heading, const QString &reason)
{
    doc.clear();
    SetTextMargins(doc, 15, 10, 10, 15);
    AddPieces(doc, {{heading, Red}}, Centered);
    if (!reason.isEmpty()) {
        AddEmptyLine(doc);
        AddPieces(doc, {{reason}}, Centered);
    }
}

} // namespace

void ShowRestoreFailure(richtext::Document &doc, const QString &reason)
{
    showFailure(doc, QStringLiteral("Ошибка при распаковке файлов!!! "), reason);
}

void ShowRestoreNotDone(richtext::Document &doc, const QString &reason)
{
    showFailure(doc, QStringLiteral("Данные из архива не загружены!!! "), reason);
}

void ShowRestoreSuccess(richtext::Document &doc, const QString &safetyArchive)
{
    doc.clear();
    SetTextMargins(doc, 15, 10, 10, 15);
    AddPieces(doc, {{QStringLiteral("Успешное завершение операции!!! "), Red}}, Centered);
    if (!safetyArchive.isEmpty()) {
        AddEmptyLine(doc);
        AddPieces(doc,
                  {{QStringLiteral("Прежние данные сохранены в архиве ")},
                   {QDir::toNativeSeparators(safetyArchive), Heading}},
                  Centered);
    }
}

} // namespace payroll
