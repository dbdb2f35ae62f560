// The index tags of the base's tables: one list of tags per table, in the order they are
// created, and the builder that creates them in a table's structural index.
//
// Every caller selects these tags by name and seeks keys built to exactly these forms, so every
// copy of a table carries the same tags with the same expressions in the same order. All tags
// are ascending, not unique, without a condition.
#pragma once

#include "common/progress_sink.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace xbase {
class Table;
struct TagInfo;
} // namespace xbase

namespace data {

struct TagDef
{
    const char *name;
    const char *expression;
};

struct TableTags
{
    QString table;            // the table name the list belongs to (upper case)
    std::vector<TagDef> tags; // empty for the tables read without an index (ZSETUP, ...)
};

// The tag list of a table, found by its name without regard to case; a folder and an extension
// in the name are ignored ("KLADR\Street.dbf" finds STREET). Journals JUR<n> share one list.
// nullptr for a table the program has no list for: its index must never be deleted.
const TableTags *FindTableTags(const QString &tableName);

// The bare upper-case table name of "folder\name.ext".
QString BareTableName(const QString &name);

// The title of a table in the rebuild window's caption ("начисления расчетного месяца" for
// ZARVX); empty for tables without one.
QString IndexTitle(const QString &tableName);
// "Восстановление " followed by the title.
QString IndexCaption(const QString &tableName);
// What the rebuild window shows while the table's tags are built: the caption above, the action
// "Реиндексация файла..." and the table's file (`tableName` + ".DBF").
common::ProgressTexts IndexProgressTexts(const QString &tableName);

// Creates the tags of `tags` in the table's structural index, which must be open exclusively,
// moving the gauge of `progress` (may be null). Throws xbase::Error: a key expression naming a
// field the table lacks stops the build at that tag.
void BuildTags(xbase::Table &table, const TableTags &tags, common::ProgressSink *progress);
// Builds the table's structural index anew with these tags, in this order, into a new file
// that replaces the old one only when complete (the table must be open exclusively); the
// gauge moves as in BuildTags. Throws xbase::Error and leaves the old file then.
void RebuildTags(xbase::Table &table, const std::vector<xbase::TagInfo> &tags,
                 common::ProgressSink *progress);
// A tag list as the engine takes it (ascending tags).
std::vector<xbase::TagInfo> TagInfos(const TableTags &tags);

// Whether the open index has its tags in the order the table needs: the first five tags of
// ZARVX, the first two of REGIONS and the first three of STREET are checked by name; every
// other table passes. An index with fewer tags than the check reads fails.
bool TagOrderOk(const std::vector<std::string> &tagNames, const QString &tableName);

// The tags of the table's list that an open index lacks (`tagNames` are its tags), in the
// list's order; names are compared without regard to case. Empty for a table without a list.
// A lost tag makes look-ups on it answer "not found" for rows that exist, so an index that
// lacks one is damaged (TDMform::OpenApDBF rebuilds it).
QStringList MissingTags(const std::vector<std::string> &tagNames, const QString &tableName);
// Whether an open index serves the table: every tag of its list there, in the order
// TagOrderOk checks.
bool TagsComplete(const std::vector<std::string> &tagNames, const QString &tableName);

} // namespace data
