#include "payroll/entries/pay_entries.h"

#include "common/messenger.h"
#include "common/numbers.h"
#include "common/text_routines.h"
#include "data/base_files/step_hook.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "data/record_services.h"
#include "data/run_lock.h"
#include "lang/payroll/pay_main_calc.h"
#include "payroll/entries/entry_rules.h"
#include "payroll/orders/row_edit.h"
#include "xbase/key_walk.h"

#include <QDateTime>

#include <algorithm>
#include <map>

namespace payroll {

namespace {

const QDate kEmptyDate(1899, 12, 31);

data::OpenRequest zarvx()
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("ZARVX");
    r.tag = QStringLiteral("ZAR_1");
    return r;
}

std::string scopeKey(qint64 tn)
{
    return common::PadLeft(QString::number(tn), 6).toStdString();
}

int field(const xbase::Table &t, const char *name)
{
    const int i = t.fieldIndex(name);
    if (i < 0)
        throw xbase::Error(xbase::ErrorCode::UnknownField, std::string("ZARVX.") + name);
    return i;
}

QString textOf(const xbase::Table &t, const char *name)
{
    return QString::fromStdString(t.text(field(t, name))).trimmed();
}

// The text of a whole-number field as the entry fields show it: empty for 0.
QString wholeText(double value)
{
    return value == 0 ? QString() : QString::number(qint64(value));
}

QString notFound(qint64 tn)
{
    return QStringLiteral("Не найден табельный номер ") + QString::number(tn);
}

} // namespace

PayEntries::PayEntries(data::TDMform &dm, common::Messenger &messenger, lang::MainCalculation *calc)
    : dm_(dm), messenger_(messenger), calc_(calc), zar_(QStringLiteral("FormZarVxTable"))
{
}

PayEntries::~PayEntries()
{
    dm_.CloseTable(zar_);
}

bool PayEntries::openTable()
{
    // The data module's object is the one the save writes through.
    if (!dm_.OpenApDBF(dm_.TableZar, zarvx()).ok())
        return false;
    return dm_.OpenApDBF(zar_, zarvx()).ok();
}

bool PayEntries::open(const QString &tnText, int recNo, int openMode)
{
    lastVop_.clear();
    editMode_ = NoEntry;
    openMode_ = openMode;
    shownTn_ = tnText;
    tn_ = common::TextToInt(tnText);
    if (!openTable())
        return false;
    data::FindSR(dm_, tn_);
    reload();
    if (recNo > 0 && rowOf(uint32_t(recNo)) >= 0)
        current_ = rowOf(uint32_t(recNo));
    return true;
}

// ---- the employee ----

PayEntries::Selected PayEntries::selectEmployee(const QString &tnText, bool withMessages,
                                                const MessageAt &at)
{
    if (tnText.trimmed().isEmpty())
        return Selected::Empty;
    const qint64 tn = common::TextToInt(tnText);
    if (tn == 0 || !data::FindSR(dm_, tn)) {
        if (withMessages)
            messenger_.ErrorBox(at.control, QStringLiteral("Не найден табельный номер ") + tnText,
                                at.dx, at.dy);
        // The failed look-up left SPRRAB past the end: back on the window's own employee.
        data::FindSR(dm_, tn_);
        return Selected::NotFound;
    }
    if (tn != tn_) {
        tn_ = tn;
        current_ = -1;
        editMode_ = NoEntry; // an entry belongs to the employee it was begun for
    }
    reload();
    return Selected::Found;
}

bool PayEntries::standOnEmployee(const MessageAt &at)
{
    if (tn_ != 0 && data::FindSR(dm_, tn_))
        return true;
    messenger_.ErrorBox(at.control, notFound(tn_), at.dx, at.dy);
    return false;
}

// ---- rows ----

uint32_t PayEntries::recNoAt(int row) const
{
    return row >= 0 && row < rowCount() ? rows_[size_t(row)] : 0;
}

int PayEntries::rowOf(uint32_t recNo) const
{
    const auto it = std::find(rows_.begin(), rows_.end(), recNo);
    return it == rows_.end() ? -1 : int(it - rows_.begin());
}

void PayEntries::setCurrentRow(int row)
{
    current_ = rows_.empty() ? -1 : std::clamp(row, 0, rowCount() - 1);
}

void PayEntries::reload()
{
    const uint32_t before = currentRecNo();
    const int beforeRow = current_;
    rows_.clear();
    if (zar_.isOpen() && tn_ != 0) {
        try {
            xbase::KeyWalk walk;
            walk.tag = "ZAR_1";
            walk.low = walk.high = scopeKey(tn_);
            rows_ = zar_->walkKeys(walk);
        } catch (const xbase::Error &e) {
            messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
        }
    }
    const int again = before ? rowOf(before) : -1;
    setCurrentRow(again >= 0 ? again : std::max(beforeRow, 0));
}

EntryRow PayEntries::readRow(uint32_t recNo) const
{
    EntryRow row;
    if (!zar_.isOpen() || recNo == 0)
        return row;
    try {
        xbase::Table &t = *zar_.get();
        t.goTo(recNo);
        if (t.eof())
            return row;
        row.np = int(t.number(field(t, "NP")));
        EntryFields &f = row.fields;
        f.days = wholeText(t.number(field(t, "DEN")));
        f.hours = t.number(field(t, "CHAS"));
        f.amount = t.number(field(t, "SM"));
        f.vop = wholeText(t.number(field(t, "VOP")));
        f.costCode = textOf(t, "ZT");
        f.statementKind = textOf(t, "IDDOC");
        f.documentNumber = textOf(t, "NUMDOC");
        const int32_t date = t.date(field(t, "DATDOC"));
        f.documentDate = date == 0 ? QDate() : QDate::fromJulianDay(date);
        row.recNo = recNo;
    } catch (const std::exception &) {
        // a record that cannot be read shows empty fields
    }
    return row;
}

// ---- the entry ----

QString PayEntries::heading(int editMode)
{
    switch (editMode) {
    case New:
        return QStringLiteral("Ввод нового начисления или удержания");
    case Copy:
        return QStringLiteral("Ввод нового начисления-удержания (копия текущего документа)");
    case Correction:
        return QStringLiteral("Редактирование текущего документа");
    default:
        return {};
    }
}

EntryFields PayEntries::startNew()
{
    editMode_ = New;
    EntryFields f;
    f.vop = lastVop_;
    const QString employeeZt = standOnEmployee() ? EmployeeCostCode(dm_) : QString();
    if (const std::optional<QString> zt = DefaultCostCode(dm_, employeeZt, lastVop_))
        f.costCode = *zt;
    return f;
}

bool PayEntries::startCopy(EntryFields &fields)
{
    if (rows_.empty())
        return false;
    editMode_ = Copy;
    fields = readRow(currentRecNo()).fields;
    return true;
}

bool PayEntries::startEdit(const MessageAt &at)
{
    if (rows_.empty())
        return false;
    if (readRow(currentRecNo()).np == kMainCalculationNp) {
        messenger_.ErrorBox(at.control, data::RetMsg(2), at.dx, at.dy);
        return false;
    }
    editMode_ = Correction;
    shown_.take(*zar_.get(), currentRecNo());
    return true;
}

PayEntries::Saved PayEntries::save(const EntryFields &fields, const MessageAt &vopField,
                                   const MessageAt &at)
{
    if (editMode_ == NoEntry)
        return Saved::Refused;
    if (!CheckVop(dm_, fields.vop).known) {
        messenger_.ErrorBox(vopField.control, NoVopMessage(), vopField.dx, vopField.dy);
        return Saved::Refused;
    }
    if (editMode_ == Correction && shown_.recNo() == 0)
        return Saved::Refused;
    if (!standOnEmployee(at))
        return Saved::Refused;
    switch (writeRow(fields)) {
    case Write::Failed:
        return Saved::Failed;
    case Write::RowDeleted:
        refuseShownRow(ShownRow::Now::Deleted, at);
        return Saved::Refused;
    case Write::RowChanged:
        refuseShownRow(ShownRow::Now::Changed, at);
        return Saved::Refused;
    case Write::Written:
        break;
    }
    const uint32_t written = dm_.TableZar->recno();
    lastVop_ = fields.vop.trimmed();
    editMode_ = NoEntry;
    // Again after the write: a calculation another workstation ran meanwhile did not see it.
    markForRecalculation();
    reload();
    // The list stands on the row just saved, new or corrected.
    if (const int row = rowOf(written); row >= 0)
        current_ = row;
    return Saved::Written;
}

// A correction that found its row deleted or changed by another workstation: nothing was
// written, the rows are read again and what was typed stays. A deleted row can only be entered
// anew, so the entry goes on as a new one; a changed row as it is now becomes the one shown.
void PayEntries::refuseShownRow(ShownRow::Now now, const MessageAt &at)
{
    messenger_.ErrorBox(at.control, ShownRow::TextOf(now), at.dx, at.dy);
    if (now == ShownRow::Now::Deleted) {
        editMode_ = New;
        shown_.clear();
    } else {
        shown_.take(*zar_.get(), shown_.recNo());
    }
    reload();
}

// Writes the entry through the data module's ZARVX object: a correction into the row shown,
// a new entry or a copy as a new row with NP 0. A failure cancels the edit and shows the
// engine's message.
PayEntries::Write PayEntries::writeRow(const EntryFields &f)
{
    if (!dm_.OpenApDBF(dm_.TableZar, zarvx()).ok())
        return Write::Failed;
    xbase::Table &t = *dm_.TableZar.get();
    xbase::Table &sr = *dm_.TableSR.get();
    dm_.CalcStamp = QDateTime::currentDateTime();
    try {
        const QString fio = data::pFio(dm_, 0);
        const double nc = sr.number(sr.fieldIndex("NC"));
        replacedTn_ = 0;
        if (editMode_ == Correction) {
            const ShownRow::Now now = shown_.editShown(t);
            if (now != ShownRow::Now::Same)
                return now == ShownRow::Now::Deleted ? Write::RowDeleted : Write::RowChanged;
            replacedTn_ = qint64(t.number(field(t, "TN")));
        }
        // Marked before the row is written: a crash in between costs one more calculation,
        // never a tax calculated without the row.
        if (!data::MarkForRecalculation(dm_, {tn_, replacedTn_})) {
            DropEdit(&t);
            return Write::Failed;
        }
        data::PassStep(QStringLiteral("PayEntries: marked"));
        if (editMode_ != Correction) {
            // A hand-entered row (and a copy, whatever it was copied from) is pack 0.
            t.append();
            t.setNumber(field(t, "NP"), 0);
        }
        t.setNumber(field(t, "TN"), double(tn_));
        t.setText(field(t, "FIO"), fio.toStdString());
        t.setNumber(field(t, "NC"), nc);
        t.setText(field(t, "DATTIME"), data::StampText(dm_.CalcStamp).toStdString());
        t.setNumber(field(t, "DEN"), double(common::TextToInt(f.days)));
        t.setNumber(field(t, "CHAS"), f.hours);
        t.setNumber(field(t, "SM"), f.amount);
        t.setNumber(field(t, "VOP"), double(common::TextToInt(f.vop)));
        t.setText(field(t, "ZT"), f.costCode.toStdString());
        t.setText(field(t, "IDDOC"), f.statementKind.toStdString());
        t.setText(field(t, "NUMDOC"), f.documentNumber.toStdString());
        const bool noDate = !f.documentDate.isValid() || f.documentDate == kEmptyDate;
        t.setDate(field(t, "DATDOC"), noDate ? 0 : int32_t(f.documentDate.toJulianDay()));
        t.setText(field(t, "AUTHOR"), dm_.AuthorName.toStdString());
        t.post();
        data::PassStep(QStringLiteral("PayEntries: written"));
        return Write::Written;
    } catch (const std::exception &e) {
        try {
            if (t.state() != xbase::Table::State::Browse)
                t.cancel();
        } catch (const std::exception &) {
            // the edit is gone with the failure
        }
        messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
        return Write::Failed;
    }
}

// The window's employee, and the one a corrected row belonged to when another workstation had
// given it to him meanwhile.
bool PayEntries::markForRecalculation()
{
    return data::MarkForRecalculation(dm_, {tn_, replacedTn_});
}

bool PayEntries::removeCurrent(const MessageAt &at)
{
    if (rows_.empty())
        return false;
    const uint32_t recNo = currentRecNo();
    const EntryRow row = readRow(recNo);
    if (row.recNo == 0)
        return false;
    if (row.np == kMainCalculationNp) {
        messenger_.ErrorBox(at.control, data::RetMsg(1), at.dx, at.dy);
        return false;
    }
    QString amount;
    ShownRow shown; // the row the question names is the row deleted, or none is
    try {
        shown.take(*zar_.get(), recNo);
        amount = QString::fromStdString(zar_->text(field(*zar_.get(), "SM"))).trimmed();
    } catch (const std::exception &) {
        amount = QString::number(row.fields.amount, 'f', 2);
    }
    const QString question =
        QStringLiteral("Документ \"") +
        data::NameVOP(dm_, int(common::TextToInt(row.fields.vop)), true) +
        QStringLiteral("\"\n на сумму ") + amount +
        QStringLiteral(" руб. будет удален !!!\nПодтвердите удаление документа !");
    if (!messenger_.ConfirmBox(at.control, question, at.dx, at.dy))
        return false;
    if (!standOnEmployee(at))
        return false;
    try {
        const ShownRow::Now now = shown.editShown(*zar_.get());
        if (now != ShownRow::Now::Same) {
            messenger_.ErrorBox(at.control, ShownRow::TextOf(now), at.dx, at.dy);
            reload();
            return false;
        }
        replacedTn_ = qint64(zar_->number(field(*zar_.get(), "TN")));
        if (!data::MarkForRecalculation(dm_, {tn_, replacedTn_})) {
            DropEdit(zar_.get());
            return false;
        }
        data::PassStep(QStringLiteral("PayEntries: marked"));
        zar_->remove();
        zar_->post();
        data::PassStep(QStringLiteral("PayEntries: deleted"));
    } catch (const std::exception &e) {
        DropEdit(zar_.get());
        messenger_.ErrorBox(at.control, QString::fromStdString(e.what()), at.dx, at.dy);
        return false;
    }
    markForRecalculation();
    reload();
    return true;
}

// ---- totals ----

bool PayEntries::runMainCalculation(const MessageAt &at)
{
    if (!calc_)
        return true;
    // A run lets events through and works on the language's state and the tables' positions:
    // the calculation waits while one holds the lock, and the mark stays for the next showing.
    data::RunLock lock(QStringLiteral("начисления сотрудника"));
    if (!lock.owned()) {
        messenger_.WarningBox(at.control, data::RunLock::BusyMessage(), at.dx, at.dy);
        return false;
    }
    calc_->RunMainCalc();
    return true;
}

PayEntries::Totals PayEntries::totals(const MessageAt &at)
{
    Totals out;
    if (!standOnEmployee(at)) {
        out.calculated = false;
        return out;
    }
    out.calculated = runMainCalculation(at);
    // The calculation may have moved SPRRAB while it ran its program.
    data::FindSR(dm_, tn_);
    reload();

    xbase::Table &sr = *dm_.TableSR.get();
    const int yesRas = sr.fieldIndex("YES_RAS");
    out.counted = yesRas < 0 || sr.logical(yesRas);
    const QString name = data::pFio(dm_, 0);
    out.caption = QStringLiteral("Начисления расчетного месяца: ") + name;
    out.heading.name = name;
    out.heading.department = data::NameNc(dm_, 0);

    out.figures = SumStoredRows(dm_, *zar_.get(), rows_);
    return out;
}

} // namespace payroll
