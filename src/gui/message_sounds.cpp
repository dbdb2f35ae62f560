#include "gui/message_sounds.h"

#include "xbase/table.h"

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
    case MessageKind::Attention:
        return {MessageSound::Kind::Beep, {}};
    case MessageKind::ConfirmCancel:
        break;
    }
    return {};
}

MessageSoundSettings ReadMessageSoundSettings(const xbase::Table &t)
{
    MessageSoundSettings sounds;
    const auto read = [&t](const char *flag, const char *file, std::optional<bool> &on,
                           QString &name) {
        const int f = t.fieldIndex(flag);
        const int n = t.fieldIndex(file);
        if (f >= 0)
            on = t.logical(f);
        if (n >= 0)
            name = QString::fromStdString(t.text(n)).trimmed();
    };
    try {
        read("FS_ERR", "SOUNDERR", sounds.FS_ERR, sounds.SOUNDERR);
        read("FS_MSG", "SOUNDMSG", sounds.FS_MSG, sounds.SOUNDMSG);
        read("FS_DLG", "SOUNDDLG", sounds.FS_DLG, sounds.SOUNDDLG);
    } catch (const std::exception &) {
        return {};
    }
    return sounds;
}

} // namespace gui
