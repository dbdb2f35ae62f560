// The base's pay month (ZSETUP.DT_C, "yyyymm"): the logic of the pay-month window, without widgets.
//
// SetPayMonth sets the first pay month of a base. With months in the archive (ZARARC) only a
// month after the pay month that has no archive rows may be set, after a second question. It
// takes the base exclusively: another workstation's compiled main calculation and the rows it
// writes would stay in the old month. The new month gets its parameters row and the main
// calculation is compiled again for it.
//
// RollBackMonth takes a month closed too early back: the whole file list of the base (the fixed
// tables and the user journals) returns to the state the latest closing archive of the previous
// month holds (closing_files.h: ARC\<yyyymm>.zip, or the highest "_n" after a closing repeated
// after a roll-back). Under the exclusive base lock, held to the end:
//
//   1. the journal WORK\RollBack.operation is written ("extracting") and the archive extracted,
//      with its folders and every CRC tested, into a new, empty staging folder under BACK
//      ("extracted");
//   2. the staging folder must hold every table of the file list, and its ZSETUP must name the
//      previous month as its pay month;
//   3. a safety archive of the base as it is, ARC\<yyyymmdd>Back.zip (or "_1", "_2" ...), written
//      and verified ("safety");
//   4. every table of the list (and its memo file) replaced all or nothing, the indexes made to
//      match ("replaced", recorded with the files);
//   5. the staging folder removed, then the journal.
//
// A crash before the replace's "prepared" leaves the base as it was; from there the next start
// finishes the replace. Either way the finisher removes the staging folder. After a roll-back
// the base must be entered again (the caller does it): menus, rights, the main calculation and
// the pay month all come from the replaced tables.
#pragma once

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>

namespace common {
class Messenger;
class ProgressSink;
} // namespace common
namespace data {
class TDMform;
struct FinishResult;
struct OperationRecord;
} // namespace data
namespace lang {
class MainCalculation;
}

namespace payroll {

// The operation's name in the journal and in the finisher registry.
inline const QString kRollBackOperation = QStringLiteral("RollBack");

namespace RollBackStep {
inline const QString Extracting = QStringLiteral("extracting");
inline const QString Extracted = QStringLiteral("extracted");
inline const QString Safety = QStringLiteral("safety");
inline const QString Replaced = QStringLiteral("replaced"); // with the files
} // namespace RollBackStep

// What the pay-month logic needs of the program around it. Every member may be left empty.
struct PayMonthHooks
{
    // How many other windows of this workstation are open; the roll-back refuses while any is.
    std::function<int()> otherWindows;
    // The main calculation the program holds, compiled again after the month was set.
    lang::MainCalculation *mainCalculation = nullptr;
    // The pay month changed: the main window's caption, month label and status bar follow.
    std::function<void()> showPayMonth;
    // Today, for the safety archive's name; the system date when unset.
    std::function<QDate()> today;
    // The second panel of the window's status bar ("Распаковка файлов...dbf/ZARVX.DBF").
    std::function<void(const QString &)> status;
    // The gauge of the roll-back's runs (extraction, safety archive, replace); may be null.
    common::ProgressSink *progress = nullptr;
};

class PayMonth
{
public:
    // Reads the pay month of the base (ZSETUP.DT_C).
    PayMonth(data::TDMform &dm, common::Messenger &messenger, PayMonthHooks hooks = {});

    // Where the messages point (the window's button); nullptr: nowhere.
    void setAnchor(QObject *control) { anchor_ = control; }
    // Where the roll-back's runs show (the gauge the window borrows for it); may be null.
    void setProgress(common::ProgressSink *progress) { hooks_.progress = progress; }

    // ZSETUP.DT_C when the logic was made; "yyyymm".
    const QString &StartMonth() const { return startMonth_; }
    // The month before it.
    QString PreviousMonth() const;
    // The month written by SetPayMonth; empty until then.
    const QString &NewPayMonth() const { return newPayMonth_; }

    enum class SetOutcome
    {
        Set,      // DT_C is the new month
        Declined, // "Нет" to a question: nothing changed, the chosen month stays in the window
        Refused,  // a rule or a failure refused it (shown): the window shows the pay month again
    };
    // Sets the pay month to `month` (1..12) of `year` (four digits).
    SetOutcome SetPayMonth(int year, int month);

    enum class RollBackOutcome
    {
        Done,        // the base is the previous month's: it must be entered again
        Refused,     // refused or failed (shown); the base is as it was, its tables open again
        Interrupted, // the replace failed half way (shown): entering the base again finishes it
    };
    RollBackOutcome RollBackMonth();
    // The archive the last roll-back used and the safety archive it wrote (relative to the base).
    const QString &RollBackArchive() const { return rollBackArchive_; }
    const QString &SafetyArchive() const { return safetyArchive_; }

private:
    class RollBack;

    data::TDMform &dm_;
    common::Messenger &messenger_;
    PayMonthHooks hooks_;
    QObject *anchor_ = nullptr;
    QString startMonth_;
    QString newPayMonth_;
    QString rollBackArchive_;
    QString safetyArchive_;
};

// "Март 2025 года" of a month typed in the window: the month's name, the year as typed.
QString ChosenMonthText(int year, int month);

// ZSETUP.DT_C of the base, trimmed. Throws xbase::Error when the table cannot be read.
QString ReadPayMonth(data::TDMform &dm);

// The latest closing archive of the month: the one with the highest suffix, else
// ARC\<yyyymm>.zip; empty when the month has none.
QString LatestClosingArchive(const QString &baseFolder, const QString &month);

// "ARC\<yyyymmdd>Back.zip", or with "_1", "_2" ... the first name the base does not have.
QString RollBackSafetyName(const QString &baseFolder, const QDate &day);

// The finisher of an interrupted roll-back: the replace was finished or undone by the recovery
// already; it removes the staging folder and what a killed safety archive left, and says which.
data::FinishResult FinishInterruptedRollBack(data::TDMform &dm,
                                             const data::OperationRecord &record);
// Registers it; the program does so at start, before a base is entered.
void RegisterRollBackFinisher();

} // namespace payroll
