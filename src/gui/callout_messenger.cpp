#include "gui/callout_messenger.h"

#include "platform/sound_player.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace gui {

namespace {

CalloutMessenger::SoundOutput platformSounds()
{
    return {
        [](const QString &file) { return platform::SoundPlayer::instance().PlaySoundFile(file); },
        [] { platform::SoundPlayer::instance().MessageBeep(); }};
}

common::DialogResult runModally(CalloutDialog &dialog)
{
    return common::DialogResult(dialog.exec());
}

common::DialogResult runBoxModally(QMessageBox &box)
{
    box.exec();
    return common::DialogResult::Ok;
}

} // namespace

CalloutMessenger::CalloutMessenger() : CalloutMessenger(platformSounds(), runModally) {}

CalloutMessenger::CalloutMessenger(SoundOutput sounds, DialogRunner runner)
    : sounds_(std::move(sounds)), runner_(std::move(runner)), boxRunner_(runBoxModally)
{
}

CalloutType CalloutMessenger::typeFor(common::MessageKind kind)
{
    switch (kind) {
    case common::MessageKind::Error:
        return CalloutType::Error;
    case common::MessageKind::Warning:
        return CalloutType::Warning;
    case common::MessageKind::Info:
        return CalloutType::Information;
    case common::MessageKind::Confirm:
    case common::MessageKind::ConfirmCancel:
    case common::MessageKind::Attention:
        break;
    }
    return CalloutType::Confirmation;
}

std::vector<CalloutButton> CalloutMessenger::buttonsFor(common::MessageKind kind)
{
    switch (kind) {
    case common::MessageKind::Confirm:
        return {CalloutButton::Yes, CalloutButton::No};
    case common::MessageKind::ConfirmCancel:
        return {CalloutButton::Yes, CalloutButton::No, CalloutButton::Cancel};
    default:
        return {CalloutButton::OK};
    }
}

common::DialogResult CalloutMessenger::show(const common::MessageRequest &message)
{
    // A missing or unplayable sound is skipped: the message matters, the sound does not.
    const MessageSound sound = SoundForMessage(message, soundSettings_);
    if (sound.kind == MessageSound::Kind::File && sounds_.playFile)
        sounds_.playFile(sound.file);
    else if (sound.kind == MessageSound::Kind::Beep && sounds_.beep)
        sounds_.beep();

    if (message.kind == common::MessageKind::Attention) {
        QWidget *control = qobject_cast<QWidget *>(message.control);
        QMessageBox box(QMessageBox::Question, QStringLiteral("Внимание!"), message.text,
                        QMessageBox::Ok,
                        control ? control->window() : QApplication::activeWindow());
        box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
        return boxRunner_(box);
    }
    CalloutDialog dialog(message.text, typeFor(message.kind), buttonsFor(message.kind),
                         qobject_cast<QWidget *>(message.control), message.dx, message.dy);
    return runner_(dialog);
}

} // namespace gui
