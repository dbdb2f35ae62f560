#include "reports/run/report_run.h"

#include "reports/run/run_host.h"

#include "common/messenger.h"
#include "data/run_lock.h"

namespace reports {

struct ReportRun::State
{
    data::TDMform &dm;
    RunHost &host;
    lang::MainCalculation *mainCalc;
    bool active = false;
    bool stopRequested = false;
    int filesMade = 0;
    QString resultFile;
};

ReportRun::ReportRun(data::TDMform &dm, RunHost &host, lang::MainCalculation *mainCalculation)
    : s_(std::make_unique<State>(State{dm, host, mainCalculation}))
{
}

ReportRun::~ReportRun() = default;

RunOutcome ReportRun::Run(const RunChoices &)
{
    data::RunLock lock(QStringLiteral("отчет"));
    if (!lock.owned()) {
        s_->host.messenger().WarningBox(nullptr, data::RunLock::BusyMessage());
        return RunOutcome::Refused;
    }
    return RunOutcome::Refused;
}

void ReportRun::RequestStop()
{
    if (s_->active)
        s_->stopRequested = true;
}

bool ReportRun::Active() const
{
    return s_->active;
}

int ReportRun::FilesMade() const
{
    return s_->filesMade;
}

QString ReportRun::ResultFile() const
{
    return s_->resultFile;
}

QString RunFileKey(bool algorithm, qint64 number, int tempFileNumber)
{
    return QString(algorithm ? QLatin1Char('r') : QLatin1Char('o')) + QString::number(number) +
           QLatin1Char('_') + QString::number(tempFileNumber);
}

bool IsOneEmployeeMode(bool algorithm, const QStringList &offeredKeys)
{
    return algorithm && offeredKeys.size() == 1 &&
           offeredKeys.front() == QStringLiteral("Табельный номер");
}

} // namespace reports
