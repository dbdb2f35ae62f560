// The rules of the base chooser and the entry dialog on the list of bases, without a window:
// reading the entries and the list's own settings, choosing, adding, editing and deleting.
//
// Folders are stored in Linux form with a trailing '/', relative to the data root when they lie
// inside it (data::StoredBasePath). Lists written on the older platform hold Windows-form
// folders ("D:\Bases\Zar\"): they are read with '/' for '\' so that a folder that exists under
// that name is found; nothing else about them is guessed.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace data {
class TDMform;
class TableObject;
} // namespace data

namespace app {

struct BaseEntry
{
    uint32_t recno = 0;
    QString name;
    QString path; // as stored, trimmed (folderOf gives the folder)
};

class BaseListEditor
{
public:
    // Works on the list through `table`, an object the caller owns (the window's own table).
    BaseListEditor(data::TDMform &dm, data::TableObject &table);
    ~BaseListEditor();

    // Opens the list; false after the message was shown.
    bool open();
    void close();

    // The visible entries in record order; the first carries the list's settings.
    std::vector<BaseEntry> entries();
    int count() { return int(entries().size()); }
    BaseEntry entry(uint32_t recno);

    // The first row's FLAGS positions 2, 3, 4 and its ACTIVE.
    bool canAdd();
    bool canEdit();
    // Deleting also needs a second entry: the last base is never deleted.
    bool canDelete();
    uint32_t active();

    // FLAGS of the first row as stored (trimmed), and one of its positions (1-based) read as a
    // yes/no flag.
    QString flags();
    bool positionFlag(int position);
    // Rewrites FLAGS of the first row; throws the engine's error (the caller says what failed).
    void setFlags(const QString &flags);

    // The name a new entry is offered: "Информационная база #" and the number of rows + 1.
    QString newEntryName();

    // Choosing an entry: its folder (as the program uses it) when it exists, and its record
    // number is written into ACTIVE of the first row; empty when the folder is missing.
    QString choose(uint32_t recno);

    // A new entry (neither ID nor FLAGS set); its record number, 0 after a failure (shown).
    uint32_t add(const QString &name, const QString &folder);
    // Rewrites NAME and PATH of an entry; false after a failure (shown).
    bool edit(uint32_t recno, const QString &name, const QString &folder);
    // The question asked before an entry is deleted.
    static QString deleteQuestion(const QString &name);
    // Marks the entry deleted. Deleting the first entry carries FLAGS and ACTIVE to the entry
    // that becomes first, so the list keeps its settings.
    bool remove(uint32_t recno);

    // A folder as the list stores it: relative to the data root inside it, '/' separators and
    // one at the end.
    QString storedPath(const QString &folder) const;
    // The folder an entry's PATH names, read also from the Windows form.
    QString folderOf(const QString &stored) const;

private:
    void fail(const std::exception &e);

    data::TDMform &dm_;
    data::TableObject &table_;
};

} // namespace app
