// The description of an object: the rich text Sablon\<kind>.rtf of the base folder, found under
// the base folder (never through the process's current directory), read and written as RTF.
// A new file is written beside the old one and renamed over it, so a failed save leaves the old
// description whole.
//
// The kind comes from a table (SYSFILE.IMREC), which whoever writes the shared folder can fill:
// it names one file inside Sablon or none. A kind with a folder separator or a drive, and a
// description file or Sablon folder that is a link, are refused, read and written never; the
// file read must be a regular file of a description's size.
#pragma once

#include <QString>

namespace richtext {
class Document;
}

namespace lists {

// "Sablon\<kind>.rtf", as the message names it.
QString DescriptionFileName(const QString &kind);

// Where a kind's description lives (the file may not exist yet), or why it may not be read or
// written there.
struct DescriptionFile
{
    QString path;
    QString refusal; // empty when the path may be used

    bool ok() const { return refusal.isEmpty(); }
};
DescriptionFile FindDescriptionFile(const QString &baseFolder, const QString &kind);

enum class DescriptionLoad
{
    Loaded,
    Missing, // no file: the document says "Не нахожу описание, файл " + its name
    Refused, // a refused name or link, or a file that does not read: the document says why
};

// Loads the kind's description into the document; when it does not load, the document holds
// the text saying why in the second text style (bold, blue).
DescriptionLoad LoadDescription(const QString &baseFolder, const QString &kind,
                                richtext::Document &doc);

// Saves the document as the kind's description; the Sablon folder is made when missing. False
// with the reason in `error` when it cannot or may not be written.
bool SaveDescription(const QString &baseFolder, const QString &kind, const richtext::Document &doc,
                     QString *error);

} // namespace lists
