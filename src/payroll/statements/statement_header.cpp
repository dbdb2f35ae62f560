/*
 * Loads one VED row or the defaults of a new statement, moves the month of a new one and writes
 * the result back. open() has to succeed first: it sets the mode, opens the table that save()
 * later works on, and fills the fields and the month that the caption and the stepping use. save()
 * then rewrites the row at recNo_, or appends one whose number is worked out from the rows of the
 * same month. Exceptions thrown while reading or writing the row end as a message and a false
 * result.
 */
#include "payroll/statements/statement_header.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "data/data_module.h"
#include "payroll/closing/closing_tables.h"
#include "payroll/orders/row_edit.h"
#include "xbase/key_walk.h"

#include <algorithm>

namespace payroll {

namespace {

// The tag ved3 is the one nextNumber() walks by month key, so the two must change together.
data::OpenRequest vedRequest()
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("VED");
    r.tag = QStringLiteral("ved3");
    return r;
}

QString textOf(const xbase::Table &t, const char *name)
{
    return QString::fromStdString(t.text(RequiredField(t, name))).trimmed();
}

// An invalid QDate and the common empty date both count as no date; write() stores either of them
// as 0.
bool isEmptyDate(const QDate &d)
{
    return !d.isValid() || d == common::EmptyDate();
}

} // namespace

StatementHeader::StatementHeader(data::TDMform &dm, common::Messenger &messenger)
    : dm_(dm), messenger_(messenger), ved_(QStringLiteral("FormVedTable"))
{
}

StatementHeader::~StatementHeader()
{
    dm_.CloseTable(ved_);
}

bool StatementHeader::open(int recNo, QChar mode)
{
    // Any mode other than 'k' is taken as a new statement.
    mode_ = mode == QLatin1Char('k') ? mode : QLatin1Char('n');
    if (!dm_.OpenApDBF(ved_, vedRequest()).ok())
        return false;
    // FillHeader's defaults: the kind in small letters, as the statements were always begun.
    fields_ = {};
    fields_.kind = QStringLiteral("касса");
    fields_.date = QDate::currentDate();
    // A new statement begins in the pay month; for a correction readRow() replaces this with the
    // month of the row.
    month_ = common::KeyToDate(common::CurrentPayMonth(), QStringLiteral("min"));
    if (mode_ == QLatin1Char('n'))
        return true;
    try {
        xbase::Table &t = *ved_.get();
        // The clamp keeps a negative number from turning into a huge unsigned one: -1 becomes 0,
        // and the check below then refuses it.
        t.goTo(uint32_t(std::max(recNo, 0)));
        if (recNo <= 0 || t.eof() || t.isDeleted()) {
            messenger_.ErrorBox(nullptr,
                                QStringLiteral("Нет ведомости с номером записи %1").arg(recNo));
            return false;
        }
        recNo_ = uint32_t(recNo);
        readRow();
    } catch (const std::exception &e) {
        messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

// Reads the row the cursor stands on, so open() positions and checks it first.
void StatementHeader::readRow()
{
    const xbase::Table &t = *ved_.get();
    month_ = common::KeyToDate(textOf(t, "MES"), QStringLiteral("min"));
    np_ = int(t.number(RequiredField(t, "NP")));
    fields_.kind = textOf(t, "IDDOC");
    fields_.number = textOf(t, "NUMDOC");
    const int32_t date = t.date(RequiredField(t, "DATDOC"));
    // A stored 0 means no date and becomes an invalid QDate; other values are Julian day numbers.
    fields_.date = date == 0 ? QDate() : QDate::fromJulianDay(date);
    fields_.name = textOf(t, "NAME");
    fields_.comment = textOf(t, "MSG");
}

QString StatementHeader::caption() const
{
    if (mode_ == QLatin1Char('k'))
        return QStringLiteral("Ведомость \"") + fields_.name + QLatin1Char('"');
    return QStringLiteral("Новая ведомость");
}

QString StatementHeader::monthText() const
{
    return common::DateToText(7, month_);
}

bool StatementHeader::mayStepBack() const
{
    return mode_ == QLatin1Char('n') && month_ > common::PayMonthBound(QStringLiteral("min"));
}

bool StatementHeader::stepMonth(int step)
{
    if (step < 0 ? !mayStepBack() : !mayStepForward())
        return false;
    // Only the sign of step counts: -3 moves one month back, and 0 moves one forward.
    month_ = month_.addMonths(step < 0 ? -1 : 1);
    return true;
}

QString StatementHeader::DefaultName(const QString &kind, const QString &number)
{
    return kind + QStringLiteral(" № ") + number;
}

// The highest NP among the month's statements plus one; read under the header lock, so no
// other workstation appends between this look and the append that follows.
int StatementHeader::nextNumber(xbase::Table &t, const std::string &month) const
{
    xbase::KeyWalk walk;
    walk.tag = "ved3";
    // Equal bounds limit the walk to the keys of this one month. With NP 1, 2 and 5 found the
    // result is 6, so gaps are not filled; a month without statements gives 1.
    walk.low = walk.high = month;
    int highest = 0;
    for (uint32_t recNo : t.walkKeys(walk)) {
        t.goTo(recNo);
        highest = std::max(highest, int(t.number(RequiredField(t, "NP"))));
    }
    return highest + 1;
}

// Expects a row already in edit or append. MES and NP are left out on purpose of the call: save()
// sets them for a new row only.
void StatementHeader::write(xbase::Table &t, const StatementFields &f) const
{
    t.setText(RequiredField(t, "IDDOC"), f.kind.toStdString());
    t.setText(RequiredField(t, "NUMDOC"), f.number.toStdString());
    t.setDate(RequiredField(t, "DATDOC"), isEmptyDate(f.date) ? 0 : int32_t(f.date.toJulianDay()));
    t.setText(RequiredField(t, "NAME"), f.name.toStdString());
    t.setText(RequiredField(t, "MSG"), f.comment.toStdString());
}

bool StatementHeader::save(const StatementFields &fields, QObject *control)
{
    if (!ved_.isOpen())
        return false;
    xbase::Table &t = *ved_.get();
    try {
        if (mode_ == QLatin1Char('k')) {
            t.goTo(recNo_);
            t.edit();
            write(t, fields);
            t.post();
        } else {
            const std::string month = common::DateToKey(true, month_).toStdString();
            t.withHeaderLock([&] {
                const int np = nextNumber(t, month);
                t.append();
                t.setText(RequiredField(t, "MES"), month);
                t.setNumber(RequiredField(t, "NP"), np);
                write(t, fields);
                // The row is posted while the lock is still held, so that the next workstation to
                // get the lock finds this NP in its walk.
                t.post();
                // Taken over only after post(), so a failed save leaves the old number and record
                // in place.
                np_ = np;
                recNo_ = t.recno();
            });
        }
    } catch (const std::exception &e) {
        DropEdit(ved_.get());
        messenger_.ErrorBox(control, QString::fromStdString(e.what()));
        return false;
    }
    // From here caption() shows the saved name; after a failure fields_ keeps its earlier values.
    fields_ = fields;
    return true;
}

} // namespace payroll
