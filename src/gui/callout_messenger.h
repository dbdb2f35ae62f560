// The messenger of the running program: each message plays its sound and shows a callout that
// points at its control; a "Внимание!" message is the system's own message box.
#pragma once

#include "common/messenger.h"
#include "gui/callout_dialog.h"
#include "gui/message_sounds.h"

#include <functional>

class QMessageBox;

namespace gui {

class CalloutMessenger : public common::Messenger
{
public:
    // How a built callout is run; the program shows it modally, tests answer it themselves.
    using DialogRunner = std::function<common::DialogResult(CalloutDialog &)>;
    // How a built system message box ("Внимание!") is run; the same for tests.
    using BoxRunner = std::function<common::DialogResult(QMessageBox &)>;
    // Where sounds go; the program plays them through the platform's sound player.
    struct SoundOutput
    {
        std::function<bool(const QString &)> playFile;
        std::function<void()> beep;
    };

    CalloutMessenger();
    CalloutMessenger(SoundOutput sounds, DialogRunner runner);

    void setBoxRunner(BoxRunner runner) { boxRunner_ = std::move(runner); }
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
    BoxRunner boxRunner_;
    MessageSoundSettings soundSettings_;
};

} // namespace gui
