// Process-wide state of the language that outlives one program: the current work area of the
// table functions and the code page of the text files they write, and the cancel flag of runs.
#pragma once

#include <atomic>
#include <string>

namespace lang {

struct LanguageState
{
    std::string currentWorkArea = "SR";    // changed by SELECT; a new analyzer sets it back
    std::string textFileCodePage = "ANSI"; // changed by SETCODIR
};
LanguageState &languageState();

// The cancel flag that a run polls on every backward jump. The run's host sets it (Esc, the
// runner's "Отменить"); a run that sees it ends with ERunError. An outermost run clears it when
// it starts, so a request left from an earlier run never stops a new one.
std::atomic<bool> &cancelFlag();
inline void requestCancel()
{
    cancelFlag().store(true, std::memory_order_relaxed);
}

} // namespace lang
