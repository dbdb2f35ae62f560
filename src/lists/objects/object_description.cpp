/*
 * Maps an object kind to its RTF file in the Sablon folder and reads or writes that file. Loading
 * and saving both go through FindDescriptionFile, so the name and link checks run again before
 * each access and neither relies on what the other found. A load that fails still fills the
 * document, with a coloured note in place of the text; a save that fails hands the reason back
 * through its error argument.
 */
#include "lists/objects/object_description.h"

#include "common/paths.h"
#include "richtext/document.h"
#include "richtext/document_io.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace lists {
namespace {

const QString kFolder = QStringLiteral("Sablon");

// One file name: no folder separator, no drive, no control character.
bool isOneFileName(const QString &kind)
{
    // A blank kind would give the nameless file Sablon\.rtf.
    if (kind.trimmed().isEmpty())
        return false;
    return std::none_of(kind.begin(), kind.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
               c.unicode() < 32;
    });
}

// Clears the document itself, so that nothing a failed read put there stays above the note, then
// changes text style 1 of this document and writes the note in it.
void showNote(richtext::Document &doc, const QString &text)
{
    doc.clear();
    richtext::TextStyle look = doc.styles().textStyle(1);
    look.bold = true;
    look.color = Qt::blue;
    doc.setTextStyle(1, look);
    doc.addText(text, 1);
}

} // namespace

QString DescriptionFileName(const QString &kind)
{
    return kFolder + QLatin1Char('\\') + kind + QStringLiteral(".rtf");
}

DescriptionFile FindDescriptionFile(const QString &baseFolder, const QString &kind)
{
    DescriptionFile f;
    if (!isOneFileName(kind)) {
        f.refusal = QStringLiteral("Описание объекта может быть только файлом в папке Sablon "
                                   "базы; \"%1\" к ним не относится")
                        .arg(DescriptionFileName(kind));
        return f;
    }
    f.path = common::PathUnder(baseFolder, DescriptionFileName(kind));
    // A link would lead the read and the write out of the folder.
    for (const QString &step : {QFileInfo(f.path).path(), f.path})
        if (QFileInfo(step).isSymLink()) {
            // The path stays filled in beside the refusal, so callers have to test ok() before
            // they use it.
            f.refusal = QStringLiteral("\"%1\" является ссылкой; описание не читается и не "
                                       "записывается через ссылки")
                            .arg(QDir::toNativeSeparators(step));
            return f;
        }
    return f;
}

DescriptionLoad LoadDescription(const QString &baseFolder, const QString &kind,
                                richtext::Document &doc)
{
    doc.clear();
    const DescriptionFile file = FindDescriptionFile(baseFolder, kind);
    if (!file.ok()) {
        showNote(doc, file.refusal);
        return DescriptionLoad::Refused;
    }
    // Tested after the refusal, so Missing is reported only for a name that may be used.
    if (!QFileInfo::exists(file.path)) {
        showNote(doc, QStringLiteral("Не нахожу описание, файл ") + DescriptionFileName(kind));
        return DescriptionLoad::Missing;
    }
    QString error;
    if (richtext::loadDocumentFile(file.path, doc, &error))
        return DescriptionLoad::Loaded;
    showNote(doc, QStringLiteral("Не могу прочитать описание: ") + error);
    return DescriptionLoad::Refused;
}

bool SaveDescription(const QString &baseFolder, const QString &kind, const richtext::Document &doc,
                     QString *error)
{
    const DescriptionFile file = FindDescriptionFile(baseFolder, kind);
    if (!file.ok()) {
        if (error)
            *error = file.refusal;
        return false;
    }
    const QString folder = QFileInfo(file.path).absolutePath();
    // mkpath also succeeds for a folder that is already there, so only a real failure ends the
    // save here.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Не могу создать папку ") + folder;
        return false;
    }
    return richtext::saveDocumentFile(doc, file.path, error);
}

} // namespace lists
