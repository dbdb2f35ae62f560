// Where the report and algorithm list opens a definition: the definition editor registers its
// window here once at start. Until one is registered, "Открыть" and F4 stay disabled on
// definitions and Enter on a definition does nothing; groups open their own dialog either way.
#pragma once

#include <functional>

namespace gui {
class WindowHost;
}

namespace reports {

// Opens the definition editor on MASSOT row `massotRecNo` in the host (bringing forward an
// editor already open on it). The list reads the row anew when it is next activated.
using DefinitionEditorOpener = std::function<void(gui::WindowHost &host, int massotRecNo)>;

// Registers the editor; an empty function takes it back.
void SetDefinitionEditor(DefinitionEditorOpener opener);
bool DefinitionEditorAvailable();
// Opens the editor; false when none is registered.
bool OpenDefinitionEditor(gui::WindowHost &host, int massotRecNo);

} // namespace reports
