// How long work reports its progress and learns that the user wants it to stop.
//
// Logic that runs long (index rebuilds, report runs, restructuring, month closing, bulk fills)
// takes a ProgressSink* and never a window. The program gives it gui::ProgressWindow (the one
// progress window) or gui::GaugeLoan (the main window's gauge in a window's status bar); tests
// give it RecordingProgress (below). A null sink means nobody watches.
//
// A run is begin, any number of setMaximum/setPosition, end. end comes also after a failure.
// The cancel flag is only a request: the work reads cancelRequested() between its steps (between
// tables, employees, rows), may confirm with the user, and calls clearCancel() when it goes on.
#pragma once

#include <QString>

#include <vector>

namespace common {

// What the watcher shows about a run. The progress window shows, centred, the subject (when
// there is one), the action and the heading, and takes the caption as its title.
struct ProgressTexts
{
    QString caption; // the window's title: the operation ("Восстановление сотрудников")
    QString heading; // what the work is on, in bold: a report's name, a table's file
    QString action;  // what is done, in italics: "Реиндексация файла..."
    QString subject; // for whom, above the rest; empty for most runs (the employee of a document)

    bool operator==(const ProgressTexts &) const = default;
};

class ProgressSink
{
public:
    virtual ~ProgressSink() = default;

    virtual void begin(const ProgressTexts &texts) = 0;
    // The usual run: a title that is also the heading, and what is done.
    void begin(const QString &title, const QString &action) { begin({title, title, action, {}}); }
    virtual void setMaximum(int maximum) = 0;
    // Positions run from 0 to the maximum; a position past it shows as the maximum.
    virtual void setPosition(int position) = 0;
    virtual void end() = 0;

    // Called after begin by work that reads the cancel request: the watcher offers a stop.
    virtual void allowCancel() {}
    // Whether the user asked the work to stop since the run began (or since clearCancel).
    virtual bool cancelRequested() const { return false; }
    // The work goes on after all (the user did not confirm the stop).
    virtual void clearCancel() {}
};

// A sink for tests and headless runs: keeps every call. `cancelAtPosition` >= 0 makes the sink
// ask for a stop once a position at or past it was reported, as a user pressing "Отменить".
class RecordingProgress : public ProgressSink
{
public:
    struct Run
    {
        ProgressTexts texts;
        std::vector<int> maxima;
        std::vector<int> positions;
        bool cancelAllowed = false;
        bool ended = false;
    };
    std::vector<Run> runs;
    bool cancel = false;
    int cancelAtPosition = -1;

    void begin(const ProgressTexts &texts) override
    {
        runs.push_back({texts, {}, {}, false, false});
    }
    using ProgressSink::begin;
    void setMaximum(int maximum) override { current().maxima.push_back(maximum); }
    void setPosition(int position) override
    {
        current().positions.push_back(position);
        if (cancelAtPosition >= 0 && position >= cancelAtPosition)
            cancel = true;
    }
    void allowCancel() override { current().cancelAllowed = true; }
    void end() override { current().ended = true; }
    bool cancelRequested() const override { return cancel; }
    void clearCancel() override
    {
        cancel = false;
        cancelAtPosition = -1;
    }

private:
    Run &current()
    {
        if (runs.empty())
            runs.push_back({});
        return runs.back();
    }
};

// What a long run shows of its time: the time it has taken and the time it will still take,
// both as HH:MM:SS, the rest estimated from the share done so far (`progress` of `maximum`) at
// the pace so far. Nothing is estimated before the first step is done: the rest is empty.
struct TimeEstimate
{
    QString elapsed;
    QString remaining;
};
TimeEstimate EstimateTime(qint64 elapsedSeconds, int maximum, int progress);

} // namespace common
