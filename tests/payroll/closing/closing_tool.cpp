// A workstation that closes a month headless, for the kill tests of month closing and for trying
// a closing by hand. Built with the tests, never installed.
//
//   close BASE [options]      opens the base as a start does, runs the pre-check and the three
//                             stages (an existing archive of the month is answered "Да") with a
//                             fixed clock; prints "step <name> <ms>" for every step the closing
//                             passes, its messages ("error <text>", "info <text>"), and then
//                             "closed" or "stopped"
//       --clock yyyy-mm-ddThh:mm:ss   the moment written into the closing's rows
//       --kill-at STEP        SIGKILL when the step is passed (a STEP ending in '*': the first
//                             step beginning with what comes before it)
//       --kill-nth N          with a STEP ending in '*', the N-th such step
//       --kill-after N        SIGKILL at the N-th step
//       --kill-ms MS          SIGKILL MS milliseconds after the start
//   recover BASE [--kill-after N]
//                             the recovery a start runs; prints the steps, the messages and "ok"
//                             or "refused"
//   open BASE                 opens the base as a start does: "month <yyyymm>" or "refused <text>"
//   calculate BASE            the base's main calculation for every employee: "calculated <n>"
#include "../../data/printing_messenger.h"
#include "closing_station.h"

#include "data/base_files/step_hook.h"
#include "lang/payroll/pay_main_calc.h"
#include "payroll/closing/closing_files.h"
#include "payroll/closing/month_closing.h"
#include "platform/zip_archive.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>
#include <iostream>
#include <string>
#include <thread>

namespace {

using testtools::say;

struct Options
{
    QString base;
    QString clock = QStringLiteral("2025-04-01T09:30:15");
    QString killAt;
    int killAfter = 0;
    int killNth = 1;
    int killMs = -1;
};

Options parse(int argc, char **argv)
{
    Options o;
    if (argc > 2)
        o.base = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i + 1 < argc; ++i) {
        const std::string a = argv[i];
        const QString value = QString::fromLocal8Bit(argv[++i]);
        if (a == "--clock")
            o.clock = value;
        else if (a == "--kill-at")
            o.killAt = value;
        else if (a == "--kill-nth")
            o.killNth = value.toInt();
        else if (a == "--kill-after")
            o.killAfter = value.toInt();
        else if (a == "--kill-ms")
            o.killMs = value.toInt();
    }
    return o;
}

// Every step printed with the time since the start; the process ends where it is asked to.
void watchSteps(const Options &o)
{
    static QElapsedTimer timer;
    timer.start();
    static int count = 0;
    static int matches = 0;
    static Options options;
    options = o;
    data::SetStepHook([](const QString &step) {
        say(QStringLiteral("step %1 %2").arg(step).arg(timer.elapsed()));
        ++count;
        const QString &at = options.killAt;
        const bool match =
            at.endsWith(QLatin1Char('*')) ? step.startsWith(at.chopped(1)) : step == at;
        if ((match && ++matches == options.killNth) || count == options.killAfter)
            ::raise(SIGKILL);
    });
    // The archive's verify is a step too: a kill there leaves the temporary archive.
    platform::SetZipVerifyHook(
        [](const QString &) { payroll::PassClosingStep(QStringLiteral("archive verifying")); });
    if (o.killMs >= 0)
        std::thread([ms = o.killMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            ::raise(SIGKILL);
        }).detach();
}

int closeMonth(const Options &o)
{
    testtools::PrintingMessenger messenger(common::DialogResult::Yes);
    closingtest::Station station(o.base, messenger);
    if (!station.open()) {
        say(QStringLiteral("stopped"));
        return 1;
    }
    const QDateTime clock = QDateTime::fromString(o.clock, Qt::ISODate);
    payroll::ClosingHooks hooks;
    hooks.clock = [clock] { return clock; };
    payroll::MonthClosing closing(station.dm(), messenger, hooks);
    const bool closed = closing.PrepareEndOfMonth() && closing.CheckControlTotals() &&
                        closing.Continue() &&
                        closing.stage() == payroll::MonthClosing::Stage::Closed;
    say(closed ? QStringLiteral("closed") : QStringLiteral("stopped"));
    return closed ? 0 : 1;
}

int recover(const Options &o)
{
    testtools::PrintingMessenger messenger(common::DialogResult::Yes);
    closingtest::Station station(o.base, messenger);
    const bool ok = station.open();
    say(ok ? QStringLiteral("ok") : QStringLiteral("refused"));
    return ok ? 0 : 1;
}

int open(const Options &o)
{
    common::RecordingMessenger messenger;
    closingtest::Station station(o.base, messenger);
    if (!station.open()) {
        say(QStringLiteral("refused ") +
            (messenger.messages.empty() ? QString() : messenger.messages.back().text));
        return 1;
    }
    say(QStringLiteral("month ") + station.payMonth());
    return 0;
}

int calculate(const Options &o)
{
    testtools::PrintingMessenger messenger(common::DialogResult::Yes);
    closingtest::Station station(o.base, messenger);
    if (!station.open())
        return 1;
    data::TDMform &dm = station.dm();
    lang::MainCalculation calc(dm);
    if (!calc.FindSystemAlgorithm(QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ")) ||
        !calc.CompileMainCalc()) {
        say(QStringLiteral("error ") + calc.StartupError());
        return 1;
    }
    xbase::Table &sr = *dm.TableSR.get();
    dm.SetOrder(dm.TableSR, QStringLiteral("SR_1"));
    int calculated = 0;
    lang::MainCalculation::MonthRun run(calc);
    for (sr.goTop(); !sr.eof(); sr.skip()) {
        if (sr.number(sr.fieldIndex("IS_FOLDER")) != 0)
            continue;
        sr.edit();
        sr.setLogical(sr.fieldIndex("NO_RAS"), false);
        sr.post();
        calculated += calc.RunMainCalc() == lang::MainCalculation::RunResult::Calculated;
    }
    say(QStringLiteral("calculated %1").arg(calculated));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::cerr << "usage: payroll_closing_tool close|recover|open|calculate BASE [options]\n";
        return 2;
    }
    const std::string command = argv[1];
    const Options o = parse(argc, argv);
    watchSteps(o);
    if (command == "close")
        return closeMonth(o);
    if (command == "recover")
        return recover(o);
    if (command == "open")
        return open(o);
    if (command == "calculate")
        return calculate(o);
    std::cerr << "unknown command\n";
    return 2;
}
