/*
 * Opens, shows and saves one line: a row of ZARVX for the pay month, of ZARVED for a later month
 * or of ZARARC for the archive. open() or openArchive() picks the table and loads the document
 * data, startFields() fills the fields and remembers the row as shown, and save() checks the input
 * before writeRow() stores it. FindSR selects the employee in dm_ whose data the later steps read,
 * so it has to come before them. LineSumDelta and LineCountDelta in dm_ carry the change of the
 * statement's totals.
 */
#include "payroll/statements/statement_line.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "common/numbers.h"
#include "data/base_files/step_hook.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "data/record_services.h"
#include "payroll/closing/closing_tables.h"
#include "payroll/entries/entry_rules.h"
#include "payroll/history/archive_keys.h"
#include "payroll/orders/row_edit.h"

#include <QDateTime>

#include <algorithm>

namespace payroll {

namespace {

QString textOf(const xbase::Table &t, const char *name)
{
    return QString::fromStdString(t.text(RequiredField(t, name))).trimmed();
}

// A stored 0 becomes an invalid date, which writeRow() turns back into 0.
QDate dateOf(const xbase::Table &t, const char *name)
{
    const int32_t d = t.date(RequiredField(t, name));
    return d == 0 ? QDate() : QDate::fromJulianDay(d);
}

// The text of a whole-number field as the fields show it: empty for 0.
QString wholeText(double value)
{
    // The cast cuts any fraction: 12.0 and 12.7 both give "12".
    return value == 0 ? QString() : QString::number(qint64(value));
}

bool isEmptyDate(const QDate &d)
{
    return !d.isValid() || d == common::EmptyDate();
}

QString notFound(const QString &tnText)
{
    return QStringLiteral("Не найден табельный номер ") + tnText;
}

} // namespace

StatementLine::StatementLine(data::TDMform &dm, common::Messenger &messenger)
    : dm_(dm), messenger_(messenger), lines_(QStringLiteral("FormInsVopTable"))
{
}

StatementLine::~StatementLine()
{
    dm_.CloseTable(lines_);
}

QString StatementLine::ClosedMonthMessage()
{
    return QStringLiteral("Месяц ведомости уже закрыт!!!");
}

// lines_ serves all three line tables, so the caller passes the table together with the tag that
// belongs to it.
bool StatementLine::openLineTable(const char *table, const char *tag)
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QString::fromLatin1(table);
    r.tag = QString::fromLatin1(tag);
    return dm_.OpenApDBF(lines_, r).ok();
}

// The statement's VED row on a cursor of its own, closed again at once.
bool StatementLine::readStatement(int statementRecNo)
{
    data::TableObject ved(QStringLiteral("FormInsVopVed"));
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("VED");
    r.tag = QStringLiteral("ved3");
    r.readOnly = true;
    if (!dm_.OpenApDBF(ved, r).ok())
        return false;
    // Stays false on a missing row and on an exception alike. The catch does not return, so both
    // ways still reach the CloseTable below.
    bool read = false;
    try {
        xbase::Table &t = *ved.get();
        t.goTo(uint32_t(std::max(statementRecNo, 0)));
        if (statementRecNo > 0 && !t.eof() && !t.isDeleted()) {
            header_.np = int(t.number(RequiredField(t, "NP")));
            header_.month = textOf(t, "MES");
            header_.kind = textOf(t, "IDDOC");
            header_.number = textOf(t, "NUMDOC");
            header_.date = dateOf(t, "DATDOC");
            read = true;
        } else {
            messenger_.ErrorBox(
                nullptr, QStringLiteral("Нет ведомости с номером записи %1").arg(statementRecNo));
        }
    } catch (const std::exception &e) {
        messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
    }
    dm_.CloseTable(ved);
    return read;
}

// The pay month's rows, and the archive months of its year, whose income and tax the pay
// month's calculation reads.
bool StatementLine::marksEmployees() const
{
    // A line of a later month marks nobody, and neither does an archive line from outside the pay
    // year.
    return target_ == Target::PayMonth || (archive() && InPayYear(header_.month));
}

bool StatementLine::monthClosed() const
{
    // Archive months lie in the past by nature, so they are exempt. save() asks this again, which
    // catches a pay month that moved on while the window was open. The keys are compared as text,
    // so their format must sort in month order.
    return target_ != Target::Archive && header_.month < common::CurrentPayMonth();
}

bool StatementLine::open(int recNo, QChar mode, int statementRecNo)
{
    // Cleared at the start, so a window closed without saving leaves no change of sum or count
    // behind.
    dm_.LineSumDelta = 0;
    dm_.LineCountDelta = 0;
    mode_ = mode;
    header_ = {};
    if (!readStatement(statementRecNo))
        return false;
    // Set before monthClosed(), which depends on target_. Any month but the pay month counts as
    // later at first; an earlier one is then refused by the check that follows.
    target_ = header_.month == common::CurrentPayMonth() ? Target::PayMonth : Target::LaterMonth;
    if (monthClosed()) {
        messenger_.ErrorBox(nullptr, ClosedMonthMessage());
        return false;
    }
    const bool payMonth = target_ == Target::PayMonth;
    if (!openLineTable(payMonth ? "ZARVX" : "ZARVED", payMonth ? "ZAR_1" : "ved1"))
        return false;
    try {
        xbase::Table &t = *lines_.get();
        t.goTo(uint32_t(std::max(recNo, 0)));
        const bool onRow = recNo > 0 && !t.eof();
        // A new line starts with the type of the line the user stood on.
        defaultVop_ = onRow ? int(t.number(RequiredField(t, "VOP"))) : 0;
        recNo_ = onRow ? uint32_t(recNo) : 0;
    } catch (const std::exception &e) {
        messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
        return false;
    }
    // For a new line record 0 is fine and only means there is no type to start from; the other
    // modes need a row to load.
    if (mode_ != QLatin1Char('n') && recNo_ == 0) {
        messenger_.ErrorBox(nullptr,
                            QStringLiteral("Нет строки ведомости с номером записи %1").arg(recNo));
        return false;
    }
    return true;
}

// Works without a VED row: the number, kind and date of the document come from the archive row
// itself, the month and the employee from the caller. A new entry opened without a row starts with
// an empty document.
bool StatementLine::openArchive(const QString &month, qint64 tn, QChar mode, int recNo)
{
    mode_ = mode;
    target_ = Target::Archive;
    archiveTn_ = tn;
    defaultVop_ = 0;
    header_ = {};
    if (!openLineTable("ZARARC", "NK_1"))
        return false;
    try {
        xbase::Table &t = *lines_.get();
        t.goTo(uint32_t(std::max(recNo, 0)));
        if (recNo > 0 && !t.eof()) {
            recNo_ = uint32_t(recNo);
            header_.np = int(t.number(RequiredField(t, "NP")));
            header_.kind = textOf(t, "IDDOC");
            header_.number = textOf(t, "NUMDOC");
            header_.date = dateOf(t, "DATDOC");
        }
    } catch (const std::exception &e) {
        messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
        return false;
    }
    header_.month = month;
    if (mode_ != QLatin1Char('n') && recNo_ == 0) {
        messenger_.ErrorBox(nullptr,
                            QStringLiteral("Нет строки архива с номером записи %1").arg(recNo));
        return false;
    }
    return true;
}

QString StatementLine::archiveCaption() const
{
    if (!archive())
        return {};
    return QStringLiteral("Архив начислений за ") +
           common::DateToText(7, common::TextToDate(header_.month)) + QStringLiteral(": ") +
           (mode_ == QLatin1Char('k') ? QStringLiteral("правка") : QStringLiteral("новая запись"));
}

// Finds the employee and builds the label and cost code from the record FindSR has just selected,
// so the search must stay ahead of those calls. An empty number returns not found without a
// message, even when messages are asked for; a number that reads as 0 is refused without a search.
StatementLine::Employee StatementLine::showEmployee(const QString &tnText, bool withMessages,
                                                    QObject *control)
{
    Employee e;
    if (tnText.trimmed().isEmpty())
        return e;
    const qint64 tn = common::TextToInt(tnText);
    if (tn == 0 || !data::FindSR(dm_, tn)) {
        if (withMessages)
            messenger_.ErrorBox(control, notFound(tnText.trimmed()));
        return e;
    }
    e.found = true;
    e.label = data::pFio(dm_, 0) + QStringLiteral(", ") + data::NameNc(dm_, 0) + QLatin1Char('\n') +
              data::NameDolj(dm_, 0);
    e.costCode = EmployeeCostCode(dm_);
    return e;
}

// Fills the fields in layers: first the header's document and the default type, then the
// employee's cost code, and last, except for a new line, the figures of the row itself, which
// replace the defaults. Outside the archive currentKey gives the employee; in the archive it is
// ignored.
LineFields StatementLine::startFields(const QString &currentKey)
{
    LineFields f;
    f.tn = archive() ? QString::number(archiveTn_) : currentKey.trimmed();
    remembered_ = 0;
    f.kind = header_.kind;
    f.number = header_.number;
    f.date = header_.date;
    f.vop = defaultVop_ ? QString::number(defaultVop_) : QString();
    // Looked up without messages: an unknown employee only leaves the cost code empty at this
    // point, and save() refuses it later.
    const Employee e = showEmployee(f.tn, false);
    if (e.found)
        if (const std::optional<QString> zt = DefaultCostCode(dm_, e.costCode, f.vop))
            f.costCode = *zt;
    if (mode_ == QLatin1Char('n') || recNo_ == 0)
        return f;
    // LoadLine: the row's own figures, type and cost code; the document stays the header's.
    try {
        xbase::Table &t = *lines_.get();
        // Keeps the row as it is now, so that writeRow() can tell whether another workstation
        // touched it before the save.
        shown_.take(t, recNo_);
        f.days = wholeText(t.number(RequiredField(t, "DEN")));
        f.hours = t.number(RequiredField(t, "CHAS"));
        f.amount = t.number(RequiredField(t, "SM"));
        f.vop = wholeText(t.number(RequiredField(t, "VOP")));
        f.costCode = textOf(t, "ZT");
        // Only a correction replaces an amount already in the statement. In the other modes
        // remembered_ stays 0 and the full amount counts as added.
        if (mode_ == QLatin1Char('k'))
            remembered_ = f.amount;
    } catch (const std::exception &e) {
        messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
    }
    return f;
}

// Checks the employee, the type, the month and the row in that order, and writes only when all of
// them pass. Refused means nothing was written and the user was in most cases told why; Failed
// means the write itself did not go through. The deltas are set only after a successful write.
StatementLine::Saved StatementLine::save(const LineFields &fields, QObject *tnControl,
                                         QObject *vopControl)
{
    // Cleared again for each try, so a refused save reports no change. Archive lines leave both
    // deltas alone.
    if (!archive()) {
        dm_.LineSumDelta = 0;
        dm_.LineCountDelta = 0;
    }
    // An archive line belongs to the employee given to openArchive(); the number in the fields is
    // not used.
    const qint64 tn = archive() ? archiveTn_ : common::TextToInt(fields.tn);
    // This search also selects the record from which writeRow() takes the name and NC.
    if (tn == 0 || !data::FindSR(dm_, tn)) {
        messenger_.ErrorBox(tnControl,
                            notFound(archive() ? QString::number(tn) : fields.tn.trimmed()));
        return Saved::Refused;
    }
    if (!CheckVop(dm_, fields.vop).known) {
        messenger_.ErrorBox(vopControl, NoVopMessage());
        return Saved::Refused;
    }
    if (monthClosed()) {
        messenger_.ErrorBox(nullptr, ClosedMonthMessage());
        return Saved::Refused;
    }
    if (!lines_.isOpen() || (mode_ == QLatin1Char('k') && recNo_ == 0))
        return Saved::Refused;
    switch (writeRow(fields, tn)) {
    case Write::Failed:
        return Saved::Failed;
    case Write::RowDeleted:
        refuseShownRow(ShownRow::Now::Deleted, tnControl);
        return Saved::Refused;
    case Write::RowChanged:
        refuseShownRow(ShownRow::Now::Changed, tnControl);
        return Saved::Refused;
    case Write::Written:
        break;
    }
    if (!archive()) {
        // A correction from 1000 to 1200 gives a sum change of 200 and a count change of 0; a new
        // line of 500 gives 500 and 1.
        dm_.LineSumDelta = fields.amount - remembered_;
        dm_.LineCountDelta = mode_ == QLatin1Char('k') ? 0 : 1;
    }
    // The next save of the same line counts from here: after 1000 became 1200, a further change to
    // 1250 reports 50 and not 250.
    if (mode_ == QLatin1Char('k'))
        remembered_ = fields.amount;
    // A hand change of the pay month's rows: the employee is calculated again, and so is the
    // one a corrected line was taken from; marked before the write and again after it, for a
    // calculation another workstation ran meanwhile.
    if (marksEmployees())
        data::MarkForRecalculation(dm_, {tn, replacedTn_});
    return Saved::Written;
}

// A correction whose line another workstation deleted or changed: nothing was written and the
// fields keep what was typed. A deleted line can only be entered anew, so the window goes on as
// for a new line; a changed one as it is now becomes the line shown, and the change of the
// statement's sum is counted from its amount now.
void StatementLine::refuseShownRow(ShownRow::Now now, QObject *control)
{
    messenger_.ErrorBox(control, ShownRow::TextOf(now));
    if (now == ShownRow::Now::Deleted) {
        mode_ = QLatin1Char('n');
        recNo_ = 0;
        // The line will be appended anew, so its whole amount counts as added on the next save.
        remembered_ = 0;
        shown_.clear();
        return;
    }
    try {
        xbase::Table &t = *lines_.get();
        shown_.take(t, recNo_);
        // If the row now holds 800 and the user saves 1200, the reported change is 400, whatever
        // amount was shown before.
        remembered_ = t.number(RequiredField(t, "SM"));
    } catch (const std::exception &e) {
        messenger_.ErrorBox(control, QString::fromStdString(e.what()));
    }
}

// Writes one row, by correction or by append. The employees are marked between opening the row and
// changing it, so a failed marking can still drop the edit with the row untouched. Exceptions are
// shown here and come back as Failed.
StatementLine::Write StatementLine::writeRow(const LineFields &f, qint64 tn)
{
    xbase::Table &t = *lines_.get();
    dm_.CalcStamp = QDateTime::currentDateTime();
    try {
        QString fio;
        double nc = 0;
        // The name and NC are copied into statement lines only; in an archive row these two fields
        // are not set.
        if (!archive()) {
            xbase::Table &sr = *dm_.TableSR.get();
            fio = data::pFio(dm_, 0);
            nc = sr.number(RequiredField(sr, "NC"));
        }
        // 0 stands for no replaced employee, as with an appended line, and clears what an earlier
        // save left.
        replacedTn_ = 0;
        if (mode_ == QLatin1Char('k')) {
            // Takes the place of a plain edit(): on Same the row is open for the changes below,
            // otherwise the save stops before any field is set.
            const ShownRow::Now now = shown_.editShown(t);
            if (now != ShownRow::Now::Same)
                return now == ShownRow::Now::Deleted ? Write::RowDeleted : Write::RowChanged;
            // Read before TN is overwritten below. A line moved from employee 15 to employee 27
            // has both of them marked.
            replacedTn_ = qint64(t.number(RequiredField(t, "TN")));
        }
        // Marked before the line is written: a crash in between costs one more calculation.
        if (marksEmployees() && !data::MarkForRecalculation(dm_, {tn, replacedTn_})) {
            DropEdit(&t);
            return Write::Failed;
        }
        data::PassStep(QStringLiteral("StatementLine: marked"));
        // Every mode but 'k' adds a row, even when the fields were filled from an existing one.
        if (mode_ != QLatin1Char('k'))
            t.append();
        t.setNumber(RequiredField(t, "TN"), double(tn));
        // Rows of the pay month's table are written without MES; in the other two tables it tells
        // the months apart.
        if (target_ != Target::PayMonth)
            t.setText(RequiredField(t, "MES"), header_.month.toStdString());
        if (!archive()) {
            t.setText(RequiredField(t, "FIO"), fio.toStdString());
            t.setNumber(RequiredField(t, "NC"), nc);
        }
        t.setText(RequiredField(t, "DATTIME"), data::StampText(dm_.CalcStamp).toStdString());
        t.setNumber(RequiredField(t, "DEN"), double(common::TextToInt(f.days)));
        t.setNumber(RequiredField(t, "CHAS"), f.hours);
        t.setNumber(RequiredField(t, "SM"), f.amount);
        t.setNumber(RequiredField(t, "VOP"), double(common::TextToInt(f.vop)));
        t.setText(RequiredField(t, "ZT"), f.costCode.trimmed().toStdString());
        // NP comes from the header and not from the fields, which keeps the line tied to its
        // statement even when the document's kind, number or date was edited.
        t.setNumber(RequiredField(t, "NP"), header_.np);
        t.setText(RequiredField(t, "IDDOC"), f.kind.toStdString());
        t.setText(RequiredField(t, "NUMDOC"), f.number.toStdString());
        t.setDate(RequiredField(t, "DATDOC"),
                  isEmptyDate(f.date) ? 0 : int32_t(f.date.toJulianDay()));
        t.setText(RequiredField(t, "AUTHOR"), dm_.AuthorName.toStdString());
        t.post();
        data::PassStep(QStringLiteral("StatementLine: written"));
        savedRecNo_ = t.recno();
        if (mode_ == QLatin1Char('k'))
            shown_.retake(t); // the next save corrects what this one wrote
        return Write::Written;
    } catch (const std::exception &e) {
        // Drops the unfinished edit or append, so that the next save starts from a clean cursor.
        DropEdit(lines_.get());
        messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
        return Write::Failed;
    }
}

} // namespace payroll
