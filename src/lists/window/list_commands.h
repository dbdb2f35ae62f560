// What the list window's commands do with its rows, without widgets: New, Edit and Copy by kind
// (each opening its window through gui::Services), the new HR order, Enter and double click, and
// the publication of the current row to the rest of the program (SyncCurrentRow).
#pragma once

#include "gui/services.h"

#include <QString>

#include <optional>

class QWidget;

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}

namespace lists {

class ListModel;

// What the commands read of the list and its current row.
struct CommandRow
{
    QString openKind;
    QString listKind;
    bool statement = false;    // the lines of a statement
    int recNo = 0;             // the current row's record number, 0 on an empty list
    bool groupRow = false;     // a group row of a list with groups
    bool groupButtons = false; // the group buttons show
    qint64 currentGroup = 0;   // the group a new row goes to
    QString orderId;           // KADRS: the row's ID, trimmed
    int statementRecNo = 0;
    QString listFrom;
    QString listName;          // the list window's object name
    QWidget *caller = nullptr; // the list window: a record window hands its saved row back
};

enum class CommandOutcome
{
    Done,           // a window was asked for (or the warning shown)
    Nothing,        // nothing to do here
    NotAvailable,   // the window it needs is not there
    EditGroup,      // the edit-group dialog
    EnterGroup,     // enter the group of the row
    StatementLines, // open the statement's lines as a new list
    Choose,         // the picker chooses the row
};

enum class ListCommand
{
    New,
    Edit,
    Copy,
};

// The Services entry the command needs in a list of the kind; none for commands that need no
// other window (ARC's warning) or that do nothing (New in KADRS: its menu makes orders).
std::optional<gui::Services::Entry> NeededEntry(ListCommand command, const QString &listKind,
                                                bool statement);

// The new-order menu of the HR order lists: the captions and the order kinds ("ПРИЕМ" ...); an
// empty kind is the company order; a caption "-" is a separator.
struct OrderMenuItem
{
    const char *caption;
    const char *orderKind;
};
extern const OrderMenuItem kOrderMenu[7];

class RecordCommands
{
public:
    RecordCommands(data::TDMform &dm, gui::Services &services, common::Messenger &messenger)
        : dm_(dm), services_(services), messenger_(messenger)
    {
    }

    CommandOutcome run(ListCommand command, const CommandRow &row);
    // A new HR order of the kind ("ПРИЕМ" ...); an empty kind: the company order.
    CommandOutcome NewOrder(const CommandRow &row, const QString &orderKind);
    // Enter and double click.
    CommandOutcome OpenOrChoose(const CommandRow &row, bool picker, bool statementLinesShown);

private:
    CommandOutcome New(const CommandRow &row);
    CommandOutcome Edit(const CommandRow &row);
    CommandOutcome Copy(const CommandRow &row);
    CommandOutcome recordWindow(const CommandRow &row, const QString &kind, const QString &subKind,
                                QChar mode, qint64 group, int recNo);
    CommandOutcome statementLine(const CommandRow &row, QChar mode);
    void archiveWarning();

    data::TDMform &dm_;
    gui::Services &services_;
    common::Messenger &messenger_;
};

// Publishes the list's current row: CurrentKey (tables with TN), ListRecNo, and TableSR on the
// row's employee (SR and TAB by record number, ZAR and journals by TN).
void SyncCurrentRow(data::TDMform &dm, const ListModel &model);

} // namespace lists
