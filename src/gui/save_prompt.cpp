#include "gui/save_prompt.h"

#include "common/messenger.h"

namespace gui {

bool MayCloseAfterAskingToSave(common::Messenger &messenger, QObject *control,
                               const std::function<bool()> &save)
{
    switch (messenger.ConfirmCancelBox(control, QStringLiteral("Сохранить изменения?"))) {
    case common::DialogResult::Yes:
        return save();
    case common::DialogResult::No:
        return true;
    default:
        return false;
    }
}

} // namespace gui
