// Small helpers of the look-ups and record services: opening a base table on an object, field
// access by name, the key forms of the index tags and the engine errors turned into messages.
#pragma once

#include "data/data_module.h"

#include "common/text_routines.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <QDate>
#include <QString>

#include <optional>

namespace data::detail {

// What a look-up says when the index of its table lacks the tag it seeks by. The opener rebuilds
// an index that lost a tag of its table's list; a tag that is still missing is never replaced by
// record order, in which every seek would answer "not found" for rows that are there.
inline QString missingTagText(const QString &table, const QString &tag)
{
    return QStringLiteral("В индексе таблицы %1 нет тега %2").arg(table, tag);
}

// Whether an open gave the table, in the order of its tag when one was asked for. When the
// index lacks the tag the user is told, and a table this open opened is closed again: no
// caller goes on in record order.
inline bool openedInOrder(TDMform &dm, TableObject &table, const OpenResult &opened,
                          const QString &name, const QString &tag)
{
    if (!opened.ok())
        return false;
    if (tag.isEmpty() || opened.tagFound)
        return true;
    if (opened.status == OpenStatus::Opened)
        dm.CloseTable(table);
    dm.messenger().ErrorBox(nullptr, missingTagText(name, tag));
    return false;
}

// OpenApDBF, true only when the table is open in the order asked for (see openedInOrder).
inline bool openInOrder(TDMform &dm, TableObject &table, const OpenRequest &request)
{
    return openedInOrder(dm, table, dm.OpenApDBF(table, request), request.name, request.tag);
}

// Opens DBF\<name> on the object with the tag (only selects the tag when it is open). False
// when the table could not be opened or its index lacks the tag; the user has been told why.
inline bool openBase(TDMform &dm, TableObject &table, const char *name, const char *tag)
{
    OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QString::fromLatin1(name);
    r.tag = QString::fromLatin1(tag);
    return openInOrder(dm, table, r);
}

// Makes the tag the order of an open table. Throws xbase::Error when its index lacks the tag.
inline void requireTag(TDMform &dm, TableObject &table, const char *tag)
{
    if (!dm.SetOrder(table, QString::fromLatin1(tag)))
        throw xbase::Error(
            xbase::ErrorCode::IndexMissing,
            missingTagText(table.tableName(), QString::fromLatin1(tag)).toStdString(),
            table.filePath().toStdString());
}

// A private cursor on a base table for one routine: shared state stays untouched and the
// cursor is closed when the routine ends.
class ScratchTable
{
public:
    ScratchTable(TDMform &dm, const char *name, const char *tag) : dm_(dm)
    {
        open_ = openBase(dm, object_, name, tag);
    }
    ScratchTable(TDMform &dm, const OpenRequest &request) : dm_(dm)
    {
        result_ = dm.OpenApDBF(object_, request);
        open_ = result_.ok();
    }
    ~ScratchTable() { dm_.CloseTable(object_); }
    ScratchTable(const ScratchTable &) = delete;
    ScratchTable &operator=(const ScratchTable &) = delete;

    bool isOpen() const { return open_ && object_.isOpen(); }
    // What the opener answered (for the request constructor).
    const OpenResult &openResult() const { return result_; }
    xbase::Table &operator*() const { return *object_.get(); }
    xbase::Table *operator->() const { return object_.get(); }

private:
    TDMform &dm_;
    TableObject object_{QStringLiteral("scratch")};
    OpenResult result_;
    bool open_ = false;
};

// The index of a field, or an UnknownField error naming the table's field.
inline int fieldOf(const xbase::Table &t, const char *name)
{
    const int i = t.fieldIndex(name);
    if (i < 0)
        throw xbase::Error(xbase::ErrorCode::UnknownField,
                           std::string("В таблице нет поля ") + name, t.path());
    return i;
}

inline QString textOf(const xbase::Table &t, const char *name)
{
    return QString::fromStdString(t.text(fieldOf(t, name)));
}
inline QString trimmedTextOf(const xbase::Table &t, const char *name)
{
    return textOf(t, name).trimmed();
}
inline double numberOf(const xbase::Table &t, const char *name)
{
    return t.number(fieldOf(t, name));
}
inline qint64 intOf(const xbase::Table &t, const char *name)
{
    return qint64(numberOf(t, name));
}
inline bool logicalOf(const xbase::Table &t, const char *name)
{
    return t.logical(fieldOf(t, name));
}
inline QDate dateOf(const xbase::Table &t, const char *name)
{
    const int32_t jdn = t.date(fieldOf(t, name));
    return jdn == 0 ? QDate() : QDate::fromJulianDay(jdn);
}

// str(n, w) of xBase: the number right-aligned in w characters.
inline QString str(qint64 n, int width)
{
    return common::PadLeft(QString::number(n), width);
}
inline QString padR(const QString &text, int width)
{
    return common::PadRight(text, width);
}

// Seek options that do not depend on what the last caller left in the engine-wide switches.
inline xbase::SeekOptions seekExact(bool exact)
{
    xbase::SeekOptions o;
    o.exact = exact;
    o.soft = false;
    return o;
}

inline bool seekKey(xbase::Table &t, const QString &key, const xbase::SeekOptions &o = {})
{
    return t.seek(key.toStdString(), o);
}

inline QString errorText(const std::exception &e)
{
    return QString::fromStdString(e.what());
}

// Tells the user why a service gave up; false, so that a service can return it as its result.
inline bool reportError(TDMform &dm, const std::exception &e)
{
    dm.messenger().ErrorBox(nullptr, errorText(e));
    return false;
}

} // namespace data::detail
