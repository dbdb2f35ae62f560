// One table object of the data module: a named slot that is bound to a table file when the
// opener opens it and stays so until it is closed. Several objects may stand on one file (each
// with its own position and order), as ZARVX does under TableZar and TableZarRas.
#pragma once

#include "xbase/table.h"

#include <QString>

#include <memory>

namespace data {

class TableObject
{
public:
    explicit TableObject(QString objectName) : objectName_(std::move(objectName)) {}
    TableObject(const TableObject &) = delete;
    TableObject &operator=(const TableObject &) = delete;

    const QString &objectName() const { return objectName_; }
    bool isOpen() const { return table_ != nullptr; }
    // The open table, or nullptr when the object is closed.
    xbase::Table *get() const { return table_.get(); }
    xbase::Table *operator->() const { return table_.get(); }
    // The table name as the opener got it ("ZARVX", "Kadrs.DBF") and the file it opened.
    const QString &tableName() const { return tableName_; }
    const QString &filePath() const { return filePath_; }
    // Closes the table; the object keeps the name of its last file. Throws xbase::Error when
    // the engine fails to close.
    void close();

private:
    friend class TDMform;
    void bind(std::unique_ptr<xbase::Table> table, const QString &tableName,
              const QString &filePath);

    QString objectName_;
    QString tableName_;
    QString filePath_;
    std::unique_ptr<xbase::Table> table_;
};

} // namespace data
