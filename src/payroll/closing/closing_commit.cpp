/*
 * Carries an interrupted month closing to one of two ends, chosen by the step its journal
 * recorded. FinishInterruptedClosing checks the names in the record, then calls FinishClosing if
 * the closing had reached Committed or Swapped, and UndoClosing for the earlier steps and for a
 * rollback already made. Going forward swaps in the new pay table, advances the pay month and
 * marks the employees for recalculation; going back restores the tables from the archive. Both
 * table replacements record their new step together with the files, so a repeated run does not do
 * them twice.
 */
#include "payroll/closing/closing_commit.h"

#include "payroll/archive/base_restore.h"
#include "payroll/closing/closing_tables.h"
#include "payroll/closing/next_month_table.h"
#include "payroll/shared/staged_tables.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "data/base_files/base_bounds.h"
#include "data/base_files/base_replace.h"
#include "data/base_files/durable_files.h"
#include "data/data_module.h"
#include "data/record_services.h"
#include "lang/lang_error.h"
#include "lang/payroll/pay_main_calc.h"
#include "platform/zip_archive.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace payroll {

namespace {

// Where the tables of the archive are unpacked before they replace the base's.
QString restoreFolder(const QString &baseFolder)
{
    // FinishInterruptedClosing spells this folder name again when it checks that the path stays
    // inside the base; the two must be changed together.
    return QDir(data::WorkFolderOf(baseFolder)).filePath(QStringLiteral("CloseMonthRestore"));
}

// What a zip write leaves under a temporary name when it is killed: "<archive>.part<pid>-<n>".
void removePartialArchives(const QString &baseFolder, const QString &archive)
{
    // Only names that continue the archive's own name with ".part" are removed; a finished archive
    // is not touched.
    const QFileInfo target(BaseFilePath(baseFolder, archive));
    QDir folder = target.dir();
    for (const QString &name :
         folder.entryList({target.fileName() + QStringLiteral(".part*")}, QDir::Files))
        folder.remove(name);
}

data::FinishResult refused(const QString &text)
{
    return {false, text};
}

bool isDbfEntry(const platform::ZipEntryInfo &e)
{
    // Entry names may use either slash. "DBF\ZARVX.dbf" and "dbf/ZARVX.dbf" count; "ZARVX.dbf" at
    // the top level and "DBF/OLD/ZARVX.dbf" in a deeper folder do not.
    const QString name = QString(e.name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int slash = name.indexOf(QLatin1Char('/'));
    return !e.isFolder() && slash > 0 &&
           name.left(slash).compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0 &&
           name.indexOf(QLatin1Char('/'), slash + 1) < 0;
}

// Every table of DBF from the archive into the base as one step, recorded as "rolledback".
QString restoreTables(const QString &base, const ClosingJournalArgs &args,
                      common::ProgressSink *progress)
{
    const QString archive = BaseFilePath(base, args.archive);
    const QString staging = restoreFolder(base);
    // A run that was cut off may have left files here; they must not mix with what is unpacked
    // now.
    data::RemoveTreeWithoutLinks(staging);
    platform::ZipReader zip;
    if (!zip.open(archive))
        return zip.error();
    // The archive lies in the shared base and may have been changed since it was written: its
    // declared sizes are weighed before a byte is unpacked, and a table of it that would not open
    // is refused before any table of the base is replaced.
    if (const QString refusal = ExtractSpaceRefusal(zip.entries(), base); !refusal.isEmpty())
        return refusal;
    // The stored folders are kept, because the replacements below look for each file under its
    // entry name inside the staging folder.
    if (!zip.extractAll(staging, platform::ZipLayout::StoredFolders))
        return zip.error();
    // Nothing in the base has been changed up to this point, so each refusal so far leaves it as
    // it was found.
    if (const QString fault = CheckStagedTables(staging); !fault.isEmpty())
        return fault;
    data::BaseReplace replace(base);
    int tables = 0;
    for (const platform::ZipEntryInfo &e : zip.entries())
        if (isDbfEntry(e)) {
            replace.Replace(QDir(staging).filePath(e.name), e.name);
            ++tables;
        }
    zip.close();
    // Without this check an archive with no tables would be recorded as rolled back although
    // nothing had been restored.
    if (tables == 0)
        return QStringLiteral("В архиве %1 нет таблиц базы").arg(args.archive);
    // Once this step is recorded, a later run skips the restore and only cleans up.
    replace.RecordStep(ClosingJournal(base, args), ClosingStep::RolledBack);
    const data::ReplaceOutcome done = replace.Run(progress);
    return done.ok() ? QString() : done.error;
}

// The new month's table becomes ZARVX, the closed month's kept under its month, as one step.
QString swapPayTable(const QString &base, const ClosingJournalArgs &args,
                     common::ProgressSink *progress)
{
    const QString zarvx = QStringLiteral("DBF\\ZARVX.dbf");
    data::BaseReplace replace(base);
    // The current ZARVX is the closed month's table and has to be kept before the new one takes
    // its name.
    replace.Keep(zarvx, KeptPayTableName(args.month));
    replace.Replace(BaseFilePath(base, args.table), zarvx);
    // Recorded with the swap itself: a second swap would keep the new month's table under the
    // closed month's name.
    replace.RecordStep(ClosingJournal(base, args), ClosingStep::Swapped);
    const data::ReplaceOutcome done = replace.Run(progress);
    return done.ok() ? QString() : done.error;
}

QString undoneText(const ClosingJournalArgs &args)
{
    return QStringLiteral("Завершение месяца (%1) было прервано и отменено: база осталась такой, "
                          "какой была до завершения месяца. Месяц можно завершить снова.")
        .arg(MonthText(args.month));
}

QString finishedText(const ClosingJournalArgs &args)
{
    return QStringLiteral("Прерванное завершение месяца (%1) доведено до конца: расчетный месяц - "
                          "%2.")
        .arg(MonthText(args.month), MonthText(args.nextMonth));
}

QString failedText(const ClosingJournalArgs &args, const QString &why, bool forwards)
{
    // All four values are put in by one arg call, so a percent sign inside the reason text is not
    // taken for a placeholder.
    return QStringLiteral("Не могу %1 прерванное завершение месяца (%2):\n%3\nРабота с базой "
                          "невозможна, пока оно не %4.")
        .arg(forwards ? QStringLiteral("закончить") : QStringLiteral("отменить"),
             MonthText(args.month), why,
             forwards ? QStringLiteral("закончено") : QStringLiteral("отменено"));
}

// Closes what a finisher opened on the module's objects.
struct ClosedAfter
{
    data::TDMform &dm;
    // Being a destructor, it closes the tables on every way out of FinishClosing after the swap,
    // the refusals included.
    ~ClosedAfter()
    {
        dm.CloseTable(dm.TableParm);
        dm.CloseTable(dm.TableSet);
        dm.CloseTable(dm.TableSR);
    }
};

} // namespace

QString MonthText(const QString &month)
{
    return common::MonthYearText(0, common::KeyToDate(month, QStringLiteral("min")));
}

data::OperationJournal ClosingJournal(const QString &baseFolder, const ClosingJournalArgs &args)
{
    // All four names go in each time, so a record written at any step has what a later finisher
    // needs to go on from there.
    data::OperationJournal j(baseFolder, kClosingOperation);
    j.SetArgument(QStringLiteral("Month"), args.month);
    j.SetArgument(QStringLiteral("NextMonth"), args.nextMonth);
    j.SetArgument(QStringLiteral("Archive"), args.archive);
    j.SetArgument(QStringLiteral("Table"), args.table);
    return j;
}

data::FinishResult UndoClosing(data::TDMform &dm, const ClosingJournalArgs &args,
                               const QString &step, common::ProgressSink *progress)
{
    const QString base = dm.GetCurrentFolder();
    // What is undone depends on how far the closing got. At Archiving only partial archives are
    // left to remove; at Closing the base's own tables may have changed and are restored; at
    // Archived and RolledBack the common cleanup below is enough.
    if (step == ClosingStep::Archiving)
        removePartialArchives(base, args.archive);
    if (step == ClosingStep::Closing) {
        // A failed restore returns before the cleanup, so the new month's file stays in place and
        // the undo can be tried again.
        if (const QString e = restoreTables(base, args, progress); !e.isEmpty())
            return refused(failedText(args, e, false));
        PassClosingStep(QStringLiteral("tables restored"));
    }
    data::RemoveTreeWithoutLinks(restoreFolder(base));
    RemoveNextMonthFile(base, args.table);
    PassClosingStep(QStringLiteral("undone"));
    return {true, undoneText(args)};
}

void AdvancePayMonth(data::TDMform &dm, const QString &month, const QString &nextMonth)
{
    xbase::Table &parm =
        OpenBaseTable(dm, dm.TableParm, QStringLiteral("PARM"), QStringLiteral("Parm1"));
    xbase::SeekOptions partial;
    partial.soft = false;
    // The six-digit month may be just the beginning of the index key, so a match on that part is
    // accepted.
    partial.exact = false;
    partial.showDeleted = false;
    if (parm.seek(month.toStdString(), partial)) {
        // The closed month's whole record serves as the template for the new month; only its date
        // is changed afterwards.
        xbase::RecordImage image = parm.recordImage();
        // The first byte of a DBF record is its deletion mark, and a blank means that the record
        // is live.
        image.bytes[0] = ' ';
        // A run that stopped after this post has already made the new month's row; it is then
        // overwritten and no second one is appended.
        if (parm.seek(nextMonth.toStdString(), partial))
            parm.edit();
        else
            parm.append();
        try {
            parm.putRecordImage(image);
            // Has to follow putRecordImage, which brings the closed month's date along with the
            // other fields. For the new month 202702 the date becomes the first of February 2027,
            // stored as a Julian day number.
            parm.setDate(
                RequiredField(parm, "DTTAR"),
                int32_t(common::KeyToDate(nextMonth, QStringLiteral("min")).toJulianDay()));
            parm.post();
        } catch (...) {
            if (parm.state() != xbase::Table::State::Browse)
                parm.cancel();
            throw;
        }
    } else if (!data::CheckParm(dm, nextMonth)) {
        throw xbase::Error(xbase::ErrorCode::Io,
                           QStringLiteral("Не могу записать параметры организации на %1")
                               .arg(MonthText(nextMonth))
                               .toStdString());
    }
    PassClosingStep(QStringLiteral("parameters copied"));

    // The pay month is set only after the parameters, so DT_C does not point to a month whose
    // parameters are still missing.
    xbase::Table &set = OpenBaseTable(dm, dm.TableSet, QStringLiteral("ZSETUP"), QString());
    set.goTop();
    set.edit();
    try {
        set.setText(RequiredField(set, "DT_C"), nextMonth.toStdString());
        set.post();
    } catch (...) {
        // Leaves no open edit behind before the error goes on to the caller.
        if (set.state() != xbase::Table::State::Browse)
            set.cancel();
        throw;
    }
    PassClosingStep(QStringLiteral("pay month set"));
}

data::FinishResult FinishClosing(data::TDMform &dm, const ClosingJournalArgs &args,
                                 const QString &step, common::ProgressSink *progress)
{
    const QString base = dm.GetCurrentFolder();
    // At Swapped the new table is already in place, so only the work after the swap is done.
    if (step == ClosingStep::Committed)
        if (const QString e = swapPayTable(base, args, progress); !e.isEmpty())
            return refused(failedText(args, e, true));
    ClosedAfter closed{dm};
    try {
        // No further step is recorded from here on, so a run that fails below starts again at this
        // call. It can be repeated: the parameter row is found and rewritten, and DT_C gets the
        // same value.
        AdvancePayMonth(dm, args.month, args.nextMonth);
    } catch (const std::exception &e) {
        return refused(failedText(args, QString::fromStdString(e.what()), true));
    }
    if (!data::CheckPerAll(dm))
        return refused(failedText(
            args, QStringLiteral("сотрудники не отмечены для перерасчета в новом месяце"), true));
    PassClosingStep(QStringLiteral("marked for recalculation"));
    // Left until everything else has succeeded.
    RemoveNextMonthFile(base, args.table);
    PassClosingStep(QStringLiteral("finishing"));
    return {true, finishedText(args)};
}

bool JournalArgsValid(const ClosingJournalArgs &args)
{
    // The finisher deletes and replaces files by these names: only the closing's own are taken,
    // never a path that leads elsewhere.
    static const QRegularExpression month(QStringLiteral("^\\d{6}$"));
    static const QRegularExpression archive(QStringLiteral("^ARC\\\\\\d{6}(_\\d+)?\\.zip$"));
    static const QRegularExpression table(QStringLiteral("^WORK\\\\End\\d+\\.dbf$"));
    // The two months must also follow each other: 202612 goes only with 202701. Names that fit are
    // "ARC\202612.zip", "ARC\202612_2.zip" and "WORK\End5.dbf".
    return month.match(args.month).hasMatch() && month.match(args.nextMonth).hasMatch() &&
           common::AddMonthsToKey(args.month, 1) == args.nextMonth &&
           archive.match(args.archive).hasMatch() && table.match(args.table).hasMatch();
}

data::FinishResult FinishInterruptedClosing(data::TDMform &dm, const data::OperationRecord &record)
{
    const ClosingJournalArgs args = ClosingJournalArgs::From(record);
    // Checked before any file is touched, since both directions delete or replace files by the
    // names in the record.
    if (!JournalArgsValid(args))
        return refused(QStringLiteral("Журнал завершения месяца поврежден: ") + record.line);
    // The names are the closing's own; on disk they must also stay inside the base.
    const QString base = dm.GetCurrentFolder();
    // The restore folder is not named in the record, but an undo empties it, so its location is
    // checked with the other two.
    for (const QString &path :
         {args.archive, args.table, QStringLiteral("WORK\\CloseMonthRestore")})
        if (const data::InsideBase r = data::ResolveInsideBase(base, path); !r.ok())
            return refused(data::DamagedJournalText(
                data::OperationJournalPath(base, record.operation), r.error));
    // Committed is the turning point: from there the closing is only completed, before it only
    // undone.
    if (record.step == ClosingStep::Committed || record.step == ClosingStep::Swapped)
        return FinishClosing(dm, args, record.step);
    if (record.step == ClosingStep::Archiving || record.step == ClosingStep::Archived ||
        record.step == ClosingStep::Closing || record.step == ClosingStep::RolledBack)
        return UndoClosing(dm, args, record.step);
    // An unknown step is refused, because neither direction could be chosen for it without risk to
    // the base.
    return refused(QStringLiteral("Журнал завершения месяца поврежден: ") + record.line);
}

void RegisterClosingFinisher()
{
    // Registered under the same operation name that ClosingJournal writes, which is how a record
    // is matched with its finisher.
    data::RegisterOperationFinisher(kClosingOperation, FinishInterruptedClosing);
}

void CompileMainCalcAgain(data::TDMform &dm, lang::MainCalculation *calc,
                          common::Messenger &messenger, QObject *anchor)
{
    if (!calc)
        return;
    try {
        // A base without this algorithm is passed over silently; a message appears only when it
        // exists and does not compile, or when the lookup or the compilation throws.
        if (lang::FindSystemAlgorithm(dm, QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ")) &&
            !calc->CompileMainCalc())
            messenger.ErrorBox(anchor, calc->StartupError());
    } catch (const lang::Error &e) {
        messenger.ErrorBox(anchor, e.message());
    } catch (const std::exception &e) {
        messenger.ErrorBox(anchor, QString::fromStdString(e.what()));
    }
}

} // namespace payroll
