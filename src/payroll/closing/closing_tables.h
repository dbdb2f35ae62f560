// Table access of the month closing: the base's tables opened on the data module's objects or on
// cursors of the closing's own, failures as engine errors that stop the stage.
#pragma once

#include "data/data_module.h"

#include <QString>

namespace payroll {

// Opens DBF\<name> on the object in the order of the tag (only selects the tag when the object is
// open). Throws xbase::Error with the opener's message when the table cannot be opened or its
// index lacks the tag.
xbase::Table &OpenBaseTable(data::TDMform &dm, data::TableObject &object, const QString &name,
                            const QString &tag);

// The index of a field the table must have; throws xbase::Error (UnknownField).
int RequiredField(const xbase::Table &table, const char *name);

// A cursor of the closing's own on a base table, closed when it goes: the data module's objects
// keep their rows and orders while the closing walks the table.
class OwnCursor
{
public:
    OwnCursor(data::TDMform &dm, const QString &objectName) : dm_(dm), object_(objectName) {}
    ~OwnCursor() { dm_.CloseTable(object_); }
    OwnCursor(const OwnCursor &) = delete;
    OwnCursor &operator=(const OwnCursor &) = delete;

    xbase::Table &open(const QString &name, const QString &tag)
    {
        return OpenBaseTable(dm_, object_, name, tag);
    }
    // False when the engine failed to close (the module keeps its message: LastError).
    bool close() { return dm_.CloseTable(object_); }
    xbase::Table &operator*() const { return *object_.get(); }
    xbase::Table *operator->() const { return object_.get(); }

private:
    data::TDMform &dm_;
    data::TableObject object_;
};

} // namespace payroll
