// A workstation that writes a staff-change order headless, for the kill tests (not installed).
//   save BASE UNIT UNITS [--kill-at STEP]  opens the base as a start does and saves a new
//                                         change order of the staff unit of record UNIT, dated
//                                         10.12.2025, to UNITS units; prints "step <name>" for
//                                         every step, the messages, then "done" or "stopped"
//   recover BASE                          a start: the messages, then "ok" or "refused"
#include "../../data/printing_messenger.h"
#include "../closing/closing_station.h"

#include "data/base_files/step_hook.h"
#include "payroll/staff/staff_change.h"

#include <QCoreApplication>

#include <csignal>
#include <iostream>
#include <string>

namespace {

using testtools::say;

QString killAt;

void watchSteps()
{
    data::SetStepHook([](const QString &step) {
        say(QStringLiteral("step ") + step);
        if (step == killAt)
            ::raise(SIGKILL);
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::cerr << "usage: payroll_staff_change_tool save|recover BASE [UNIT UNITS]\n";
        return 2;
    }
    const std::string command = argv[1];
    for (int i = 3; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--kill-at")
            killAt = QString::fromLocal8Bit(argv[i + 1]);
    watchSteps();
    testtools::PrintingMessenger messenger(common::DialogResult::Yes);
    closingtest::Station station(QString::fromLocal8Bit(argv[2]), messenger);
    const bool open = station.open();
    if (command == "recover") {
        say(open ? QStringLiteral("ok") : QStringLiteral("refused"));
        return open ? 0 : 1;
    }
    if (command != "save" || argc < 5 || !open) {
        say(QStringLiteral("stopped"));
        return 1;
    }
    payroll::StaffChangeOrder order(station.dm());
    bool done = order.openNew(uint32_t(std::atoi(argv[3])), QDate(2025, 12, 10));
    order.units = std::atof(argv[4]);
    done = done && order.save();
    say(done ? QStringLiteral("done") : QStringLiteral("stopped"));
    return done ? 0 : 1;
}
