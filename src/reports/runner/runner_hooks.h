// Where the windows that come after the runner plug into its buttons. Each registers once at
// start (SetRunnerHooks, an entry given again replaces the earlier one); until an entry is
// registered its button stays disabled. "Свойства отчета" ("Свойства алгоритма") opens the
// definition editor registered in list/definition_editor_hook.h.
#pragma once

#include <QString>

#include <functional>

namespace gui {
class WindowHost;
}

namespace reports {

struct RunnerHooks
{
    // "Документация": the reference documents of the definition (MASSOT row), bringing forward
    // a window already open on it.
    std::function<void(gui::WindowHost &host, int massotRecNo)> OpenDocumentation;
    // "Копировать" and the end of a run whose programs made files: the copy dialog over the
    // files the last run made, starting in `folder` (PATH_COPY). Returns the folder chosen
    // there, or `folder` when nothing was written into a folder.
    std::function<QString(gui::WindowHost &host, const QString &folder)> CopyMadeFiles;
};

// Adds the entries that are set in `hooks`; the others stay as they were.
void SetRunnerHooks(const RunnerHooks &hooks);
const RunnerHooks &CurrentRunnerHooks();

} // namespace reports
