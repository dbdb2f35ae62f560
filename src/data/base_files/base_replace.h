// Replacing several files of a base as one step: afterwards the base is either wholly as it was
// or wholly replaced, whatever crashes in between. Month closing, the pay-month roll-back,
// restore and every other operation that puts new tables into a base go through it.
//
// The rules are those of one table's swap (table_swap.h), for any number of tables:
//
//   1. A journal in WORK (replace.journal, written whole) lists every step, marked "preparing".
//   2. Each staged file is copied beside its target as <target>.new and fsynced; each file to
//      keep under another name is linked (or copied) to <name>.new. Nothing of the base changed
//      so far: a failure or a crash here removes the .new files again, and the base is as it was.
//   3. The folders are fsynced and the journal is rewritten whole, marked "prepared". From here
//      on the replace is only ever finished forwards.
//   4. The kept files get their names, the .new files are renamed over their targets.
//   5. The index of every replaced table is made to match it: the .cdx of a table whose tags
//      the data module lists is deleted (the next open rebuilds it with those tags); any other
//      table's .cdx is rebuilt from its own tag definitions, so no tag is lost.
//   6. The operation journal, when one is given, is written with the step it passed; the
//      folders are fsynced and the replace journal is removed.
//
// Each step can be done again after a crash without harm, so the recovery at start carries out
// whatever a "prepared" journal lists and undoes whatever a "preparing" one lists.
//
// Targets are relative to the base folder and resolved without regard to case, so a staged
// "DBF\ZARVX.DBF" replaces "dbf/ZarVx.dbf" rather than standing beside it. The caller holds the
// exclusive base lock (base_lock.h) and has closed every table it replaces.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace common {
class ProgressSink;
}

namespace data {

class OperationJournal;

struct ReplaceOutcome
{
    enum class State
    {
        Done,           // every file replaced
        NothingChanged, // refused or failed before "prepared": the base is as it was
        Interrupted     // failed after "prepared": the journal stays, the next start finishes
    };
    State state = State::Done;
    QString error;        // why, when not Done
    QStringList warnings; // done, but worth saying (an index that had to be dropped)

    bool ok() const { return state == State::Done; }
};

class BaseReplace
{
public:
    explicit BaseReplace(QString baseFolder);

    // `staged` (a complete file anywhere) replaces `target` (relative to the base folder, '\' or
    // '/'); a target that does not exist yet is created.
    void Replace(const QString &staged, const QString &target);
    // The content `target` has now is also kept as `keepAs` (relative), replacing a file of that
    // name: month closing keeps the closed month's ZARVX as "Arc\Zar<yyyymm>.dbf".
    void Keep(const QString &target, const QString &keepAs);
    // When the files are replaced, `journal` records `step` as passed, in the same step.
    void RecordStep(const OperationJournal &journal, const QString &step);

    // Carries out the replace, reporting its steps to `progress` (may be null).
    ReplaceOutcome Run(common::ProgressSink *progress = nullptr);

private:
    struct Pair
    {
        QString from, to;
    };
    QString baseFolder_;
    std::vector<Pair> replace_;
    std::vector<Pair> keep_;
    QString operation_, operationLine_;
};

// What the recovery at start did with an interrupted replace.
struct ReplaceRecovery
{
    enum class State
    {
        None,       // no journal: nothing was interrupted
        Finished,   // a prepared replace was carried out to its end
        RolledBack, // an unprepared one was undone: the base is as it was before it
        Failed      // the journal stays; `error` says why
    };
    State state = State::None;
    int files = 0; // files replaced (Finished)
    QString error;
    QStringList warnings;
};

// The path of the replace journal of a base.
QString ReplaceJournalPath(const QString &baseFolder);
// Finishes or undoes the replace a crash interrupted. The caller holds the exclusive base lock.
ReplaceRecovery FinishInterruptedReplace(const QString &baseFolder);

} // namespace data
