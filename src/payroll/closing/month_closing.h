// Month closing: the logic of the month-closing window, without widgets.
//
// The closing leads the base from one pay month to the next in a pre-check and three stages,
// each started by the operator's "Продолжить":
//   pre-check  exclusive use of the base (held until the closing object goes), the closing
//              algorithm ("ЗАВЕРШИТЬМЕСЯЦ") found and compiled, the new month's table made, the
//              employee fields to archive checked against ARCHIV, no personnel number shared
//              by two live employees;
//   stage 1    the control totals of the month over every employee (the balance of each is
//              carried), refused while a calculated employee is to be recalculated;
//   stage 2    a verified zip archive of the base's tables and templates (closing_files.h), which
//              goes on to stage 3 by itself;
//   stage 3    every employee archived (ARCHIV and ZARARC), his fields flagged CLEAR emptied, the
//              closing algorithm run for him when he is calculated, else his balance carried as
//              the base's algorithm carries it (299 / 325), the statement lines of the next month
//              carried into the new month's table; then, committed, the new table
//              becomes ZARVX and the base moves to the next month (closing_commit.h).
//
// Whatever happens, the base ends either exactly as it was or exactly closed: the journal of the
// operation records each step, a failure before "committed" puts every table back from the
// stage-2 archive, and the recovery at start finishes what a crash interrupted.
//
// The closing asks and tells through the Messenger, shows its runs in the progress sink (stages 1
// and 2 read its cancel request) and takes its clock, the count of other open windows and the
// main calculation from the hooks, so every rule runs headless.
#pragma once

#include "payroll/closing/closing_fields.h"
#include "payroll/closing/closing_files.h"

#include "lang/program.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace common {
class Messenger;
class ProgressSink;
} // namespace common
namespace data {
class ExclusiveBaseUse;
class TDMform;
} // namespace data
namespace lang {
class MainCalculation;
class TLexicalAnalyzer;
class TVars;
} // namespace lang

namespace payroll {

// What the window shows at each moment (its text and whether it has the totals).
enum class ClosingPhase
{
    Ready,        // after the pre-check
    Totals,       // stage 1 running
    TotalsPassed, // stage 1 passed: "Продолжить завершение месяца"
    Archiving,    // stage 2 running
    Closing,      // stage 3 running
    Closed,       // the month is closed
};

struct ClosingTotals
{
    double accrued = 0;
    double deducted = 0;
    double toPay = 0;
};

// What the closing needs of the program around it. Every member may be left empty.
struct ClosingHooks
{
    // How many other windows of this workstation are open; stage 1 closes them first.
    std::function<int()> openWindows;
    // Closes the other windows; false when one stays open (its user kept it, and was told).
    // Unset, stage 1 refuses while a window is open.
    std::function<bool()> closeWindows;
    // The second panel of the window's status bar ("Контрольный расчет...Табельный = 12").
    std::function<void(const QString &)> status;
    // The phase changed: the window shows its text anew.
    std::function<void()> phaseChanged;
    // The moment written into the closing's pay rows; the system clock when unset.
    std::function<QDateTime()> clock;
    // The main calculation the program holds, compiled again for the new month.
    lang::MainCalculation *mainCalculation = nullptr;
    // The pay month changed: the main window's caption and status bar follow.
    std::function<void()> showPayMonth;
};

class MonthClosing
{
public:
    // What "Продолжить" runs next.
    enum class Stage
    {
        Blocked, // the pre-check blocked: nothing to run
        Totals,  // stage 1
        Archive, // stage 2 (stage 3 follows by itself)
        Stopped, // a stage failed or was cancelled; the base is as it was (or, when the
                 // message said so, waits for the next start to finish the closing)
        Closed,  // the month is closed
    };

    MonthClosing(data::TDMform &dm, common::Messenger &messenger, ClosingHooks hooks = {});
    // Gives back exclusive use and closes the new month's table (removed when it was not used).
    ~MonthClosing();
    MonthClosing(const MonthClosing &) = delete;
    MonthClosing &operator=(const MonthClosing &) = delete;

    // Where runs show their progress (may be null), and the control messages point at.
    void setProgress(common::ProgressSink *progress) { progress_ = progress; }
    void setAnchor(QObject *control) { anchor_ = control; }

    // The pre-check; false when it blocked (the messages were shown).
    bool PrepareEndOfMonth();
    // "Продолжить": runs the stage that stage() names; stage 2 goes on to stage 3 by itself.
    // False when the window is to close (a refusal of stage 1).
    bool Continue();

    // The stages; each true when it passed.
    bool CheckControlTotals();
    bool ArchiveMonthFiles();
    bool CloseMonth();

    Stage stage() const { return stage_; }
    ClosingPhase phase() const { return phase_; }
    // Whether the text shows the control totals.
    bool showsTotals() const { return showTotals_; }
    // A stage is running: the window must stay open.
    bool running() const { return running_; }
    // Whether the running stage reads the cancel request (stages 1 and 2).
    bool cancellable() const { return cancellable_; }

    const QString &OpenMonth() const { return openMonth_; }
    QString NextMonth() const;
    // "Завершить Март 2025 года".
    QString Caption() const;
    const ClosingTotals &Totals() const { return totals_; }
    int NotRecalculated() const { return notRecalculated_; }
    // Relative to the base folder: "ARC\202503.zip", "WORK\End0.dbf".
    const QString &ArchiveName() const { return archive_; }
    const QString &NextMonthTable() const { return table_; }
    const FlaggedFields &Fields() const { return fields_; }
    const QString &CompileErrorText() const { return compileError_; }
    const QString &FileErrorText() const { return fileError_; }

private:
    struct Loop;
    struct Running;
    struct PreCheck;

    void setPhase(ClosingPhase phase, bool totals);
    void block(const QString &text);
    QString blockedText() const;
    void status(const QString &text);
    bool takeBase();
    bool checkUnfinishedClosing();
    bool compileClosingAlgorithm();
    bool makeNextMonthTable();
    bool checkFields();
    bool checkPersonnelNumbers();
    bool openClosingTables();
    bool freeOtherWindows();
    bool chooseArchive();
    bool sumEmployees();
    ClosingJournalArgs journalArgs() const;
    bool passJournal(const QString &step);
    bool reopenBase();
    void runLoop();
    bool commit(QString &error);
    void undo(const QString &why);
    bool finish();
    void afterClosing();
    QDateTime now() const;

    data::TDMform &dm_;
    common::Messenger &messenger_;
    ClosingHooks hooks_;
    common::ProgressSink *progress_ = nullptr;
    QObject *anchor_ = nullptr;

    std::unique_ptr<data::ExclusiveBaseUse> exclusive_;
    QString openMonth_;
    QString archive_;
    QString table_;
    FlaggedFields fields_;
    std::unique_ptr<lang::TVars> vars_;
    std::unique_ptr<lang::TLexicalAnalyzer> analyzer_;
    lang::Program program_;
    int count_ = 0;

    Stage stage_ = Stage::Blocked;
    ClosingPhase phase_ = ClosingPhase::Ready;
    bool showTotals_ = false;
    bool running_ = false;
    bool cancellable_ = false;
    ClosingTotals totals_;
    int notRecalculated_ = 0;
    QStringList notRecalculatedNumbers_; // the first of them, named by the refusal
    QString compileError_;
    QString fileError_;
    QStringList blocks_;  // what the pre-check found to block the closing
    QString journalStep_; // the last step the journal records; empty without a journal
};

} // namespace payroll
