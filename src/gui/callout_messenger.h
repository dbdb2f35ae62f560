// The messenger of the running program: each message plays its sound and shows a callout that
// points at its control.
#pragma once

#include "common/messenger.h"
#include "gui/callout_dialog.h"
#include "gui/message_sounds.h"

#include <functional>

namespace gui {

class CalloutMessenger : public common::Messenger
{
public:
    // How a built callout is run; the program shows it modally, tests answer it themselves.
    using DialogRunner = std::function<common::DialogResult(CalloutDialog &)>;
    // Where sounds go; the program plays them through the platform's sound player.
    struct SoundOutput
    {
        std::function<bool(const QString &)> playFile;
        std::function<void()> beep;
    };

    CalloutMessenger();
    CalloutMessenger(SoundOutput sounds, DialogRunner runner);

    void setSoundSettings(const MessageSoundSettings &settings) { soundSettings_ = settings; }
    const MessageSoundSettings &soundSettings() const { return soundSettings_; }

    // The callout a message gets: its type and buttons.
    static CalloutType typeFor(common::MessageKind kind);
    static std::vector<CalloutButton> buttonsFor(common::MessageKind kind);

protected:
    common::DialogResult show(const common::MessageRequest &message) override;

private:
    SoundOutput sounds_;
    DialogRunner runner_;
    MessageSoundSettings soundSettings_;
};

} // namespace gui
