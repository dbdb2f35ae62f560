/*
 * Decides whether a personnel number may be given to an employee and drives the renumbering.
 * AcceptOldNumber has to succeed first: it sets old_, against which the checks compare, and
 * ChangeNumber declines without it. Questions about numbers go to a TnUsage built afresh for each
 * check or search, while the row changes go to RenumberEmployee. The journal is read before a
 * change and written ahead of its first row, so a half-done change is recognised and continued.
 */
#include "payroll/tn_change/tn_change.h"

#include "payroll/tn_change/tn_tables.h"

#include "common/messenger.h"
#include "common/numbers.h"
#include "data/base_files/base_lock.h"
#include "data/data_module.h"
#include "data/lookups.h"

#include <algorithm>

namespace payroll {

namespace {

QString quoted(qint64 n)
{
    return QLatin1Char('"') + QString::number(n) + QLatin1Char('"');
}

} // namespace

TnChange::TnChange(data::TDMform &dm, common::Messenger &messenger) : dm_(dm), messenger_(messenger)
{
}

qint64 TnChange::CurrentNumber() const
{
    return common::TextToInt(data::RetKey(dm_, 0).trimmed());
}

bool TnChange::AcceptOldNumber(qint64 tn)
{
    // Zero and negative numbers are not looked up; they end in the same refusal as an unknown
    // number. A refusal also drops the employee accepted earlier, so ChangeNumber cannot run on a
    // stale one.
    const QString fio = tn > 0 ? data::NameFio(dm_, tn) : QString();
    if (fio.isEmpty()) {
        old_ = 0;
        fio_.clear();
        messenger_.ErrorBox(anchors_.oldNumber, QStringLiteral("Нет в справчнике сотрудников"));
        return false;
    }
    old_ = tn;
    fio_ = fio;
    return true;
}

TnChange::Check TnChange::CheckNewNumber(const QString &text, bool report)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return Check::Empty;
    const qint64 tn = common::TextToInt(typed);
    // The number a stopped renumbering of this employee carries his rows to stays his.
    qint64 pendingOld = 0, pendingNew = 0;
    // Without this exception the rows already moved would make hasRows answer true, and the window
    // would keep "Записать" disabled. With a journal of 15 to 20 and employee 15 accepted, typing
    // 20 gives Free; typing 21 goes through the ordinary check.
    if (old_ > 0 && PendingChange(pendingOld, pendingNew) && pendingOld == old_ && pendingNew == tn)
        return Check::Free;
    Check found = Check::Free;
    try {
        TnUsage usage(dm_);
        // The directory is asked before hasRows, which also finds directory rows: a working
        // employee's number is thus reported as InUse, not as UsedBefore. Numbers outside
        // 1..kMaxTn and the employee's own number count as InUse too.
        if (tn <= 0 || tn > kMaxTn || usage.inDirectory(tn) || tn == old_)
            found = Check::InUse;
        else if (usage.hasRows(tn))
            found = Check::UsedBefore;
    } catch (const std::exception &e) {
        // Tables that cannot be opened or read give InUse even when nothing is reported, so a
        // number that could not be checked does not pass as free.
        if (report)
            messenger_.ErrorBox(anchors_.newNumber, QString::fromStdString(e.what()));
        return Check::InUse;
    }
    if (report && found == Check::InUse)
        messenger_.ErrorBox(anchors_.newNumber, QStringLiteral(" Табельный номер ") + typed +
                                                    QStringLiteral(" уже существует !!!"));
    if (report && found == Check::UsedBefore)
        messenger_.ErrorBox(anchors_.newNumber,
                            QStringLiteral(" Табельный номер ") + typed +
                                QStringLiteral(" уже использовался: по нему есть архивные данные "
                                               "или приказы !!!"));
    return found;
}

qint64 TnChange::FindFreeNumber(QString &from, const QString &to)
{
    const qint64 low = std::max<qint64>(common::TextToInt(from), 1);
    const qint64 high = std::min<qint64>(common::TextToInt(to), kMaxTn);
    // The bounds are already clamped to 1..kMaxTn here, so this catches a reversed range as well
    // as one that lies wholly outside the permitted numbers.
    if (high < low) {
        messenger_.ErrorBox(anchors_.from, QStringLiteral(" Неверно задан интервал поиска !!!"));
        return 0;
    }
    try {
        // One TnUsage serves the whole loop: the tables are opened and the unindexed ones read
        // once, not once per candidate.
        TnUsage usage(dm_);
        for (qint64 n = low; n <= high; ++n)
            if (n != old_ && !usage.inDirectory(n) && !usage.hasRows(n)) {
                // With 1 to 10 given and 1 to 4 taken, 5 is returned and `from` becomes "6". If 10
                // itself is found, `from` becomes "11" and the next search ends in the interval
                // message. On failure `from` keeps its text.
                from = QString::number(n + 1);
                return n;
            }
    } catch (const std::exception &e) {
        messenger_.ErrorBox(anchors_.from, QString::fromStdString(e.what()));
        return 0;
    }
    messenger_.ErrorBox(anchors_.from, QStringLiteral(" В заданом диапазоне свободных !!!\n"
                                                      " табельных номеров не найдено!!!"));
    return 0;
}

bool TnChange::PendingChange(qint64 &oldTn, qint64 &newTn) const
{
    data::OperationRecord record;
    // The arguments are written only when a journal is found; on false the caller's values stay as
    // they were.
    if (!ReadTnChangeJournal(dm_.GetCurrentFolder(), record))
        return false;
    const TnChangeArgs args = TnChangeArgs::From(record);
    oldTn = args.oldTn;
    newTn = args.newTn;
    return true;
}

bool TnChange::employeeStillThere()
{
    if (data::FindSR(dm_, old_))
        return true;
    messenger_.ErrorBox(anchors_.oldNumber, QStringLiteral("Нет в справчнике сотрудников"));
    return false;
}

TnChange::Outcome TnChange::ChangeNumber(qint64 newTn)
{
    if (old_ <= 0)
        return Outcome::Declined;
    const QString base = dm_.GetCurrentFolder();
    data::OperationRecord pending;
    const bool hasPending = ReadTnChangeJournal(base, pending);
    const TnChangeArgs args{old_, newTn};
    const TnChangeArgs left = hasPending ? TnChangeArgs::From(pending) : TnChangeArgs{};
    // One renumbering at a time may be open in a base. A journal for any other pair blocks this
    // one until it is finished, while a journal for the same pair turns this call into a
    // continuation.
    if (hasPending && (left.oldTn != args.oldTn || left.newTn != args.newTn)) {
        messenger_.ErrorBox(anchors_.save,
                            QStringLiteral("Не закончена смена табельного номера %1 на %2. "
                                           "Закончите ее: выберите сотрудника с номером %1 и "
                                           "нажмите \"Записать\" с новым номером %2.")
                                .arg(left.oldTn)
                                .arg(left.newTn));
        return Outcome::Declined;
    }
    // Checked before the question so that the user is not asked about a number that would be
    // refused. The same check is repeated once the base is held exclusively.
    if (!hasPending && CheckNewNumber(QString::number(newTn), true) != Check::Free)
        return Outcome::Declined;
    if (!messenger_.ConfirmBox(anchors_.save,
                               QStringLiteral("  Хотите сменить старый табельный номер ") +
                                   quoted(old_) + QStringLiteral("\n  на новый табельный номер ") +
                                   quoted(newTn) + QStringLiteral(" ?")))
        return Outcome::Declined;

    // The object lives until the function returns, so the repeated checks, the journal's first
    // step and the row changes all happen under the one exclusive hold.
    data::ExclusiveBaseUse alone(dm_.baseLock());
    if (!alone.ok()) {
        messenger_.ErrorBox(anchors_.save, QStringLiteral("Для смены табельного номера требуется "
                                                          "монопольный режим работы!!!"));
        return Outcome::Declined;
    }
    // Alone in the base now: what was checked before may have changed meanwhile.
    if (!employeeStillThere())
        return Outcome::Declined;
    // A continued run takes the last step its journal recorded, and RenumberEmployee resumes after
    // that table. A fresh run starts with the opening mark that is written just below.
    QString step = left.oldTn ? pending.step : kTnChangeBegun;
    if (!hasPending) {
        if (CheckNewNumber(QString::number(newTn), true) != Check::Free)
            return Outcome::Declined;
        // The journal has to exist before the first row changes, or an interruption would leave
        // mixed numbers with no record of the pair. If it cannot be written, no row has been
        // touched, hence Declined and not Stopped.
        if (const QString e = TnChangeJournal(base, args).Pass(kTnChangeBegun); !e.isEmpty()) {
            messenger_.ErrorBox(anchors_.save, e);
            return Outcome::Declined;
        }
    }
    // From here a failure is Stopped, since some rows may already carry the new number. old_ keeps
    // the old number, so a second attempt passes the same pair and matches the journal.
    if (const QString e = RenumberEmployee(dm_, args, step); !e.isEmpty()) {
        messenger_.ErrorBox(anchors_.save, e);
        return Outcome::Stopped;
    }
    // The directory stands on him again, under his new number.
    data::FindSR(dm_, newTn);
    // The current key follows only if it named this employee; a key that points to someone else is
    // left alone.
    if (common::TextToInt(dm_.CurrentKey) == old_)
        dm_.CurrentKey = QString::number(newTn);
    old_ = newTn;
    return Outcome::Done;
}

} // namespace payroll
