/*
 * Reads the rows of one SPRONE book through a cursor that is opened at the first request and
 * reused until the destructor closes it. Each call to rows sets the order, narrows the cursor to
 * the book and copies its rows out, so the result does not depend on where the cursor stands
 * later.
 */
#include "lists/record/record_books.h"

#include "common/text_routines.h"
#include "data/data_module.h"
#include "data/table_fields.h"

namespace lists {

RecordBooks::RecordBooks(data::TDMform &dm) : dm_(dm) {}

RecordBooks::~RecordBooks()
{
    if (table_.isOpen())
        dm_.CloseTable(table_);
}

QString RecordBooks::BookOf(const TObjInfo &element)
{
    const QString book = element.Sprav.trimmed().isEmpty() ? element.Name : element.Sprav.trimmed();
    // The padded name serves as both ends of the scope in rows, so it needs the full 15 characters
    // of the key.
    return common::PadRight(book, 15);
}

bool RecordBooks::open()
{
    if (table_.isOpen())
        return true;
    // A book that cannot be read is told once, not at every drop-down.
    if (failed_)
        return false;
    failed_ = !data::detail::openBase(dm_, table_, "SPRONE", "ONE_1");
    return !failed_;
}

std::vector<BookModel::Row> RecordBooks::rows(const QString &book, bool numericKey, Order order)
{
    std::vector<BookModel::Row> out;
    if (!open())
        return out;
    try {
        xbase::Table &t = *table_.get();
        if (!dm_.SetOrder(table_, order == Order::ByCode ? QStringLiteral("ONE_1")
                                                         : QStringLiteral("ONE_3")))
            return out;
        const std::string id = book.toStdString();
        // Equal lower and upper bounds leave just this book's rows between goTop and eof.
        t.setScope(id, id);
        const int npp = data::detail::fieldOf(t, "NPP");
        const int codc = data::detail::fieldOf(t, "CODC");
        const int name = data::detail::fieldOf(t, "NAME");
        for (t.goTop(); !t.eof(); t.skip(1)) {
            BookModel::Row r;
            if (numericKey)
                r.code = qint64(t.number(npp));
            else
                r.code = QString::fromStdString(t.text(codc)).trimmed();
            r.name = QString::fromStdString(t.text(name)).trimmed();
            out.push_back(std::move(r));
        }
    } catch (const std::exception &e) {
        data::detail::reportError(dm_, e);
        // A failure halfway drops the rows already read, so a partial book is never listed.
        out.clear();
    }
    return out;
}

} // namespace lists
