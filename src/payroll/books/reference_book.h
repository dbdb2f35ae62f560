// One one-level reference book: the rows of SPRONE that carry the book's code (departments
// "NC", positions "DOLJ", cost codes "ZT" and every other book SYSFILE declares).
//
// A book's rows are keyed by the book prefix, its code padded with blanks to 15: ONE_1 follows
// it with the numeric code NPP right-aligned in 10 (books with key type "N"), ONE_2 with the
// character code CODC padded to 20 (key type "C"), ONE_3 with the first 20 characters of the
// name in capitals. Every view here is scoped to the prefix, so the rows, the count, the last
// code and the seeks see this book only.
//
// The book reads and writes SPRONE on a cursor of its own, never a table object another window
// stands on, and gives every seek its options (soft, exact, deleted rows) itself, so no
// engine-wide switch changes. Engine failures (a damaged file, a row locked by another
// workstation, a read-only file) are shown through the data module's messenger and the
// operation stops with nothing written.
#pragma once

#include "data/data_module.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace payroll {

// The SYSFILE row of a book.
struct BookHeader
{
    int sysfileRecNo = 0;
    QString code;      // IMREC, trimmed
    QString title;     // NAME: the list window's caption
    QString keyType;   // TYPE_KEY, trimmed: "N" numeric codes, "C" character codes
    int keyLength = 0; // LEN_KEY

    bool numeric() const { return keyType == QLatin1String("N"); }
    bool hasKeyType() const { return numeric() || keyType == QLatin1String("C"); }
    // The book code padded with blanks to 15, as SPRONE.ID keys begin.
    QString prefix() const;
    // How many digits a numeric code may have: LEN_KEY, 3 when it is 0, at most NPP's 10.
    int codeDigits() const;
};

// Reads the SYSFILE row on a cursor of its own (TableSys stays where it is). False when the
// table cannot be read or there is no such row (the message was shown).
bool ReadBookHeader(data::TDMform &dm, int sysfileRecNo, BookHeader &header);

// The orders a list can be sorted by: the code (ONE_1 or ONE_2 by the key type) or the name.
enum class BookOrder
{
    Code,
    Name,
};

struct BookEntry
{
    uint32_t recNo = 0;
    QString code; // NPP as text, or CODC trimmed
    QString name; // NAME trimmed
};

// What the entry editor starts with.
struct EntryStart
{
    QChar mode;   // 'k' edit, 'n' new (a copy starts as a new entry)
    QString code; // proposed or the row's own
    QString name;
};

// The field a refused save points at.
enum class EntryField
{
    None,
    Code,
    Name,
};

struct SaveResult
{
    bool saved = false;
    uint32_t recNo = 0;
    EntryField field = EntryField::None; // where the refusal points
    QString message;                     // the refusal or the engine's message (already shown)
};

class ReferenceBook
{
public:
    explicit ReferenceBook(data::TDMform &dm);
    ~ReferenceBook();
    ReferenceBook(const ReferenceBook &) = delete;
    ReferenceBook &operator=(const ReferenceBook &) = delete;

    // Opens SPRONE for the book on the book's own cursor. A book whose key type is neither "N"
    // nor "C" shows "Не указан тип ключевого слова" and stays closed (no rows). False when the
    // book cannot be shown (the message was shown).
    bool open(const BookHeader &header);
    bool isOpen() const;
    const BookHeader &header() const { return header_; }
    data::TDMform &dataModule() const { return dm_; }

    // ---- keys ----
    // NPP for a numeric book, else CODC.
    QString codeField() const;
    // The book prefix followed by the code right-aligned in 10 (numeric) or padded to 20.
    QString codeKey(const QString &code) const;
    // What a find text is sought as in the current order: the prefix and the text right-
    // aligned in 10 in a numeric code order, else the prefix and the trimmed text.
    QString findKey(const QString &text) const;

    // ---- order and rows ----
    void setOrder(BookOrder order) { order_ = order; }
    BookOrder order() const { return order_; }
    QString tag() const; // ONE_1, ONE_2 or ONE_3
    // The book's rows in the current order, deleted ones left out. Empty when closed or when
    // the table cannot be read (the message was shown).
    std::vector<uint32_t> rows();
    // The code and name of a row; recNo 0 when it cannot be read.
    BookEntry entry(uint32_t recNo);
    // The first row whose key in the current order begins with findKey(text); 0 for an empty
    // text or when none does.
    uint32_t find(const QString &text);
    // Where a picker opened with a start value stands: the first row whose key in the current
    // order begins with the prefix and the trimmed value as it is (not right-aligned); 0 for an
    // empty value or when none does.
    uint32_t startRow(const QString &startValue);

    // ---- entries ----
    // The highest numeric code of the book + 1, 1 for an empty book.
    qint64 nextCode();
    // Whether another row of the book than `own` has the code.
    bool isDuplicate(const QString &code, uint32_t own);
    // What the editor shows for mode 'n' new, 'c' copy of the row, 'k' edit of the row.
    EntryStart startEntry(QChar mode, uint32_t recNo);
    // Writes the entry: mode 'k' the row recNo, else a new row. Refused (nothing written, the
    // callout shown at the field) for an empty code, an empty name and a code another row of
    // the book has; the check and the write run under the table's header lock, so two
    // workstations never both write one code.
    SaveResult save(QChar mode, uint32_t recNo, const QString &code, const QString &name,
                    QObject *codeControl = nullptr, QObject *nameControl = nullptr);
    // Marks the row deleted. False when the engine refused (the message was shown).
    bool remove(uint32_t recNo);

private:
    xbase::Table *table() const;
    std::string prefixBytes() const;
    bool failed(const std::exception &e, QObject *control = nullptr);
    bool positionOn(const QString &key);

    data::TDMform &dm_;
    BookHeader header_;
    data::TableObject table_{QStringLiteral("TableWork")};
    BookOrder order_ = BookOrder::Code;
};

} // namespace payroll
