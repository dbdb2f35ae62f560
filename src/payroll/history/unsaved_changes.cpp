/*
 * Turns the answer to the question into whether the caller may go on.
 */
#include "payroll/history/unsaved_changes.h"

#include "common/messenger.h"

namespace payroll {

bool MayDropChanges(common::Messenger &messenger, QObject *control, bool &modified,
                    const std::function<bool()> &save)
{
    if (!modified)
        return true;
    switch (messenger.ConfirmCancelBox(control,
                                       QStringLiteral("Хотите сохранить внесенные изменения?"))) {
    case common::DialogResult::Yes:
        // modified is not touched here: clearing it after a successful write is left to save.
        return save();
    case common::DialogResult::No:
        modified = false;
        return true;
    default:
        return false;
    }
}

} // namespace payroll
