#include "payroll/paymonth/pay_month.h"

#include "payroll/closing/closing_commit.h"
#include "payroll/closing/closing_files.h"
#include "payroll/closing/closing_tables.h"
#include "payroll/shared/staging_folder.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "data/base_files/base_lock.h"
#include "data/data_module.h"
#include "data/record_services.h"
#include "data/run_lock.h"
#include "xbase/error.h"
#include "xbase/table.h"

namespace payroll {

namespace {

QString monthKey(int year, int month)
{
    return QStringLiteral("%1%2")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'));
}

// Whether ZARARC has rows of the month, and whether it has any live row at all.
struct ArchiveRows
{
    bool ofMonth = false;
    bool any = false;
};

ArchiveRows archiveRows(data::TDMform &dm, const QString &key)
{
    // Tag NK_2: MES+str(TN,6)+str(VOP,3); a month's rows begin with its key.
    xbase::Table &arc =
        OpenBaseTable(dm, dm.TableZarArc, QStringLiteral("ZARARC"), QStringLiteral("NK_2"));
    ArchiveRows rows;
    arc.goTop();
    rows.any = !arc.eof();
    xbase::SeekOptions partial;
    partial.soft = false;
    partial.exact = false;
    rows.ofMonth = arc.seek(key.toStdString(), partial);
    return rows;
}

void writePayMonth(data::TDMform &dm, const QString &key)
{
    xbase::Table &set = OpenBaseTable(dm, dm.TableSet, QStringLiteral("ZSETUP"), QString());
    set.goTop();
    if (set.eof())
        throw xbase::Error(xbase::ErrorCode::Io, "В таблице ZSETUP нет строки настроек");
    set.edit();
    try {
        set.setText(RequiredField(set, "DT_C"), key.toStdString());
        set.post();
    } catch (...) {
        if (set.state() != xbase::Table::State::Browse)
            set.cancel();
        throw;
    }
}

} // namespace

QString ChosenMonthText(int year, int month)
{
    return common::MonthName(month) + QLatin1Char(' ') + QString::number(year) +
           QStringLiteral(" года");
}

QString ReadPayMonth(data::TDMform &dm)
{
    xbase::Table &set = OpenBaseTable(dm, dm.TableSet, QStringLiteral("ZSETUP"), QString());
    set.goTop();
    if (set.eof())
        return {};
    return QString::fromStdString(set.text(RequiredField(set, "DT_C"))).trimmed();
}

QString LatestClosingArchive(const QString &baseFolder, const QString &month)
{
    const QStringList archives = ClosingArchives(baseFolder, month);
    return archives.isEmpty() ? QString() : archives.last();
}

QString RollBackSafetyName(const QString &baseFolder, const QDate &day)
{
    return FreeNumberedArchiveName(baseFolder, QStringLiteral("ARC\\") +
                                                   day.toString(QStringLiteral("yyyyMMdd")) +
                                                   QStringLiteral("Back"));
}

PayMonth::PayMonth(data::TDMform &dm, common::Messenger &messenger, PayMonthHooks hooks)
    : dm_(dm), messenger_(messenger), hooks_(std::move(hooks))
{
    try {
        startMonth_ = ReadPayMonth(dm_);
    } catch (const std::exception &) {
        startMonth_ = common::CurrentPayMonth();
    }
}

QString PayMonth::PreviousMonth() const
{
    return common::AddMonthsToKey(startMonth_, -1);
}

PayMonth::SetOutcome PayMonth::SetPayMonth(int year, int month)
{
    const QString text = ChosenMonthText(year, month);
    // A report or algorithm running meanwhile would go on in the old month with the main
    // calculation compiled again under it.
    data::RunLock run(QStringLiteral("расчетная дата"));
    if (!run.owned()) {
        messenger_.WarningBox(anchor_, data::RunLock::BusyMessage());
        return SetOutcome::Refused;
    }
    // The pay month is stored as six digits "yyyymm".
    if (year < 1000 || year > 9999 || month < 1 || month > 12) {
        messenger_.ErrorBox(anchor_, QStringLiteral("Неверно задана расчетная дата: ") + text);
        return SetOutcome::Refused;
    }
    if (!messenger_.ConfirmBox(anchor_,
                               QStringLiteral("Хотите изменить расчетную дату на\n") + text +
                                   QStringLiteral(" ?"),
                               10, -10))
        return SetOutcome::Declined;
    // Another workstation would go on computing and writing in the old month.
    data::ExclusiveBaseUse alone(dm_.baseLock());
    if (!alone.ok()) {
        messenger_.InfoBox(anchor_, QStringLiteral("Для изменения расчетной даты требуется "
                                                   "монопольный режим работы!!!"));
        return SetOutcome::Refused;
    }
    const QString key = monthKey(year, month);
    try {
        // The pay month as it is now, under the lock: another workstation may have closed a
        // month since the window opened.
        startMonth_ = ReadPayMonth(dm_);
        const ArchiveRows rows = archiveRows(dm_, key);
        if (rows.ofMonth) {
            messenger_.InfoBox(anchor_, QStringLiteral("За ") + text +
                                            QStringLiteral(" Уже есть архив!!!\n"
                                                           "Не могу изменить расчетную дату!!!"));
            return SetOutcome::Refused;
        }
        if (key < startMonth_ && rows.any) {
            messenger_.InfoBox(anchor_, QStringLiteral("Не могу установить дату < расчетной "
                                                       "даты!!!\nДля этого воспользуйтесь "
                                                       "функцией отката"));
            return SetOutcome::Refused;
        }
        if (rows.any &&
            !messenger_.ConfirmBox(anchor_,
                                   QStringLiteral("Обычно расчетную дату меняют в начале работы с "
                                                  "программой!!!\nЭто не первый расчетный месяц, "
                                                  "но все-равно вы хотите изменить расчетную "
                                                  "дату на\n") +
                                       text + QStringLiteral(" ?"),
                                   10, -10))
            return SetOutcome::Declined;
        writePayMonth(dm_, key);
    } catch (const std::exception &e) {
        messenger_.ErrorBox(anchor_, QString::fromStdString(e.what()));
        return SetOutcome::Refused;
    }
    newPayMonth_ = key;
    // The month's parameters row, as a start or a closing makes it; a failure was shown, the
    // month stays set (the next start makes the row).
    data::CheckParm(dm_, key);
    CompileMainCalcAgain(dm_, hooks_.mainCalculation, messenger_, anchor_);
    if (hooks_.showPayMonth)
        hooks_.showPayMonth();
    return SetOutcome::Set;
}

} // namespace payroll
