// The reference books a record window's look-up boxes list: rows of one book of SPRONE (the
// book is the element's Sprav, else its name, padded to 15 against SPRONE.ID), read on the
// window's own SPRONE cursor, never on the data module's shared one. The key is NPP for a
// numeric field and CODC for a character field; the list shows NAME (with the code first when
// the element asks for it).
#pragma once

#include "lists/forms/form_description.h"
#include "lists/record/lookup_box.h"

#include "data/table_object.h"

#include <QString>

#include <vector>

namespace data {
class TDMform;
}

namespace lists {

class RecordBooks
{
public:
    // In code order (ONE_1) when the record is loaded, in name order (ONE_3) when the user
    // enters the box or drops it down.
    enum class Order
    {
        ByCode,
        ByName,
    };

    explicit RecordBooks(data::TDMform &dm);
    ~RecordBooks();
    RecordBooks(const RecordBooks &) = delete;
    RecordBooks &operator=(const RecordBooks &) = delete;

    // The SPRONE.ID of an element's book.
    static QString BookOf(const TObjInfo &element);

    // The book's rows in that order; empty when the book has none or SPRONE cannot be read
    // (the user has been told why).
    std::vector<BookModel::Row> rows(const QString &book, bool numericKey, Order order);

    // The cursor, open once a book was listed.
    data::TableObject &table() { return table_; }

private:
    bool open();

    data::TDMform &dm_;
    data::TableObject table_{QStringLiteral("TableWorkSpr")};
    bool failed_ = false;
};

} // namespace lists
