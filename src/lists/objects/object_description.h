// The description of an object: the rich text Sablon\<kind>.rtf of the base folder, found under
// the base folder (never through the process's current directory), read and written as RTF.
// A new file is written beside the old one and renamed over it, so a failed save leaves the old
// description whole.
#pragma once

#include <QString>

namespace richtext {
class Document;
}

namespace lists {

// "Sablon\<kind>.rtf", as the message names it.
QString DescriptionFileName(const QString &kind);

// Loads the kind's description into the document. A missing or unreadable file leaves
// "Не нахожу описание, файл " + the file name in the second text style (bold, blue); false then.
bool LoadDescription(const QString &baseFolder, const QString &kind, richtext::Document &doc);

// Saves the document as the kind's description; the Sablon folder is made when missing. False
// with the reason in `error` when it cannot be written.
bool SaveDescription(const QString &baseFolder, const QString &kind, const richtext::Document &doc,
                     QString *error);

// The file the description is saved to (it may not exist yet).
QString DescriptionPath(const QString &baseFolder, const QString &kind);

} // namespace lists
