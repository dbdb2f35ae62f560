// A workstation that changes a personnel number headless, for the kill tests. Built with the
// tests, never installed.
//
//   change BASE OLD NEW [options]   opens the base as a start does and renumbers OLD to NEW (the
//                                   question answered "Да"); prints "step <name>" for every
//                                   step, the messages ("error <text>", "info <text>"), then
//                                   "done" or "stopped"
//   recover BASE [options]          the recovery a start runs: the steps, the messages, then
//                                   "ok" or "refused"
//       --kill-at STEP              SIGKILL when the step is passed
//       --kill-after N              SIGKILL at the N-th step
#include "../../data/printing_messenger.h"
#include "../closing/closing_station.h"

#include "data/base_files/step_hook.h"
#include "payroll/tn_change/tn_change.h"
#include "payroll/tn_change/tn_tables.h"

#include <QCoreApplication>

#include <csignal>
#include <iostream>
#include <string>

namespace {

using testtools::say;

struct Options
{
    QString killAt;
    int killAfter = 0;
};

void watchSteps(const Options &o)
{
    static Options options;
    static int count = 0;
    options = o;
    data::SetStepHook([](const QString &step) {
        say(QStringLiteral("step ") + step);
        if (step == options.killAt || ++count == options.killAfter)
            ::raise(SIGKILL);
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::cerr << "usage: payroll_tn_change_tool change|recover BASE [OLD NEW] [options]\n";
        return 2;
    }
    const std::string command = argv[1];
    const QString base = QString::fromLocal8Bit(argv[2]);
    const int first = command == "change" ? 5 : 3;
    Options o;
    for (int i = first; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--kill-at")
            o.killAt = QString::fromLocal8Bit(argv[i + 1]);
        else if (a == "--kill-after")
            o.killAfter = std::stoi(argv[i + 1]);
    }
    payroll::RegisterTnChangeFinisher();
    watchSteps(o);
    testtools::PrintingMessenger messenger(common::DialogResult::Yes);
    closingtest::Station station(base, messenger);
    if (command == "recover") {
        const bool ok = station.open();
        say(ok ? QStringLiteral("ok") : QStringLiteral("refused"));
        return ok ? 0 : 1;
    }
    if (command != "change" || argc < 5)
        return 2;
    if (!station.open()) {
        say(QStringLiteral("stopped"));
        return 1;
    }
    payroll::TnChange change(station.dm(), messenger);
    const bool done = change.AcceptOldNumber(std::stoll(argv[3])) &&
                      change.ChangeNumber(std::stoll(argv[4])) == payroll::TnChange::Outcome::Done;
    say(done ? QStringLiteral("done") : QStringLiteral("stopped"));
    return done ? 0 : 1;
}
