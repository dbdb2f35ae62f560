/*
 * Keeps the archived months of one employee as a list of ARCHIV records, with the totals and the
 * delete for the current one. open() comes first: it opens the ARCHIV and ZARARC cursors, builds
 * the columns from the STRUC dictionary and loads the rows under the number in tn_. The MES of the
 * current ARCHIV row links the two tables: it picks the ZARARC rows that totals() sums and whose
 * presence makes deleteMonth() refuse. The free functions for record numbers and headings also
 * serve the list of a single month.
 */
#include "payroll/history/employee_archive.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "common/numbers.h"
#include "data/data_module.h"
#include "data/field_check.h"
#include "data/lookups.h"
#include "data/record_services.h"
#include "payroll/closing/closing_tables.h"
#include "payroll/history/archive_keys.h"
#include "payroll/history/employee_lookup.h"
#include "payroll/orders/row_edit.h"
#include "payroll/shared/shown_row.h"

#include <algorithm>

namespace payroll {

namespace {

// A field the table lacks reads as empty text instead of raising an error, which lets
// readColumns() treat dictionary fields as optional.
QString text(const xbase::Table &t, const char *name)
{
    const int i = t.fieldIndex(name);
    return i < 0 ? QString() : QString::fromStdString(t.text(i)).trimmed();
}

// A missing field counts as false, so a dictionary without ARCHIV or SHOW_ARC leaves the grid with
// "Дата" alone.
bool flag(const xbase::Table &t, const char *name)
{
    const int i = t.fieldIndex(name);
    return i >= 0 && t.logical(i);
}

// The width of a column of names from a book, in letters "X".
constexpr int kBookNameLetters = 20;

QString monthText(const QString &month)
{
    return common::DateToText(7, common::KeyToDate(month, QStringLiteral("min")));
}

} // namespace

std::vector<uint32_t> ArchiveMonthRecNos(xbase::Table &zarArc, qint64 tn, const QString &month)
{
    // The key is the number padded to six places followed by the month: 123 and 202503 give "
    // 123202503".
    return RowsUnderKey(zarArc, "NK_1", TnKey(tn) + month.toStdString());
}

TotalsHeading ArchiveHeading(data::TDMform &dm, qint64 tn, const QString &month)
{
    TotalsHeading h;
    h.monthText = monthText(month);
    // An employee no longer in SR still gets a heading, with the month but no name or department.
    if (data::FindSR(dm, tn)) {
        h.name = data::pFio(dm, 0);
        h.department = data::NameNc(dm, 0);
    }
    return h;
}

EmployeeArchive::EmployeeArchive(data::TDMform &dm, common::Messenger &messenger)
    : dm_(dm), messenger_(messenger), archiv_(QStringLiteral("FormArchivTnArchiv")),
      zarArc_(QStringLiteral("FormArchivTnZarArc"))
{
}

EmployeeArchive::~EmployeeArchive()
{
    dm_.CloseTable(archiv_);
    dm_.CloseTable(zarArc_);
}

bool EmployeeArchive::open(const QString &tnText)
{
    try {
        OpenBaseTable(dm_, archiv_, QStringLiteral("ARCHIV"), QStringLiteral("ARC_1"));
        OpenBaseTable(dm_, zarArc_, QStringLiteral("ZARARC"), QStringLiteral("NK_1"));
        // Runs after ARCHIV is opened, because the dictionary's fields are checked against that
        // table, and inside the try, because opening STRUC can fail too.
        readColumns();
    } catch (const std::exception &e) {
        messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
        return false;
    }
    tn_ = common::TextToInt(tnText);
    caption_ = QStringLiteral("Архив данных: ") +
               (data::FindSR(dm_, tn_) ? data::pFio(dm_, 0) : QString());
    loadRows(0, true);
    return true;
}

// "Дата" first, then every field of the employee that is copied into the archive and shown
// there, as long as ARCHIV has it (the dictionary may be ahead of the table).
void EmployeeArchive::readColumns()
{
    columns_.clear();
    EntryColumn month;
    month.field = QStringLiteral("MES");
    month.title = QStringLiteral("Дата");
    month.display = EntryColumn::Display::Month;
    month.titleSpi = 50;
    month.pixels = true;
    columns_.push_back(month);

    OwnCursor struc(dm_, QStringLiteral("FormArchivTnStruc"));
    xbase::Table &s = struc.open(QStringLiteral("STRUC"), QStringLiteral("SRC_1"));
    xbase::SeekOptions soft;
    soft.soft = true;
    // The soft seek stops at the first key not below "SR" even without an exact match. The
    // FILE_COD test then ends the loop at the first entry of another file, or at once if SR has
    // none.
    for (s.seek("SR", soft); !s.eof() && text(s, "FILE_COD") == QLatin1String("SR"); s.skip()) {
        if (s.isDeleted() || !flag(s, "ARCHIV") || !flag(s, "SHOW_ARC"))
            continue;
        EntryColumn c;
        c.field = text(s, "FIELD_NAME").toUpper();
        if (data::CheckField(archiv_.get(), c.field, QString(), 0, 0) != 0)
            continue;
        c.title = text(s, "SHORT_MSG");
        if (c.title.isEmpty())
            c.title = text(s, "FIELD_MSG");
        const QString type = text(s, "FIELD_TYPE").toUpper();
        const int len = s.fieldIndex("TITLE_LEN");
        // A missing or negative TITLE_LEN becomes 0.
        c.titleSpi = len < 0 ? 0 : std::max(0, int(s.number(len)));
        c.pixels = flag(s, "LEN_PIX");
        c.book = text(s, "SPRAV");
        // The type is tested before the book, so a logical field is shown as a flag even if a book
        // is named for it.
        if (type == QLatin1String("L")) {
            c.display = EntryColumn::Display::Flag;
        } else if (!c.book.isEmpty()) {
            // A department or position is read by its name, not its code.
            c.display = EntryColumn::Display::BookName;
            // The dictionary width may suit a code and be too narrow for a name: 6 letters become
            // 20, while 30 stay 30. Widths in pixels are left as given.
            if (!c.pixels)
                c.titleSpi = std::max(c.titleSpi, kBookNameLetters);
        }
        // A numeric code shown by its book name reads as text, so it is not aligned right like a
        // number.
        c.alignRight = type == QLatin1String("N") && c.book.isEmpty();
        c.readOnly = true;
        columns_.push_back(c);
    }
}

void EmployeeArchive::loadRows(uint32_t stay, bool last)
{
    std::vector<uint32_t> rows;
    if (xbase::Table *t = archiv_.get())
        rows = RowsUnderKey(*t, "ARC_1", TnKey(tn_));
    replaceRows(std::move(rows), stay);
    if (last)
        setCurrentRow(rowCount() - 1);
}

QString EmployeeArchive::currentMonth() const
{
    // Reading MES moves the ARCHIV cursor to the current record. No current row and an unreadable
    // record both give an empty month, which totals() and deleteMonth() take as nothing to work
    // on.
    const uint32_t recNo = currentRecNo();
    if (recNo == 0)
        return {};
    try {
        xbase::Table &t = *archiv_.get();
        t.goTo(recNo);
        return text(t, "MES");
    } catch (const std::exception &) {
        return {};
    }
}

void EmployeeArchive::reload(uint32_t recNo)
{
    // Must be noted before loadRows() replaces the list. For example, with row 4 of 5 rows
    // (counted from 0) current and its record gone, four rows remain and row 3 becomes current.
    const bool wasLast = currentRow() == rowCount() - 1;
    const uint32_t stay = recNo != 0 ? recNo : currentRecNo();
    loadRows(stay, false);
    // A month that is gone (or the one just added, should it not be his) leaves the latest
    // month current when it was.
    if (currentRecNo() != stay && (recNo != 0 || wasLast))
        setCurrentRow(rowCount() - 1);
}

PayEntries::Selected EmployeeArchive::selectEmployee(const QString &tnText, QObject *control)
{
    const PayEntries::Selected found = LookUpEmployee(dm_, messenger_, tnText, true, control, tn_);
    // Any other result returns before loadRows(), so the rows on screen stay as they were.
    if (found != PayEntries::Selected::Found)
        return found;
    loadRows(0, true);
    return PayEntries::Selected::Found;
}

bool EmployeeArchive::standOnEmployee(QObject *control)
{
    if (tn_ != 0 && data::FindSR(dm_, tn_))
        return true;
    messenger_.ErrorBox(control,
                        QStringLiteral("Не найден табельный номер ") + QString::number(tn_));
    return false;
}

ArchiveTotals EmployeeArchive::totals()
{
    ArchiveTotals out;
    const QString month = currentMonth();
    // Without a month the result keeps its defaults and shown is not set.
    if (month.isEmpty() || !zarArc_.get())
        return out;
    out.shown = true;
    out.heading = ArchiveHeading(dm_, tn_, month);
    xbase::Table &nak = *zarArc_.get();
    out.figures = SumStoredRows(dm_, nak, ArchiveMonthRecNos(nak, tn_, month));
    return out;
}

bool EmployeeArchive::deleteMonth(const MessageAt &at)
{
    const QString month = currentMonth();
    if (month.isEmpty() || !standOnEmployee(at.control))
        return false;
    const QString when = monthText(month);
    const auto refuseRows = [&] {
        messenger_.ErrorBox(at.control,
                            QStringLiteral("За ") + when +
                                QStringLiteral(" есть расчетные данные, \nПоэтому данный архив не "
                                               "может быть удален!!!"),
                            at.dx, at.dy);
        return false;
    };
    // Checked before the question so that the user is not asked about a delete that cannot go
    // ahead, and again later because rows may appear while the question is open.
    if (!ArchiveMonthRecNos(*zarArc_.get(), tn_, month).empty())
        return refuseRows();
    xbase::Table &t = *archiv_.get();
    ShownRow shown; // the month the question names is the month deleted, or none is
    try {
        // The copy is taken before the question, so the later comparison covers the whole time the
        // user was deciding.
        shown.take(t, currentRecNo());
    } catch (const std::exception &e) {
        messenger_.ErrorBox(at.control, QString::fromStdString(e.what()));
        return false;
    }
    if (!messenger_.ConfirmBox(at.control,
                               QStringLiteral("Архив за ") + when +
                                   QStringLiteral(" будет удален !!!\nПодтвердите удаление "
                                                  "архивных данных !"),
                               at.dx, at.dy))
        return false;
    // The month's counts of children and dependants are his tax's deductions in the pay year.
    if (InPayYear(month) && !data::MarkForRecalculation(dm_, {tn_}))
        return false;
    try {
        // A month changed or removed in the meantime is not deleted; the reason is shown and the
        // list reread.
        const ShownRow::Now now = shown.editShown(t);
        if (now != ShownRow::Now::Same) {
            messenger_.ErrorBox(at.control, ShownRow::TextOf(now), at.dx, at.dy);
            loadRows(0, false);
            return false;
        }
        // Under the month's lock: a row another workstation entered since the question keeps it.
        if (!ArchiveMonthRecNos(*zarArc_.get(), tn_, month).empty()) {
            // The edit is given up before the refusal is shown, so the month is not held while the
            // message box waits.
            t.cancel();
            return refuseRows();
        }
        t.remove();
        t.post();
    } catch (const std::exception &e) {
        // Ends whatever edit was pending when the error came, leaving the cursor usable for the
        // next action.
        DropEdit(&t);
        messenger_.ErrorBox(at.control, QString::fromStdString(e.what()));
        return false;
    }
    // The deleted record cannot stay current and the last month is not asked for, so replaceRows()
    // settles which row is selected.
    loadRows(0, false);
    return true;
}

} // namespace payroll
