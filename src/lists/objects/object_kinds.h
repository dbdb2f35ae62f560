// What the object editor knows of each kind of object without opening anything: the table it
// edits (with its tag, the window's caption and the file name restructuring uses), the pages it
// shows, the help topic of each page, and the field names no one may redefine.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lists {

// The catalogue row the editor was opened on (SYSFILE): empty for an object opened without one.
struct CatalogueEntry
{
    int recNo = 0;
    QString type; // TYPE, trimmed: "SPR", "ENU", "JUR", "ARC", "KADRS"
    QString name; // NAME, trimmed
    int num = 0;  // NUM: the journal's number
};

// The table of an object kind, opened in DBF shared on the editor's object-table cursor.
struct ObjectTable
{
    QString table;    // "SPRRAB", "JUR1"
    QString tag;      // empty: record order
    QString caption;  // the window's caption
    QString fileName; // the table's file name, lower case for the fixed tables
};

// The table of the kind; none for a kind without one (the window keeps its caption).
std::optional<ObjectTable> ObjectTableOf(const QString &kind, const QString &subKind,
                                         const CatalogueEntry &entry);

// The pages of the editor for an object.
struct EditorPages
{
    bool parameters = false; // enumerations
    bool structure = false;  // everything but enumerations and natural persons
    bool form = false;       // everything but enumerations and the archive
};
EditorPages PagesOf(const QString &kind, const CatalogueEntry &entry);

// Help topics of the editor's pages.
inline constexpr const char *kDescriptionTopic = "zarobject.htm";
inline constexpr const char *kStructureTopic = "zarstruc.htm";
inline constexpr const char *kFormTopic = "zarform.htm";

// Field names of the kind that stay locked: the ones the program and the table's index tags read
// by name. Renaming or dropping one would leave a table whose tags cannot be built.
const QStringList &ReservedFieldNames(const QString &kind);
// Compared whole and exactly, after trimming the stored name.
bool IsReservedField(const QString &kind, const QString &name);

} // namespace lists
