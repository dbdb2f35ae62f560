// One run of a report or algorithm of MASSOT over the employees, as the runner window's
// "Выполнить" starts it: the options written back, the main pay calculation first when the
// report needs it, the standard variables and the parameters, the code compiled, the parameter
// dialog, the walk over the driving table (or the "SRS" walk over pay records, or the "DOC"
// copies), the result saved as txt\ot<k>.rvf and shown.
//
// Use (the runner window; tools/reprun and the tests the same way, with their own host):
//
//   reports::ReportRun run(dm, host, mainCalculation);   one per window, lives with it
//   RunChoices c = ...;                                  what the window shows at the start
//   RunOutcome o = run.Run(c);                           returns when the run has ended
//   run.RequestStop();                                   Esc, "Отменить", closing, while Active()
//
// Only one run is active in the process at a time (data::RunLock): a second start is refused
// with a message and changes nothing. The run lets events through (RunHost::ProcessEvents)
// after every employee and output row and from inside long programs; a stop request is
// confirmed with the user at the next employee or poll, and a confirmed stop keeps the previous
// result. Every way a run ends releases the lock and calls RunHost::RunEnded once when
// RunStarted was called.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace data {
class TDMform;
}
namespace lang {
class MainCalculation;
}

namespace reports {

class RunHost;

// The runner window's choices at the start of a run (its controls as they stand).
struct RunChoices
{
    int DefRecNo = 0; // the MASSOT row run (a number below 1: the row with TYPEOT 1)

    // The period: month keys "yyyymm" or, in day mode, day keys "yyyymmdd" (ReadPeriodKeys).
    // An algorithm runs for the pay month whatever is given here. Empty: the pay month.
    QString PeriodFromKey;
    QString PeriodToKey;
    bool DayMode = false;
    QString DayCaption; // the day mode's period label (LabelDay), the run's period caption

    // The run key: the entries offered ("Предприятие", "Подразделение", "Табельный номер", in
    // that order, those the definition offers), the chosen one and the values of the checked
    // items of the key list (departments' NPP, or personnel numbers). Empty OfferedKeys: the
    // definition's own offer, the first entry chosen, for "Табельный номер" the current
    // employee (SPRRAB's current row).
    QStringList OfferedKeys;
    int KeyIndex = 0;
    std::vector<qint64> CheckedKeyValues;

    // Order ("Сортировка"): used when SortEnabled; the index in the order list (FillSortList),
    // -1 for the order the definition was last run in (SORT).
    bool SortEnabled = false;
    int SortIndex = 0;
    // "По убыванию": written back and used only when the box is enabled.
    bool DescentEnabled = false;
    bool Descending = false;
    bool TotalsOnly = false; // "Выдавать только итоги"
    // Text output (VAROT 1): "Показать текстовый файл" and "DOS-кодировка" (when enabled).
    bool ShowText = false;
    bool DosEnabled = false;
    bool DosCodePage = false;
};

enum class RunOutcome
{
    Done,    // the run went through; its result was saved and shown
    Stopped, // the user confirmed a stop; the previous result stays
    Failed,  // a run-time error or a failed write, told; the previous result stays
    Refused, // nothing ran: another run active, a check failed, parameters cancelled, ...
};

class ReportRun
{
public:
    // `mainCalculation` is the program's compiled main pay calculation (reports without
    // NORAS run it first); nullptr: none is run.
    ReportRun(data::TDMform &dm, RunHost &host, lang::MainCalculation *mainCalculation);
    ~ReportRun();
    ReportRun(const ReportRun &) = delete;
    ReportRun &operator=(const ReportRun &) = delete;

    // "Выполнить": one whole run; returns when it has ended.
    RunOutcome Run(const RunChoices &choices);
    // During a run: the user wants it to stop. The run asks him to confirm at its next step.
    // Outside a run it does nothing.
    void RequestStop();
    // RunActive: a run of this object is under way.
    bool Active() const;

    // After a run: files made by its programs (OPENDBF tables and FCREATE files).
    int FilesMade() const;
    // The result file of the last run started: txt\ot<k>.rvf relative to the base folder.
    QString ResultFile() const;

    struct State;

private:
    std::unique_ptr<State> s_;
};

// k of the run's files: "o" (report) or "r" (algorithm) + NO_OT + "_" + TempFileNumber.
QString RunFileKey(bool algorithm, qint64 number, int tempFileNumber);

} // namespace reports
