/*
 * Reads rich text from stored bytes or from a template file into a document, and turns a failure
 * into a message that names the document. Both ways build that message from the first 32 bytes and
 * the reader's own reason.
 */
#include "reports/workspace/stored_documents.h"

#include "common/file_routines.h"
#include "richtext/document_io.h"
#include "richtext/rtf.h"
#include "richtext/rvf_format.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace reports {

namespace {

bool isOwnRvf(const QByteArray &head)
{
    // The blank is part of the test, so a longer word that merely begins with the signature does
    // not match.
    return head.startsWith(QByteArray(richtext::kRvfSignature) + ' ');
}

// Why bytes that begin with `head` did not read: another program's .rvf, or the reader's own
// reason.
QString failureText(const QByteArray &head, StoredForm form, const QString &name,
                    const QString &readerError)
{
    if (form == StoredForm::Rvf && !isOwnRvf(head))
        return QStringLiteral("Документ %1 записан в формате, который программа не читает")
            .arg(name);
    QString why = readerError;
    // The reason follows a colon, hence the small letter; an empty one has no first character to
    // change.
    if (!why.isEmpty())
        why[0] = why[0].toLower();
    return QStringLiteral("Документ %1 не прочитан: %2").arg(name, why);
}

} // namespace

bool ReadStoredDocument(const QByteArray &bytes, StoredForm form, const QString &name,
                        richtext::Document &doc, QString *message)
{
    QString error;
    const bool ok = form == StoredForm::Rvf ? richtext::readRvf(bytes, doc, &error)
                                            : richtext::readRtf(bytes, doc, &error);
    // A caller that passes no message pointer gets only the result.
    if (!ok && message)
        *message = failureText(bytes.left(32), form, name, error);
    return ok;
}

bool ReadTemplateFile(const QString &path, richtext::Document &doc, QString *message)
{
    // Only what follows the last dot counts, in any case: "a.b.RTF" gives "rtf".
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext != QLatin1String("rtf") && ext != QLatin1String("rvf")) {
        if (message)
            *message = QStringLiteral("Шаблон \"%1\" д.б. формата *.rtf или *.rvf").arg(path);
        return false;
    }
    QString error;
    if (richtext::loadDocumentFile(path, doc, &error))
        return true;
    if (message) {
        // The head is read only after a failure. When even that cannot be read, the loader's
        // reason is shown unchanged.
        const std::optional<QByteArray> head = common::ReadFileHead(path, 32);
        *message =
            head ? failureText(*head,
                               ext == QLatin1String("rvf") ? StoredForm::Rvf : StoredForm::Rtf,
                               path, error)
                 : error;
    }
    return false;
}

} // namespace reports
