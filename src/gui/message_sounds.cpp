#include "gui/message_sounds.h"

namespace gui {

namespace {

MessageSound fileIfSwitchedOn(const std::optional<bool> &on, const QString &file)
{
    if (!on.value_or(false) || file.trimmed().isEmpty())
        return {};
    return {MessageSound::Kind::File, file.trimmed()};
}

} // namespace

MessageSound SoundForMessage(const common::MessageRequest &message,
                             const MessageSoundSettings &settings)
{
    using common::MessageKind;
    switch (message.kind) {
    case MessageKind::Error:
        if (!message.withSound)
            return {};
        return fileIfSwitchedOn(settings.FS_ERR, settings.SOUNDERR);
    case MessageKind::Warning:
        return fileIfSwitchedOn(settings.FS_MSG, settings.SOUNDMSG);
    case MessageKind::Confirm:
        return fileIfSwitchedOn(settings.FS_DLG, settings.SOUNDDLG);
    case MessageKind::Info:
        return {MessageSound::Kind::Beep, {}};
    case MessageKind::ConfirmCancel:
        break;
    }
    return {};
}

} // namespace gui
