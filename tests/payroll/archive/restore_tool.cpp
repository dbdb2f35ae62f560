// A workstation that restores a base or rolls it back to the previous month headless, for the
// kill tests of both. Built with the tests, never installed.
//
//   restore BASE ARCHIVE [options]   opens the base as a start does and restores it from the
//                                    archive (the day fixed at 14.03.2025); prints "step <name>"
//                                    for every step passed, then "done" or "failed <text>"
//       --password P
//       --kill-at STEP               SIGKILL when the step is passed
//       --kill-after N               SIGKILL at the N-th step
//   rollback BASE [options]          opens the base as a start does and rolls it back to the
//                                    previous month (the day fixed at 20.04.2025); prints the
//                                    steps, then "done" or "failed"; --kill-at and --kill-after
//   recover BASE [--kill-after N]    the recovery a start runs: the steps, the messages, then
//                                    "ok" or "refused"
#include "../closing/closing_station.h"

#include "data/base_files/step_hook.h"
#include "payroll/archive/base_restore.h"
#include "payroll/paymonth/pay_month.h"
#include "platform/zip_archive.h"

#include <QCoreApplication>

#include <csignal>
#include <iostream>
#include <string>

namespace {

void say(const QString &line)
{
    std::cout << line.toStdString() << std::endl;
}

class PrintingMessenger : public common::Messenger
{
protected:
    common::DialogResult show(const common::MessageRequest &m) override
    {
        say((m.kind == common::MessageKind::Error ? QStringLiteral("error ")
                                                  : QStringLiteral("message ")) +
            QString(m.text).replace(QLatin1Char('\n'), QStringLiteral(" | ")));
        return common::DialogResult::Ok;
    }
};

struct Options
{
    QString base, archive, password, killAt;
    int killAfter = 0;
};

Options parse(int argc, char **argv)
{
    Options o;
    QStringList positional;
    for (int i = 2; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const QString value = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (a == QLatin1String("--password"))
            o.password = value, ++i;
        else if (a == QLatin1String("--kill-at"))
            o.killAt = value, ++i;
        else if (a == QLatin1String("--kill-after"))
            o.killAfter = value.toInt(), ++i;
        else
            positional << a;
    }
    o.base = positional.value(0);
    o.archive = positional.value(1);
    return o;
}

// `operation`: whose safety archive the verify step names.
void watchSteps(const Options &o, const QString &operation)
{
    static Options options;
    static int count = 0;
    options = o;
    data::SetStepHook([](const QString &step) {
        say(QStringLiteral("step ") + step);
        if (step == options.killAt || ++count == options.killAfter)
            ::raise(SIGKILL);
    });
    // The safety archive's verify is a step too: a kill there leaves its temporary file.
    platform::SetZipVerifyHook([operation](const QString &) {
        data::PassStep(operation + QStringLiteral(": safety verifying"));
    });
}

int restore(const Options &o)
{
    PrintingMessenger messenger;
    closingtest::Station station(o.base, messenger);
    if (!station.open()) {
        say(QStringLiteral("failed open"));
        return 1;
    }
    const payroll::RestoreOutcome out =
        payroll::BaseRestore(station.dm()).Run(o.archive, o.password, QDate(2025, 3, 14));
    say(out.ok() ? QStringLiteral("done")
                 : QStringLiteral("failed ") + QString(out.error).replace(u'\n', u' '));
    return out.ok() ? 0 : 1;
}

int rollBack(const Options &o)
{
    PrintingMessenger messenger;
    closingtest::Station station(o.base, messenger);
    if (!station.open()) {
        say(QStringLiteral("failed open"));
        return 1;
    }
    payroll::PayMonthHooks hooks;
    hooks.today = [] { return QDate(2025, 4, 20); };
    payroll::PayMonth pm(station.dm(), messenger, hooks);
    const bool done = pm.RollBackMonth() == payroll::PayMonth::RollBackOutcome::Done;
    say(done ? QStringLiteral("done") : QStringLiteral("failed"));
    return done ? 0 : 1;
}

int recover(const Options &o)
{
    PrintingMessenger messenger;
    closingtest::Station station(o.base, messenger);
    const bool ok = station.open();
    say(ok ? QStringLiteral("ok") : QStringLiteral("refused"));
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::cerr
            << "usage: payroll_restore_tool restore|rollback|recover BASE [ARCHIVE] [options]\n";
        return 2;
    }
    const std::string command = argv[1];
    const Options o = parse(argc, argv);
    watchSteps(o, command == "rollback" ? payroll::kRollBackOperation : payroll::kRestoreOperation);
    if (command == "restore")
        return restore(o);
    if (command == "rollback")
        return rollBack(o);
    if (command == "recover")
        return recover(o);
    std::cerr << "unknown command\n";
    return 2;
}
