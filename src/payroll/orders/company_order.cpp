/*
 * Loads, edits and saves one company-wide order and maintains the PARENT links of the individual
 * orders it groups. open() comes first: it opens the KD5-ordered cursor that unlink() and save()
 * later move, and fills the fields from defaults or from a stored row. The setters work on those
 * fields, and save() is what puts them into KADRS, while fillByNumber() and unlink() post straight
 * to the linked rows. Engine exceptions end in failed(), which shows the text and hands back
 * false.
 */
#include "payroll/orders/company_order.h"

#include "payroll/orders/order_kinds.h"
#include "payroll/orders/order_print.h"
#include "payroll/orders/row_edit.h"

#include "gui/services.h"

#include "data/order_services.h"
#include "data/table_fields.h"

#include "common/numbers.h"
#include "common/text_routines.h"

namespace payroll {

using namespace data::detail;

namespace {

std::string yearKey(const QDate &date)
{
    // Padding keeps the year four characters wide, so 987 becomes "0987" and the keys compare in
    // year order.
    return QString::number(date.year()).rightJustified(4, QLatin1Char('0')).toStdString();
}

// KD5's key of a number in a year: the year and the trimmed number left-padded with '0' to 10.
QString numberKey(const QDate &date, const QString &number)
{
    // Number "7-К" of 2024 gives "202400000007-К": four characters of year, seven zeros and the
    // three of the number.
    return QString::fromStdString(yearKey(date)) +
           common::PadLeft(number.trimmed(), 10, QLatin1Char('0'));
}

std::string bytes(const QString &text)
{
    return text.toStdString();
}

} // namespace

CompanyOrder::CompanyOrder(data::TDMform &dm) : dm_(dm) {}

CompanyOrder::~CompanyOrder()
{
    dm_.CloseTable(table_);
}

bool CompanyOrder::failed(const std::exception &e, QObject *control)
{
    dm_.messenger().ErrorBox(control, errorText(e));
    return false;
}

bool CompanyOrder::open(QChar mode, uint32_t recNo, const QDate &today)
{
    mode_ = mode == QLatin1Char('k') ? mode : QLatin1Char('n');
    recNo_ = mode_ == QLatin1Char('k') ? recNo : 0;
    caption_ = QStringLiteral("Приказ по предприятию");
    if (!openBase(dm_, table_, "KADRS", "KD5"))
        return false;
    if (mode_ == QLatin1Char('n')) {
        date_ = today;
        // setKind() asks for the next number in the year of date_, so date_ has to be set before
        // it.
        setKind(0);
        return true;
    }
    try {
        xbase::Table &t = *table_.get();
        t.goTo(recNo_);
        if (t.eof() || t.recno() != recNo_)
            return false;
        const QString stored = trimmedTextOf(t, "NUMP");
        // The split is at the first dash: "7-К" gives number "7" and letter "-К". Another suffix,
        // or none, is taken as "-О".
        const int dash = stored.indexOf(QLatin1Char('-'));
        number_ = dash < 0 ? stored : stored.left(dash);
        letter_ = dash >= 0 && stored.mid(dash) == kStaffLetter ? kStaffLetter : kLeaveLetter;
        date_ = dateOf(t, "DATP");
        // A stored TYPEPR outside 0 to 4 is pulled to the nearest kind, so kind_ stays a valid
        // index.
        kind_ = std::clamp(int(intOf(t, "TYPEPR")), 0, kOrderKindCount - 1);
        caption_ += QStringLiteral(": ") + trimmedTextOf(t, "FIO");
    } catch (const std::exception &e) {
        return failed(e);
    }
    return true;
}

void CompanyOrder::setKind(int index)
{
    kind_ = std::clamp(index, 0, kOrderKindCount - 1);
    letter_ = KindLetter(kind_);
    const QString next = data::DefNewNumKadr(dm_, KindId(kind_), date_);
    // The last two characters are the letter part, held apart in letter_: "8-К" leaves "8". An
    // empty answer keeps the number already there.
    if (!next.isEmpty())
        number_ = next.chopped(2);
}

void CompanyOrder::setLetter(const QString &letter)
{
    letter_ = letter == kLeaveLetter ? kLeaveLetter : kStaffLetter;
    // The letter only tells leave from the rest, so choosing "-К" gives kind 0 even when the kind
    // was 3.
    kind_ = letter_ == kLeaveLetter ? 2 : 0;
}

std::vector<LinkedOrder> CompanyOrder::linkedOrders()
{
    std::vector<LinkedOrder> rows;
    try {
        data::ForEachLinkedOrder(dm_, fullNumber(), date_.year(), [&](const xbase::Table &t) {
            rows.push_back({t.recno(), trimmedTextOf(t, "NUMP"), dateOf(t, "DATP"),
                            trimmedTextOf(t, "ID"), trimmedTextOf(t, "FIO")});
        });
    } catch (const std::exception &e) {
        // The rows gathered before the failure are still returned.
        failed(e);
    }
    return rows;
}

int CompanyOrder::fillByNumber()
{
    const int wanted = common::TextToInt(number_);
    const QString parent = fullNumber();
    // A separate cursor walks the year, so table_ keeps its position.
    ScratchTable t(dm_, "KADRS", "KD5");
    if (!t.isOpen())
        return -1;
    int linked = 0;
    try {
        const std::string year = yearKey(date_);
        // KD5 keys begin with the year, so equal bounds limit the walk to that year's orders.
        // Posting PARENT leaves the key as it was, and skip() goes on from the same place.
        t->setScope(year, year);
        for (t->goTop(); !t->eof(); t->skip()) {
            const std::optional<int> kind = OrderKind(trimmedTextOf(*t, "ID"));
            // Compares leading numbers only: with 7 in the box, "7-К" and "7/2-К" both match. A
            // company-wide order has no kind here and is passed over.
            if (!kind || *kind != kind_ || OrderNumberOf(trimmedTextOf(*t, "NUMP")) != wanted)
                continue;
            // Rows already linked to this order are neither rewritten nor counted.
            if (trimmedTextOf(*t, "PARENT") == parent)
                continue;
            t->edit();
            t->setText(fieldOf(*t, "PARENT"), bytes(parent));
            t->post();
            ++linked;
        }
    } catch (const std::exception &e) {
        DropEdit(t.operator->());
        failed(e);
        return -1;
    }
    return linked;
}

bool CompanyOrder::unlink(uint32_t recNo)
{
    try {
        xbase::Table &t = *table_.get();
        t.goTo(recNo);
        if (t.eof())
            return false;
        t.edit();
        t.setText(fieldOf(t, "PARENT"), "");
        t.post();
    } catch (const std::exception &e) {
        DropEdit(table_.get());
        return failed(e);
    }
    return true;
}

bool CompanyOrder::duplicateInYear(xbase::Table &t)
{
    const QString key = numberKey(date_, fullNumber());
    if (!seekKey(t, key, seekExact(true)))
        return false;
    for (; !t.eof(); t.skip()) {
        // Equal keys stand together in KD5, so the first different one ends the search.
        if (numberKey(dateOf(t, "DATP"), trimmedTextOf(t, "NUMP")) != key)
            return false;
        // An individual order may carry the same number, so the ID must match too. For a new order
        // recNo_ is 0 and excludes no row.
        if (t.recno() != recNo_ && trimmedTextOf(t, "ID") == kCompanyOrderId)
            return true;
    }
    return false;
}

void CompanyOrder::write(xbase::Table &t)
{
    t.setText(fieldOf(t, "ID"), bytes(kCompanyOrderId));
    t.setText(fieldOf(t, "NUMP"), bytes(fullNumber()));
    t.setDate(fieldOf(t, "DATP"), int32_t(date_.toJulianDay()));
    t.setNumber(fieldOf(t, "TYPEPR"), kind_);
    // FIO carries the kind's description, which open() later adds to the caption.
    t.setText(fieldOf(t, "FIO"), bytes(KindDescription(kind_)));
}

bool CompanyOrder::save(QObject *control)
{
    if (number_.trimmed().isEmpty()) {
        dm_.messenger().ErrorBox(control, QStringLiteral("Не указан номер приказа!"));
        return false;
    }
    bool duplicate = false;
    try {
        xbase::Table &t = *table_.get();
        // Check and write share one lock; otherwise two workstations could both find the number
        // free and both write it.
        t.withHeaderLock([&] {
            duplicate = duplicateInYear(t);
            // This leaves only the lambda. The message comes after the lock is released, so an
            // open box does not hold up other workstations.
            if (duplicate)
                return;
            if (mode_ == QLatin1Char('k')) {
                t.goTo(recNo_);
                t.edit();
            } else {
                t.append();
            }
            write(t);
            t.post();
            recNo_ = t.recno();
        });
    } catch (const std::exception &e) {
        DropEdit(table_.get());
        return failed(e, control);
    }
    if (duplicate) {
        dm_.messenger().ErrorBox(control, QStringLiteral("Приказ по предприятию № ") +
                                              fullNumber() + QStringLiteral(" за ") +
                                              QString::number(date_.year()) +
                                              QStringLiteral(" год уже есть!"));
        return false;
    }
    // From here the object stands for the stored row, so another save() edits it instead of
    // appending a second one.
    mode_ = QLatin1Char('k');
    return true;
}

QString CompanyOrder::reportId() const
{
    return KindReportId(kind_);
}

bool CompanyOrder::print(gui::Services &services, QObject *control)
{
    if (recNo_ == 0)
        return false;
    return PrintOrderDocument(dm_, services, reportId(), recNo_, control);
}

bool CompanyOrder::openLinked(gui::Services &services, const LinkedOrder &order)
{
    if (order.recNo == 0)
        return false;
    dm_.EditKind = QStringLiteral("KADRS");
    dm_.EditId1 = order.kind;
    gui::RecordRequest r;
    r.kind = QStringLiteral("KADRS");
    r.subKind = order.kind;
    r.mode = QLatin1Char('k');
    r.recNo = int(order.recNo);
    return services.OpenRecordWindow(r) == gui::ServiceAnswer::Done;
}

} // namespace payroll
