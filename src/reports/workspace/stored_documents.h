// Reading the documents a report fills: templates from files (.rtf or .rvf by the extension, any
// case) and the rich-text fields of records (.rvf bytes kept in a memo).
//
// Our .rvf is the program's own format (richtext/README.md). Bytes that do not begin with its
// signature were written by another program: they are refused with a message naming the file or
// the record, and left as they are; a user brings such a template as RTF instead. Every failure
// leaves the target document untouched and gives a Russian message for the user.
#pragma once

#include <QByteArray>
#include <QString>

namespace richtext {
class Document;
}

namespace reports {

enum class StoredForm
{
    Rvf,
    Rtf
};

// Reads `bytes` into `doc`, replacing its content. `name` names the file or the record in the
// message.
bool ReadStoredDocument(const QByteArray &bytes, StoredForm form, const QString &name,
                        richtext::Document &doc, QString *message);

// A template file by its extension; another extension is refused with "Шаблон "<имя>" д.б.
// формата *.rtf или *.rvf".
bool ReadTemplateFile(const QString &path, richtext::Document &doc, QString *message);

} // namespace reports
