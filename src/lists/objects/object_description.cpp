#include "lists/objects/object_description.h"

#include "common/paths.h"
#include "richtext/document.h"
#include "richtext/document_io.h"

#include <QDir>
#include <QFileInfo>

namespace lists {

QString DescriptionFileName(const QString &kind)
{
    return QStringLiteral("Sablon\\") + kind + QStringLiteral(".rtf");
}

QString DescriptionPath(const QString &baseFolder, const QString &kind)
{
    return common::PathUnder(baseFolder, DescriptionFileName(kind));
}

bool LoadDescription(const QString &baseFolder, const QString &kind, richtext::Document &doc)
{
    doc.clear();
    const common::ResolvedPath found =
        common::ResolveStoredPath(baseFolder, DescriptionFileName(kind));
    QString error;
    if (found.ok && richtext::loadDocumentFile(found.path, doc, &error))
        return true;
    doc.clear();
    richtext::TextStyle look = doc.styles().textStyle(1);
    look.bold = true;
    look.color = Qt::blue;
    doc.setTextStyle(1, look);
    doc.addText(QStringLiteral("Не нахожу описание, файл ") + DescriptionFileName(kind), 1);
    return false;
}

bool SaveDescription(const QString &baseFolder, const QString &kind, const richtext::Document &doc,
                     QString *error)
{
    const QString path = DescriptionPath(baseFolder, kind);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("Не могу создать папку ") + QFileInfo(path).absolutePath();
        return false;
    }
    return richtext::saveDocumentFile(doc, path, error);
}

} // namespace lists
