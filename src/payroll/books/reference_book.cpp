/*
 * Describes a book from its SYSFILE row and serves that book's part of SPRONE through one cursor.
 * After a successful open(), lists come from a key walk and finds from a seek, both with a key
 * that begins with the book prefix. The chosen order decides the tag and, with the key type, the
 * shape of the find key. The cursor is shared by the methods that read, seek and write, so each
 * positions it for itself and must not count on where another left it. Reads that fail show the
 * message and return an empty result.
 */
#include "payroll/books/reference_book.h"

#include "common/messenger.h"
#include "common/text_routines.h"
#include "xbase/error.h"
#include "xbase/key_walk.h"
#include "xbase/table.h"

namespace payroll {

namespace {

constexpr int kPrefixLength = 15;
constexpr int kNumericWidth = 10;   // NPP N(10), and its width in ONE_1
constexpr int kCharacterWidth = 20; // CODC C(20)

std::string bytes(const QString &text)
{
    return text.toStdString();
}

// A column the table does not have reads as empty text.
QString field(xbase::Table &t, const char *name)
{
    const int i = t.fieldIndex(name);
    return i < 0 ? QString() : QString::fromStdString(t.text(i));
}

// Seeks as the book needs it, whatever the engine-wide switches say: no soft seek, a shorter
// key matching the start of a longer one, deleted rows hidden.
xbase::SeekOptions prefixSeek(bool last = false)
{
    xbase::SeekOptions o;
    o.soft = false;
    o.exact = false;
    o.showDeleted = false;
    // With a partial key many rows match; this picks the last of them instead of the first, as
    // nextCode() needs.
    o.last = last;
    return o;
}

} // namespace

QString BookHeader::prefix() const
{
    // left() also cuts a code longer than 15, so the entry's own part of a key starts at offset
    // 15. "NC" becomes NC and 13 blanks.
    return common::PadRight(code, kPrefixLength).left(kPrefixLength);
}

int BookHeader::codeDigits() const
{
    // A length of 5 gives 5 and 12 gives 10; a negative length gives 3 like zero.
    return keyLength <= 0 ? 3 : std::min(keyLength, kNumericWidth);
}

bool ReadBookHeader(data::TDMform &dm, int sysfileRecNo, BookHeader &header)
{
    data::TableObject sys(QStringLiteral("TableSys"));
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("SYSFILE");
    if (!dm.OpenApDBF(sys, r).ok())
        return false;
    bool ok = false;
    try {
        xbase::Table &t = *sys.get();
        // The signed test comes first, so a negative number never reaches the cast, where it would
        // become a huge record number.
        if (sysfileRecNo >= 1 && uint32_t(sysfileRecNo) <= t.recCount()) {
            t.goTo(uint32_t(sysfileRecNo));
            header.sysfileRecNo = sysfileRecNo;
            header.code = field(t, "IMREC").trimmed();
            header.title = field(t, "NAME").trimmed();
            header.keyType = field(t, "TYPE_KEY").trimmed().toUpper();
            // Text that is not a number gives 0 here, which codeDigits() turns into 3.
            header.keyLength = field(t, "LEN_KEY").trimmed().toInt();
            ok = true;
        } else {
            dm.messenger().ErrorBox(nullptr, QStringLiteral("Не нахожу справочник"));
        }
    } catch (const std::exception &e) {
        dm.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
    }
    // Errors are caught above, so the cursor is closed after a missing row or a failed read as
    // well.
    dm.CloseTable(sys);
    return ok;
}

ReferenceBook::ReferenceBook(data::TDMform &dm) : dm_(dm) {}

ReferenceBook::~ReferenceBook()
{
    if (table_.isOpen())
        dm_.CloseTable(table_);
}

bool ReferenceBook::open(const BookHeader &header)
{
    // Stored before the key type is checked, so header() still describes a book that stays closed.
    header_ = header;
    if (!header_.hasKeyType()) {
        dm_.messenger().ErrorBox(nullptr, QStringLiteral("Не указан тип ключевого слова"));
        return false;
    }
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("SPRONE");
    r.tag = tag();
    return dm_.OpenApDBF(table_, r).ok();
}

bool ReferenceBook::isOpen() const
{
    return table_.isOpen();
}

xbase::Table *ReferenceBook::table() const
{
    return table_.get();
}

std::string ReferenceBook::prefixBytes() const
{
    return bytes(header_.prefix());
}

bool ReferenceBook::failed(const std::exception &e, QObject *control)
{
    dm_.messenger().ErrorBox(control, QString::fromStdString(e.what()));
    // The constant false lets a method returning bool report and leave in one statement.
    return false;
}

QString ReferenceBook::codeField() const
{
    return header_.numeric() ? QStringLiteral("NPP") : QStringLiteral("CODC");
}

QString ReferenceBook::codeKey(const QString &code) const
{
    if (header_.numeric()) {
        // A numeric code is its number: "007" is the code 7.
        bool number = false;
        const qint64 n = code.trimmed().toLongLong(&number);
        const QString text = number ? QString::number(n) : code.trimmed();
        return header_.prefix() + common::PadLeft(text, kNumericWidth);
    }
    // Padding to the full 20 makes a 35-character key, so "A1" does not match the start of "A10".
    return header_.prefix() + common::PadRight(code, kCharacterWidth).left(kCharacterWidth);
}

QString ReferenceBook::findKey(const QString &text) const
{
    if (order_ == BookOrder::Code && header_.numeric())
        return header_.prefix() + common::PadLeft(text.trimmed(), kNumericWidth);
    return header_.prefix() + text.trimmed();
}

QString ReferenceBook::tag() const
{
    if (order_ == BookOrder::Name)
        return QStringLiteral("ONE_3");
    return header_.numeric() ? QStringLiteral("ONE_1") : QStringLiteral("ONE_2");
}

std::vector<uint32_t> ReferenceBook::rows()
{
    if (!isOpen())
        return {};
    try {
        xbase::KeyWalk walk;
        walk.tag = bytes(tag());
        // Equal bounds of just the prefix take in each key that begins with it, which is the whole
        // book.
        walk.low = walk.high = prefixBytes();
        return table()->walkKeys(walk);
    } catch (const std::exception &e) {
        failed(e);
        return {};
    }
}

BookEntry ReferenceBook::entry(uint32_t recNo)
{
    BookEntry e;
    if (!isOpen() || recNo == 0)
        return e;
    try {
        xbase::Table &t = *table();
        // A record number past the end gives an empty entry without a message.
        if (recNo > t.recCount())
            return e;
        t.goTo(recNo);
        e.code = field(t, header_.numeric() ? "NPP" : "CODC").trimmed();
        e.name = field(t, "NAME").trimmed();
        // Set last, so a nonzero recNo means both texts were read.
        e.recNo = recNo;
    } catch (const std::exception &ex) {
        failed(ex);
        return {};
    }
    return e;
}

bool ReferenceBook::positionOn(const QString &key)
{
    xbase::Table &t = *table();
    // Set before each seek, because nextCode() may have left the cursor on ONE_1 while the list is
    // sorted by name.
    t.setOrder(bytes(tag()));
    return t.seek(bytes(key), prefixSeek());
}

uint32_t ReferenceBook::find(const QString &text)
{
    if (!isOpen() || text.trimmed().isEmpty())
        return 0;
    try {
        return positionOn(findKey(text)) ? table()->recno() : 0;
    } catch (const std::exception &e) {
        failed(e);
        return 0;
    }
}

uint32_t ReferenceBook::startRow(const QString &startValue)
{
    if (!isOpen() || startValue.trimmed().isEmpty())
        return 0;
    try {
        return positionOn(header_.prefix() + startValue.trimmed()) ? table()->recno() : 0;
    } catch (const std::exception &e) {
        failed(e);
        return 0;
    }
}

// Uses ONE_1 whatever order the list has. Codes are right-aligned there, so 10 sorts after 9 and
// the last key of the prefix holds the highest number. Gaps are not filled: 1, 2 and 7 give 8. The
// number is only a proposal and reserves nothing; save() checks it again. Engine errors pass to
// the caller.
qint64 ReferenceBook::nextCode()
{
    if (!isOpen() || !header_.numeric())
        return 1;
    xbase::Table &t = *table();
    t.setOrder("ONE_1");
    if (!t.seek(prefixBytes(), prefixSeek(true)))
        return 1;
    return qint64(t.number(t.fieldIndex("NPP"))) + 1;
}

// Needs an open table and lets engine errors through; save() takes care of both. Passing 0 as own
// excludes no row, since record numbers start at 1.
bool ReferenceBook::isDuplicate(const QString &code, uint32_t own)
{
    xbase::KeyWalk walk;
    walk.tag = header_.numeric() ? "ONE_1" : "ONE_2";
    walk.low = walk.high = bytes(codeKey(code));
    for (uint32_t recNo : table()->walkKeys(walk))
        if (recNo != own)
            return true;
    return false;
}

EntryStart ReferenceBook::startEntry(QChar mode, uint32_t recNo)
{
    EntryStart s;
    if (mode == QLatin1Char('k')) {
        const BookEntry e = entry(recNo);
        s.mode = mode;
        s.code = e.code;
        s.name = e.name;
        return s;
    }
    // A copy starts as a new entry: a numeric book proposes the next code (and the copied
    // name); a character book proposes nothing.
    s.mode = QLatin1Char('n');
    if (!header_.numeric())
        return s;
    try {
        s.code = QString::number(nextCode());
    } catch (const std::exception &e) {
        // The code stays empty after a failure, but a copy still gets its name below.
        failed(e);
    }
    if (mode == QLatin1Char('c'))
        s.name = entry(recNo).name;
    return s;
}

SaveResult ReferenceBook::save(QChar mode, uint32_t recNo, const QString &code, const QString &name,
                               QObject *codeControl, QObject *nameControl)
{
    SaveResult r;
    // Fills the shared result, shows the text and returns a copy, so a check can refuse in one
    // statement. A refusal that points at no field is shown at the code control.
    const auto refuse = [&](EntryField f, const QString &text) {
        r.field = f;
        r.message = text;
        dm_.messenger().ErrorBox(f == EntryField::Name ? nameControl : codeControl, text);
        return r;
    };
    QString value = code.trimmed();
    if (value.isEmpty())
        return refuse(EntryField::Code, QStringLiteral("Не указан код!"));
    if (header_.numeric()) {
        bool number = false;
        const qint64 n = value.toLongLong(&number);
        // The length is that of the trimmed text as typed, before leading zeros go: "007" is
        // stored as 7, but eleven characters are refused even if the number is small.
        if (!number || n < 0 || value.size() > kNumericWidth)
            return refuse(EntryField::Code, QStringLiteral("Неверный код!"));
        value = QString::number(n);
    }
    if (name.trimmed().isEmpty())
        return refuse(EntryField::Name, QStringLiteral("Не указано наименование!"));
    // A closed book returns here with saved false and no message.
    if (!isOpen())
        return r;

    const bool editing = mode == QLatin1Char('k');
    bool duplicate = false, gone = false;
    try {
        xbase::Table &t = *table();
        // The lambda only sets flags for a refusal. The message boxes come after the lock is
        // released, so an open box does not keep other workstations waiting.
        t.withHeaderLock([&] {
            // An edited row is left out of the check, otherwise saving it with its code unchanged
            // would be refused as a duplicate.
            if (isDuplicate(value, editing ? recNo : 0)) {
                duplicate = true;
                return;
            }
            if (editing) {
                t.goTo(recNo);
                // Another workstation may have deleted the row while the editor was open.
                if (t.isDeleted()) {
                    gone = true;
                    return;
                }
                t.edit();
            } else {
                t.append();
                // Written for new rows only; an edited row keeps the book it belongs to.
                t.setText(t.fieldIndex("ID"), bytes(header_.code));
            }
            const int codeIndex = t.fieldIndex(header_.numeric() ? "NPP" : "CODC");
            if (header_.numeric())
                t.setNumber(codeIndex, value.toDouble());
            else
                t.setText(codeIndex, bytes(value));
            t.setText(t.fieldIndex("NAME"), bytes(name.trimmed()));
            t.post();
            r.recNo = t.recno();
            // Set after post(), so an exception while writing leaves saved false.
            r.saved = true;
        });
    } catch (const std::exception &e) {
        r.message = QString::fromStdString(e.what());
        failed(e, codeControl);
        return r;
    }
    if (duplicate)
        return refuse(EntryField::Code, QStringLiteral("Повторение кода!"));
    if (gone)
        return refuse(EntryField::None, QStringLiteral("Запись удалена другим пользователем"));
    return r;
}

bool ReferenceBook::remove(uint32_t recNo)
{
    if (!isOpen() || recNo == 0)
        return false;
    try {
        xbase::Table &t = *table();
        // The cursor may stand on any row read for painting, so it is moved to the record before
        // the delete.
        t.goTo(recNo);
        t.remove();
        return true;
    } catch (const std::exception &e) {
        return failed(e);
    }
}

} // namespace payroll
