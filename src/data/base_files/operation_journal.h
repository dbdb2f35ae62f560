// The journal of an operation that changes a base in several steps (month closing, the pay-
// month roll-back, restore, the change of a personnel number), so that a crash between two of
// its steps is finished at the next start instead of leaving the base half changed.
//
// The journal is one key-value line in the base's WORK folder, <Operation>.operation, naming
// the operation, the last step it passed and the arguments its finisher needs:
//
//   Operation=CloseMonth, Step=archived, Month=202501;
//
// It is always written whole (scratch file, fsync, rename, folder fsync). The operation writes
// it before its first change, again after each step that matters, and removes it at its end.
// At start, the recovery (base_recovery.h) hands every journal it finds to the finisher
// registered under the operation's name; the program registers its finishers at start, before
// any base is entered. A journal without a finisher refuses the start.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace data {

class TDMform;

// A journal as read back.
struct OperationRecord
{
    QString operation;
    QString step;
    QString line; // the whole line, for Argument

    QString Argument(const QString &key) const;
};

class OperationJournal
{
public:
    // `operation` is the operation's name in Latin letters; it names the journal file.
    OperationJournal(QString baseFolder, QString operation);

    // An argument for the finisher, kept in every later write. Keys are letters only and are
    // neither "Operation" nor "Step".
    void SetArgument(const QString &key, const QString &value);

    // The operation passed `step`: the journal is written whole, then the step hook is called
    // with "<Operation>: <step>". An empty text on success, else the reason (the journal is then
    // as it was).
    QString Pass(const QString &step);
    // The operation ended: the journal is removed. An empty text on success, else the reason.
    QString Finish();

    // The journal's line after `step`: an all-or-nothing replace writes it as its own last step,
    // so that the journal says the step was passed exactly when the files were replaced.
    QString LineAfter(const QString &step) const;

    const QString &Operation() const { return operation_; }
    QString Path() const;

private:
    QString baseFolder_;
    QString operation_;
    std::vector<std::pair<QString, QString>> arguments_;
};

// Whether a text may name an operation or a journal's argument (Latin letters only): an
// operation's name names its journal's file, so a journal line that names anything else is
// refused.
bool IsJournalName(const QString &text);

// The journal file of an operation in a base.
QString OperationJournalPath(const QString &baseFolder, const QString &operation);
// Writes an operation's journal line whole (the replace's last step).
QString WriteOperationLine(const QString &baseFolder, const QString &operation,
                           const QString &line);

// The journals in the base's WORK folder, in the order of their names. False with `error` set
// when one cannot be read or names no operation.
bool ReadOperationJournals(const QString &baseFolder, std::vector<OperationRecord> &out,
                           QString &error);

// What a finisher did: `ok` with a text for the user (what was completed, may be empty), or a
// refusal with the reason.
struct FinishResult
{
    bool ok = true;
    QString text;
};

// Finishes an interrupted operation from its journal. It runs at start under exclusive use of
// the base, after an interrupted replace was completed or undone, with no table of the data
// module open; the journal is removed when it answers ok.
using OperationFinisher = std::function<FinishResult(TDMform &dm, const OperationRecord &record)>;

void RegisterOperationFinisher(const QString &operation, OperationFinisher finisher);
void UnregisterOperationFinisher(const QString &operation);
// nullptr when this program has no finisher for the operation.
const OperationFinisher *FindOperationFinisher(const QString &operation);

} // namespace data
