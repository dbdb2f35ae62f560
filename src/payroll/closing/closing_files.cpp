#include "payroll/closing/closing_files.h"

#include "common/paths.h"
#include "data/base_files/operation_journal.h"
#include "data/base_files/step_hook.h"

#include <QDir>
#include <QFileInfo>

namespace payroll {

ClosingJournalArgs ClosingJournalArgs::From(const data::OperationRecord &record)
{
    ClosingJournalArgs a;
    a.month = record.Argument(QStringLiteral("Month"));
    a.nextMonth = record.Argument(QStringLiteral("NextMonth"));
    a.archive = record.Argument(QStringLiteral("Archive"));
    a.table = record.Argument(QStringLiteral("Table"));
    return a;
}

void PassClosingStep(const QString &what)
{
    data::PassStep(kClosingOperation + QStringLiteral(": ") + what);
}

QString NextMonthTableName(int tempFileNumber)
{
    return QStringLiteral("WORK\\End%1.dbf").arg(tempFileNumber);
}

QString NextMonthIndexName(int tempFileNumber)
{
    return QStringLiteral("WORK\\End%1.cdx").arg(tempFileNumber);
}

QString FirstArchiveName(const QString &month)
{
    return QStringLiteral("ARC\\") + month + QStringLiteral(".zip");
}

namespace {

QString archiveName(const QString &month, int suffix)
{
    return suffix == 0 ? FirstArchiveName(month)
                       : QStringLiteral("ARC\\%1_%2.zip").arg(month).arg(suffix);
}

bool baseFileExists(const QString &baseFolder, const QString &stored)
{
    return common::ResolveStoredPath(baseFolder, stored).ok;
}

// The highest suffix of the month's closing archives in ARC (0 for "<month>.zip"), -1 when
// there is none. A gap (an archive removed by hand) does not hide the later ones.
int highestArchiveSuffix(const QString &baseFolder, const QString &month)
{
    const common::ResolvedPath arc = common::ResolveStoredPath(baseFolder, QStringLiteral("ARC"));
    if (!arc.ok)
        return -1;
    int highest = -1;
    for (const QString &name : QDir(arc.path).entryList(QDir::Files)) {
        const QString base = QFileInfo(name).completeBaseName();
        if (QFileInfo(name).suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) != 0 ||
            !base.startsWith(month))
            continue;
        const QString rest = base.mid(month.size());
        bool ok = rest.isEmpty();
        int suffix = 0;
        if (!ok && rest.startsWith(QLatin1Char('_')))
            suffix = rest.mid(1).toInt(&ok);
        if (ok && suffix >= 0 && baseFileExists(baseFolder, archiveName(month, suffix)))
            highest = qMax(highest, suffix);
    }
    return highest;
}

} // namespace

QString FreeArchiveName(const QString &baseFolder, const QString &month)
{
    // One past the highest, never a gap: the highest suffix is always the latest closing.
    return archiveName(month, highestArchiveSuffix(baseFolder, month) + 1);
}

QStringList ClosingArchives(const QString &baseFolder, const QString &month)
{
    QStringList out;
    for (int suffix = 0, highest = highestArchiveSuffix(baseFolder, month); suffix <= highest;
         ++suffix)
        if (baseFileExists(baseFolder, archiveName(month, suffix)))
            out << archiveName(month, suffix);
    return out;
}

QString KeptPayTableName(const QString &month)
{
    return QStringLiteral("Arc\\Zar") + month + QStringLiteral(".dbf");
}

} // namespace payroll
