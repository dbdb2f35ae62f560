#include "reports/list/definition_editor_hook.h"

namespace reports {

namespace {

DefinitionEditorOpener &registered()
{
    static DefinitionEditorOpener opener;
    return opener;
}

} // namespace

void SetDefinitionEditor(DefinitionEditorOpener opener)
{
    registered() = std::move(opener);
}

bool DefinitionEditorAvailable()
{
    return bool(registered());
}

bool OpenDefinitionEditor(gui::WindowHost &host, int massotRecNo)
{
    // A copy: the editor may register another opener while it opens.
    const DefinitionEditorOpener opener = registered();
    if (!opener)
        return false;
    opener(host, massotRecNo);
    return true;
}

} // namespace reports
