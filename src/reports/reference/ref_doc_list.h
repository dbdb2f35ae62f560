// The reference documents of one report or algorithm definition without their window: the list
// of (name, path) entries kept in the definition's INFO memo, the preview of an entry, and what
// the window's buttons do to the list (add, choose a file, rename, change the path, delete).
// Nothing is stored while the window is open; Close writes the list back into INFO when it
// differs from what was read, through the definition's writer (a double quote in a name or
// path survives), and refuses to close when that write fails.
//
// Paths are stored relative to the base folder with '\' between folders ("Sablon\Info.rtf",
// "..\docs\rules.rtf"); they are found under the base folder without regard to case.
#pragma once

#include "reports/definitions/definition_record.h"
#include "reports/definitions/text_entries.h"

#include <QString>

#include <vector>

class QObject;

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}
namespace richtext {
class Document;
}

namespace reports {

// What the file of an entry is.
enum class RefDocFileState
{
    None,        // no entry is selected
    Missing,     // "Файл <имя> не существует!!!"
    WrongFormat, // "Файл <имя> может быть форматов: rtf, rvf !!!"
    Readable,    // an .rtf or .rvf file that exists
};

struct RefDocFile
{
    RefDocFileState state = RefDocFileState::None;
    QString path; // the full path (the stored path under the base folder)
    // The line the preview shows and the open refuses with, for Missing and WrongFormat: with
    // the full path for the preview, with the stored path for the message.
    QString previewLine;
    QString message;
};

class RefDocList
{
public:
    RefDocList(data::TDMform &dm, common::Messenger &messenger, QString baseFolder);

    // Reads the definition of MASSOT row `recNo` and its list; the first entry is current.
    // False after a message when the row cannot be read.
    bool Load(int recNo);
    int recNo() const { return def_.recNo; }
    // The definition's name (NAMEOT).
    const QString &name() const { return def_.NAMEOT; }

    const std::vector<RefDoc> &entries() const { return entries_; }
    int current() const { return current_; } // -1 when the list is empty
    const RefDoc *currentEntry() const;
    void select(int index);

    // The file of the current entry.
    RefDocFile currentFile() const;
    // Fills the preview: the current entry's document, or the line of what is wrong with its
    // file (also when the file cannot be read). An empty document when nothing is selected.
    void preview(richtext::Document &doc) const;
    // Whether the current entry can be opened in the document window: true for a readable
    // file; else the error is told at the control and false.
    bool checkOpen(QObject *control) const;

    // "Добавить материал (Ins)": an entry "Новый" with no path, made current.
    void add();
    // The file chosen in the file dialog (a full path): stored relative to the base folder, the
    // entry named after the file without its extension. Nothing without a current entry.
    void chooseFile(const QString &fullPath);
    // Typing in the name box and in the path box.
    void rename(const QString &name);
    void setPath(const QString &path);
    // "Удалить материал (Del)": confirmed at the control; the next entry (or the previous one
    // after the last) becomes current. True when the entry went.
    bool deleteCurrent(QObject *control);

    // Whether the list differs from what was read.
    bool changed() const;
    // Writes the list back when it changed. True when the window may close: nothing to write,
    // the write went through, or it failed and the user chose to close without it.
    bool Close(QObject *control);

    // The stored form of a chosen file: relative to the base folder, '\' between folders.
    static QString StoredPath(const QString &baseFolder, const QString &fullPath);
    // The entry's name for a file: its name without the last extension.
    static QString EntryName(const QString &fullPath);

private:
    data::TDMform &dm_;
    common::Messenger &messenger_;
    QString base_;
    ReportDefinition def_;
    std::vector<RefDoc> read_;
    std::vector<RefDoc> entries_;
    int current_ = -1;
};

} // namespace reports
