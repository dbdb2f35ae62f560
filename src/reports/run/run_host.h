// What a report or algorithm run asks of the window it runs from: the runner window in the
// program, a headless host in tools/reprun, a scripted host in tests. The run itself
// (report_run.h) holds no widget; everything the user sees or answers goes through here.
#pragma once

#include "reports/definitions/text_entries.h"

#include "platform/desktop_open.h"

#include <QString>

#include <vector>

namespace common {
class Messenger;
class ProgressSink;
} // namespace common
namespace gui {
struct DocumentWindowRequest;
}

namespace reports {

class RunHost
{
public:
    virtual ~RunHost() = default;

    // Every message and question of the run (refusals, the stop question, run-time errors).
    virtual common::Messenger &messenger() = 0;
    // The gauge of the run: begin when the walk starts (maximum = rows of the driving table),
    // setPosition per employee and output row, end when the run ends in any way. nullptr:
    // nobody watches. The run reads no cancel request from it (stops come through
    // ReportRun::RequestStop).
    virtual common::ProgressSink *progress() = 0;

    // Before anything runs: the parameter dialog over the definition's parameters, their
    // values (Init) already the saved or initial ones. The dialog changes Init in place.
    // True: go on (the run saves the values); false: the user cancelled, nothing runs.
    virtual bool AskParameters(std::vector<InfoParm> &parameters, const QString &caption) = 0;

    // The run has passed its checks and starts walking: disable "Выполнить", "Документация",
    // "Последний отчет", "Свойства отчета", the hourglass cursor, show the time panel.
    virtual void RunStarted() = 0;
    // The run has ended, whatever the way (done, stopped, failed, refused after RunStarted):
    // the window is restored (buttons by the rights, normal cursor, time panel hidden, status
    // panel cleared). Comes once for every RunStarted.
    virtual void RunEnded() = 0;

    // Status panel 1 ("Выполняется отчет...ТабНом=123"); an empty text clears it.
    virtual void ShowStatus(const QString &text) = 0;
    // The time taken and the time still to go (LabT "прошло", LabO "осталось"), refreshed once
    // per employee.
    virtual void ShowTimeEstimate(const QString &elapsed, const QString &remaining) = 0;

    // Lets the window and the others take their events (repaint, Esc, "Отменить"). Called after
    // every employee and output row, and from inside a running program about every 50 ms (the
    // poll hook of the language). The host must not start another run from here and must guard
    // itself against being entered again while it already lets events through.
    virtual void ProcessEvents() = 0;

    // Text output only: the file the text goes to, asked in the save dialog ("Текстовый
    // (*.txt)") starting from `suggested` (NAMETXT); empty when the user cancelled.
    virtual QString ChooseTextFile(const QString &suggested) = 0;

    // Opens a file the run made (the filled workbook) with the desktop's program; false when
    // nothing could open it. Tests record the call instead.
    virtual bool OpenFile(const QString &path) { return platform::OpenWithDesktop(path); }

    // Shows a result document (the saved txt\ot<k>.rvf) in a document window. The program's
    // host passes it to gui::Services::OpenDocumentWindow; false when it could not be shown.
    virtual bool ShowDocument(const gui::DocumentWindowRequest &request) = 0;

    // After a run whose programs made files (tables opened by OPENDBF, files made by FCREATE):
    // the copy-to-diskette window, starting in `folder` (PATH_COPY). Returns the folder chosen
    // there (written back into PATH_COPY), or `folder` unchanged when the user closed it.
    virtual QString OfferCopy(int filesMade, const QString &folder) = 0;
};

} // namespace reports
