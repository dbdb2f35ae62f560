// A second workstation for the tests of the base lock, the replace and the recovery at start.
// Built with the tests, never installed.
//
//   hold BASE shared|exclusive      takes the base lock, prints "ok" (or "busy"), holds it
//                                   until its standard input closes
//   enter BASE                      enters the base as a start does: "ok" or "refused <text>"
//   replace BASE STAGING [options]  replaces every file under STAGING (its path there is its
//                                   target) as one step; prints "step <name>" for each step and
//                                   then "done" or "failed <text>"
//       --keep TARGET KEEP          the old TARGET is kept as KEEP
//       --record OPERATION STEP     the operation's journal records STEP with the files
//   recover BASE [options]          the recovery as the start runs it; prints every message
//                                   and then "ok" or "refused"
//       --finisher OPERATION        registers a finisher that prints "finish <operation> <step>"
//       --pause-ms N                waits N ms after each step (a slow recovery)
//   common: --kill-after N          SIGKILL at the N-th step (a crash there)
#include "printing_messenger.h"

#include "data/base_files/base_lock.h"
#include "data/base_files/base_recovery.h"
#include "data/base_files/base_replace.h"
#include "data/base_files/operation_journal.h"
#include "data/base_files/step_hook.h"
#include "data/data_module.h"

#include "common/messenger.h"
#include "xbase/environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using testtools::say;

struct Options
{
    int killAfter = 0;
    int pauseMs = 0;
    QStringList positional;
    std::vector<std::pair<QString, QString>> keep;
    QString operation, step, finisher;
};

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--kill-after" && i + 1 < argc)
            o.killAfter = std::stoi(argv[++i]);
        else if (a == "--pause-ms" && i + 1 < argc)
            o.pauseMs = std::stoi(argv[++i]);
        else if (a == "--keep" && i + 2 < argc) {
            o.keep.emplace_back(QString::fromLocal8Bit(argv[i + 1]),
                                QString::fromLocal8Bit(argv[i + 2]));
            i += 2;
        } else if (a == "--record" && i + 2 < argc) {
            o.operation = QString::fromLocal8Bit(argv[i + 1]);
            o.step = QString::fromLocal8Bit(argv[i + 2]);
            i += 2;
        } else if (a == "--finisher" && i + 1 < argc)
            o.finisher = QString::fromLocal8Bit(argv[++i]);
        else
            o.positional << QString::fromLocal8Bit(argv[i]);
    }
    return o;
}

void installHook(const Options &o)
{
    static int passed = 0;
    data::SetStepHook([o](const QString &step) {
        say(QStringLiteral("step ") + step);
        if (++passed == o.killAfter)
            ::kill(::getpid(), SIGKILL);
        if (o.pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(o.pauseMs));
    });
}

int hold(const QString &base, bool exclusive)
{
    data::BaseLock lock;
    const bool ok = lock.EnterShared(base) && (!exclusive || lock.TryExclusive());
    say(ok ? QStringLiteral("ok") : QStringLiteral("busy"));
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return ok ? 0 : 1;
}

int replace(const Options &o)
{
    const QString base = o.positional.value(0), staging = o.positional.value(1);
    data::BaseLock lock;
    if (!lock.EnterShared(base) || !lock.TryExclusive()) {
        say(QStringLiteral("failed busy"));
        return 1;
    }
    data::BaseReplace r(base);
    QDirIterator it(staging, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        r.Replace(file, QDir(staging).relativeFilePath(file));
    }
    for (const auto &[target, keep] : o.keep)
        r.Keep(target, keep);
    if (!o.operation.isEmpty()) {
        data::OperationJournal journal(base, o.operation);
        journal.SetArgument(QStringLiteral("Month"), QStringLiteral("202501"));
        journal.Pass(QStringLiteral("replacing"));
        r.RecordStep(journal, o.step);
    }
    const data::ReplaceOutcome out = r.Run();
    for (const QString &w : out.warnings)
        say(QStringLiteral("warning ") + w);
    say(out.ok() ? QStringLiteral("done")
                 : QStringLiteral("failed ") +
                       QString(out.error).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    return out.ok() ? 0 : 1;
}

int recover(const Options &o)
{
    const QString base = o.positional.value(0);
    if (!o.finisher.isEmpty())
        data::RegisterOperationFinisher(
            o.finisher, [](data::TDMform &, const data::OperationRecord &r) {
                say(QStringLiteral("finish ") + r.operation + QLatin1Char(' ') + r.step);
                return data::FinishResult{true, QStringLiteral("Операция ") + r.operation +
                                                    QStringLiteral(" завершена")};
            });
    xbase::Environment env;
    testtools::PrintingMessenger messenger(common::DialogResult::No);
    data::TDMform dm(env, messenger, base);
    dm.SetBaseFolder(base);
    if (!data::EnterBase(dm) || !data::RecoverInterruptedWork(dm)) {
        say(QStringLiteral("refused"));
        return 1;
    }
    say(QStringLiteral("ok"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const std::string command = argv[1];
    const Options o = parse(argc, argv);
    installHook(o);
    if (command == "hold")
        return hold(o.positional.value(0), o.positional.value(1) == QLatin1String("exclusive"));
    if (command == "enter") {
        xbase::Environment env;
        testtools::PrintingMessenger messenger(common::DialogResult::No);
        data::TDMform dm(env, messenger, o.positional.value(0));
        dm.SetBaseFolder(o.positional.value(0));
        if (!data::EnterBase(dm, 0)) {
            say(QStringLiteral("refused"));
            return 1;
        }
        say(QStringLiteral("ok"));
        return 0;
    }
    if (command == "replace")
        return replace(o);
    if (command == "recover")
        return recover(o);
    return 2;
}
