// A workstation that changes one pay row headless, for the kill tests of the order of writes
// (not installed). It opens the base as a start does and runs one command, printing "step
// <name>" for every step the write passes, the messages, and "done" or "stopped":
//   entry-new BASE               a pay-month entry of employee 1, type 120, 500.00
//   entry-correct BASE RECNO     the amount of his entry RECNO set to 1234.00
//   entry-delete BASE RECNO      his entry RECNO deleted ("Да" to the question)
//   line-correct BASE VED RECNO  the line RECNO of statement VED given to employee 12, 1234.00
//   list-delete BASE RECNO       the ZARVX row RECNO deleted from the list window of kind ZAR
//       --kill-at STEP           SIGKILL when the step is passed
#include "../../data/printing_messenger.h"
#include "../closing/closing_station.h"

#include "data/base_files/step_hook.h"
#include "data/user_info.h"
#include "lists/model/list_model.h"
#include "lists/window/list_delete.h"
#include "payroll/entries/pay_entries.h"
#include "payroll/statements/statement_line.h"

#include <QApplication>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

namespace {

using testtools::say;

QString killAt;

void watchSteps()
{
    data::SetStepHook([](const QString &passed) {
        say(QStringLiteral("step ") + passed);
        if (passed == killAt)
            ::raise(SIGKILL);
    });
}

bool entry(data::TDMform &dm, common::Messenger &m, const std::string &command, int recNo)
{
    payroll::PayEntries entries(dm, m, nullptr);
    if (!entries.open(QStringLiteral("1"), recNo, payroll::PayEntries::Browse))
        return false;
    if (command == "entry-delete")
        return entries.removeCurrent({});
    payroll::EntryFields f;
    if (command == "entry-new") {
        f = entries.startNew();
        f.vop = QStringLiteral("120");
        f.amount = 500;
    } else {
        if (!entries.startEdit({}))
            return false;
        f = entries.readRow(uint32_t(recNo)).fields;
        f.amount = 1234;
    }
    return entries.save(f, {}) == payroll::PayEntries::Saved::Written;
}

bool line(data::TDMform &dm, common::Messenger &m, int ved, int recNo)
{
    payroll::StatementLine line(dm, m);
    if (!line.open(recNo, QLatin1Char('k'), ved))
        return false;
    payroll::LineFields f = line.startFields(QStringLiteral("1"));
    f.tn = QStringLiteral("12");
    f.amount = 1234;
    return line.save(f) == payroll::StatementLine::Saved::Written;
}

bool listDelete(data::TDMform &dm, common::Messenger &m, int recNo)
{
    data::UserInfo user;
    lists::ListModel model(dm, user);
    if (!model.open({QStringLiteral("ZAR"), {}, 0, false}))
        return false;
    lists::CommandRow row;
    row.openKind = row.listKind = QStringLiteral("ZAR");
    row.recNo = recNo;
    return lists::RowDelete(dm, m, model).run(row, nullptr, 0, 0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::cerr << "usage: payroll_pay_write_tool COMMAND BASE [ARGS] [--kill-at STEP]\n";
        return 2;
    }
    const std::string command = argv[1];
    std::vector<int> numbers;
    for (int i = 3; i < argc; ++i) {
        if (std::string(argv[i]) == "--kill-at" && i + 1 < argc)
            killAt = QString::fromLocal8Bit(argv[++i]);
        else
            numbers.push_back(std::atoi(argv[i]));
    }
    numbers.resize(2, 0);
    watchSteps();
    testtools::PrintingMessenger messenger(common::DialogResult::Yes);
    closingtest::Station station(QString::fromLocal8Bit(argv[2]), messenger);
    if (!station.open()) {
        say(QStringLiteral("stopped"));
        return 1;
    }
    data::TDMform &dm = station.dm();
    bool done = false;
    if (command.rfind("entry-", 0) == 0)
        done = entry(dm, messenger, command, numbers[0]);
    else if (command == "line-correct")
        done = line(dm, messenger, numbers[0], numbers[1]);
    else if (command == "list-delete")
        done = listDelete(dm, messenger, numbers[0]);
    say(done ? QStringLiteral("done") : QStringLiteral("stopped"));
    return done ? 0 : 1;
}
