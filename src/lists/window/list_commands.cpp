/*
 * Decides what New, Edit, Copy and opening a row mean for each kind of list, and calls the
 * matching service. RecordCommands works from a CommandRow, a snapshot of the current row. It
 * either opens a window through services_ or returns an outcome, such as EnterGroup or Choose,
 * that the caller has to carry out itself. NeededEntry tells beforehand which service a command
 * depends on, so its branches must be kept in step with New, Edit and Copy. SyncCurrentRow is
 * separate: it copies the list's current row into the shared data module.
 */
#include "lists/window/list_commands.h"

#include "lists/model/list_model.h"

#include "common/messenger.h"
#include "common/numbers.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "xbase/table.h"

namespace lists {

namespace {

using Entry = gui::Services::Entry;

bool is(const QString &kind, const char *name)
{
    return kind == QLatin1String(name);
}

// Kinds whose rows open in the record window. The last test is by prefix, so any kind starting
// with JUR counts.
bool isRecordKind(const QString &kind)
{
    return is(kind, "SR") || is(kind, "TAB") || is(kind, "PSR") || is(kind, "VOP") ||
           kind.startsWith(QLatin1String("JUR"));
}

// Lines of a statement: either the ZARVED list, or ZAR with the statement flag set. New, Edit and
// Copy test this before plain ZAR; the other way round a statement's line would open as pay
// entries.
bool isStatementLines(const CommandRow &row)
{
    return is(row.listKind, "ZARVED") || (is(row.listKind, "ZAR") && row.statement);
}

CommandOutcome outcome(gui::ServiceAnswer answer)
{
    // Every answer but NotAvailable counts as Done.
    return answer == gui::ServiceAnswer::NotAvailable ? CommandOutcome::NotAvailable
                                                      : CommandOutcome::Done;
}

} // namespace

// Pairs a menu title with the order kind NewOrder takes. An empty kind there means the company
// order, so the "-" separator, whose kind is empty too, must not be passed on as a choice.
const OrderMenuItem kOrderMenu[7] = {
    {"Прием на работу", "ПРИЕМ"},
    {"Увольнение работника", "УВОЛЬНЕНИЕ"},
    {"Перевод на другую работу", "ПЕРЕВОД"},
    {"Предоставление отпуска", "ОТПУСК"},
    {"Направление в командировку", "КОМАНДИРОВКА"},
    {"-", ""},
    {"Приказ по предприятию", ""},
};

// No value means that the command calls no service for this kind. Copy on a record kind is such a
// case, and so is ARC, where New and Edit only show a warning.
std::optional<Entry> NeededEntry(ListCommand command, const QString &listKind, bool statement)
{
    if (isRecordKind(listKind))
        return command == ListCommand::Copy ? std::nullopt : std::optional(Entry::OpenRecordWindow);
    if (is(listKind, "ZARVED") || (is(listKind, "ZAR") && statement))
        return Entry::OpenStatementLine;
    if (is(listKind, "ZAR"))
        return Entry::OpenPayEntries;
    if (is(listKind, "VED"))
        return command == ListCommand::Copy ? std::nullopt : std::optional(Entry::OpenStatement);
    if (is(listKind, "KADRS") && command == ListCommand::Edit)
        return Entry::OpenRecordWindow;
    return std::nullopt;
}

CommandOutcome RecordCommands::run(ListCommand command, const CommandRow &row)
{
    switch (command) {
    case ListCommand::New:
        return New(row);
    case ListCommand::Edit:
        return Edit(row);
    case ListCommand::Copy:
        return Copy(row);
    }
    // Reached only with a value outside the enumeration, since each case returns.
    return CommandOutcome::Nothing;
}

CommandOutcome RecordCommands::recordWindow(const CommandRow &row, const QString &kind,
                                            const QString &subKind, QChar mode, qint64 group,
                                            int recNo)
{
    // Set before the call, so that the window can read them while it opens. They are cleared again
    // only when no such window is available; otherwise they would linger for whatever opens next.
    dm_.EditKind = kind;
    dm_.EditId1 = subKind;
    const gui::ServiceAnswer answer =
        services_.OpenRecordWindow({kind, subKind, mode, group, recNo, row.caller});
    if (answer == gui::ServiceAnswer::NotAvailable) { // nobody took them
        dm_.EditKind.clear();
        dm_.EditId1.clear();
    }
    return outcome(answer);
}

CommandOutcome RecordCommands::statementLine(const CommandRow &row, QChar mode)
{
    // One service serves all three modes: 'n' new, 'k' edit and 'c' copy.
    return outcome(
        services_.OpenStatementLine({row.recNo, mode, row.listName, row.statementRecNo}));
}

void RecordCommands::archiveWarning()
{
    messenger_.WarningBox(nullptr,
                          QStringLiteral("Корректировка архива возможна только через функцию ") +
                              QStringLiteral("\"Архив по работнику\""));
}

// Unlike Edit and Copy it does not ask for a current row, so it also works in an empty list, where
// recNo is 0.
CommandOutcome RecordCommands::New(const CommandRow &row)
{
    const QString &kind = row.listKind;
    // TAB rows are edited as SR records: the window gets the kind SR, while other kinds pass their
    // own.
    if (isRecordKind(kind))
        return recordWindow(row, is(kind, "TAB") ? QStringLiteral("SR") : kind, {},
                            QLatin1Char('n'), row.currentGroup, row.recNo);
    if (isStatementLines(row))
        return statementLine(row, QLatin1Char('n'));
    if (is(kind, "ZAR"))
        return outcome(services_.OpenPayEntries(row.recNo, gui::PayEntriesMode::NewEntry));
    if (is(kind, "VED"))
        return outcome(services_.OpenStatement({row.recNo, row.listFrom, QLatin1Char('n')}));
    if (is(kind, "ARC")) {
        archiveWarning();
        // Done, not Nothing: the user has already been given an answer.
        return CommandOutcome::Done;
    }
    return CommandOutcome::Nothing; // KADRS: the button's menu makes the orders
}

CommandOutcome RecordCommands::Edit(const CommandRow &row)
{
    if (row.recNo == 0)
        return CommandOutcome::Nothing;
    const QString &kind = row.listKind;
    // Has to come before the tests by kind: a group's row lies in the same table as the records,
    // and its number would otherwise open the record window on a group.
    if (row.groupRow)
        return row.groupButtons ? CommandOutcome::EditGroup : CommandOutcome::Nothing;
    if (isRecordKind(kind))
        return recordWindow(row, is(kind, "TAB") ? QStringLiteral("SR") : kind, {},
                            QLatin1Char('k'), row.currentGroup, row.recNo);
    if (isStatementLines(row))
        return statementLine(row, QLatin1Char('k'));
    if (is(kind, "ZAR"))
        return outcome(services_.OpenPayEntries(row.recNo, gui::PayEntriesMode::Edit));
    if (is(kind, "VED"))
        return outcome(services_.OpenStatement({row.recNo, row.listFrom, QLatin1Char('k')}));
    if (is(kind, "ARC")) {
        archiveWarning();
        return CommandOutcome::Done;
    }
    if (is(kind, "KADRS")) {
        // The staff-change order opens on the order itself ('k' and its KADRS row), never as a
        // staff unit of that number.
        if (row.orderId == QStringLiteral("ШТАТ"))
            return outcome(services_.OpenStaffChangeOrder({QLatin1Char('k'), row.recNo}));
        if (row.orderId == QStringLiteral("ПО ПРЕДПРИЯТИЮ"))
            return outcome(services_.OpenCompanyOrder({QLatin1Char('k'), row.recNo}));
        // Any other order opens in the record window with its orderId as the sub-kind. The group
        // is passed as 0 here, not as the current group.
        return recordWindow(row, QStringLiteral("KADRS"), row.orderId, QLatin1Char('k'), 0,
                            row.recNo);
    }
    return CommandOutcome::Nothing;
}

CommandOutcome RecordCommands::Copy(const CommandRow &row)
{
    if (row.recNo == 0)
        return CommandOutcome::Nothing;
    // Only statement lines and pay entries can be copied; other kinds end in Nothing.
    if (isStatementLines(row))
        return statementLine(row, QLatin1Char('c'));
    if (is(row.listKind, "ZAR"))
        return outcome(services_.OpenPayEntries(row.recNo, gui::PayEntriesMode::Copy));
    return CommandOutcome::Nothing;
}

CommandOutcome RecordCommands::NewOrder(const CommandRow &row, const QString &orderKind)
{
    // For example, "ПРИЕМ" opens a record window of kind KADRS and sub-kind "ПРИЕМ", while an
    // empty kind opens a new company order with record 0.
    if (orderKind.isEmpty())
        return outcome(services_.OpenCompanyOrder({QLatin1Char('n'), 0}));
    return recordWindow(row, QStringLiteral("KADRS"), orderKind.toUpper(), QLatin1Char('n'),
                        row.currentGroup, row.recNo);
}

CommandOutcome RecordCommands::OpenOrChoose(const CommandRow &row, bool picker,
                                            bool statementLinesShown)
{
    if (row.recNo == 0)
        return CommandOutcome::Nothing;
    // The order of the tests decides the result. Outside a picker a TAB row is never edited from
    // here: a group is entered and a person's row does nothing.
    if (is(row.listKind, "TAB") && !picker)
        return row.groupRow ? CommandOutcome::EnterGroup : CommandOutcome::Nothing;
    // In a picker an ordinary row is the answer, so this must come before Edit can be reached.
    if (picker)
        return row.groupRow ? CommandOutcome::EnterGroup : CommandOutcome::Choose;
    // Tested before the group check, so with the lines shown every row leads to them.
    if (statementLinesShown)
        return CommandOutcome::StatementLines;
    if (row.groupRow)
        return CommandOutcome::EnterGroup;
    return Edit(row);
}

void SyncCurrentRow(data::TDMform &dm, const ListModel &model)
{
    const uint32_t recNo = model.currentRecNo();
    // With no current row the data module keeps what it held before.
    if (model.RowCount() == 0 || recNo == 0)
        return;
    QString tn;
    // Kept apart from `tn` because the two cases differ: a list with an empty TN clears
    // CurrentKey, while a list without a numeric TN field leaves it as it was.
    bool hasTn = false;
    for (const gui::PickedField &f : model.recordFields(recNo))
        if (f.name == QLatin1String("TN") && f.type == QLatin1Char('N')) {
            hasTn = true;
            tn = f.text.trimmed();
        }
    if (hasTn)
        dm.CurrentKey = tn;
    dm.ListRecNo = int(recNo);
    const QString &kind = model.source().listKind;
    // These lists share record numbers with TableSR, so it can be placed by number. FindSR is
    // called only when the table is closed, and isOpen() is asked again because it may still be
    // closed afterwards.
    if (is(kind, "SR") || is(kind, "TAB")) {
        // The list's own row is the employee: TableSR stands on the same record.
        if (!dm.TableSR.isOpen() && !tn.isEmpty())
            data::FindSR(dm, common::TextToInt(tn));
        if (dm.TableSR.isOpen()) {
            try {
                dm.TableSR->goTo(recNo);
            } catch (const std::exception &e) {
                dm.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
            }
        }
    } else if ((is(kind, "ZAR") || kind.startsWith(QLatin1String("JUR"))) && !tn.isEmpty()) {
        // Here the row belongs to another table and its number means nothing in TableSR, so the
        // employee is looked up by TN.
        data::FindSR(dm, common::TextToInt(tn));
    }
}

} // namespace lists
