#include "gui/message_sounds.h"

#include <gtest/gtest.h>

using common::MessageKind;
using gui::MessageSound;
using gui::MessageSoundSettings;
using gui::SoundForMessage;

namespace {

common::MessageRequest message(MessageKind kind, bool withSound = true)
{
    common::MessageRequest r;
    r.kind = kind;
    r.withSound = withSound;
    return r;
}

MessageSoundSettings allOn()
{
    MessageSoundSettings s;
    s.FS_ERR = true;
    s.SOUNDERR = QStringLiteral("err.wav");
    s.FS_MSG = true;
    s.SOUNDMSG = QStringLiteral("msg.wav");
    s.FS_DLG = true;
    s.SOUNDDLG = QStringLiteral(" dlg.wav ");
    return s;
}

} // namespace

TEST(MessageSounds, EachKindPlaysItsOwnFile)
{
    struct Case
    {
        MessageKind kind;
        bool withSound;
        MessageSound::Kind expected;
        QString file;
    } cases[] = {
        {MessageKind::Error, true, MessageSound::Kind::File, QStringLiteral("err.wav")},
        {MessageKind::Error, false, MessageSound::Kind::None, {}},
        {MessageKind::Warning, true, MessageSound::Kind::File, QStringLiteral("msg.wav")},
        {MessageKind::Confirm, true, MessageSound::Kind::File, QStringLiteral("dlg.wav")},
        {MessageKind::Info, true, MessageSound::Kind::Beep, {}},
        {MessageKind::Attention, true, MessageSound::Kind::Beep, {}},
        {MessageKind::ConfirmCancel, true, MessageSound::Kind::None, {}},
    };
    for (const Case &c : cases) {
        const MessageSound s = SoundForMessage(message(c.kind, c.withSound), allOn());
        EXPECT_EQ(s.kind, c.expected) << int(c.kind);
        EXPECT_EQ(s.file, c.file) << int(c.kind);
    }
}

TEST(MessageSounds, SwitchOffMissingSwitchOrNoFileIsSilent)
{
    MessageSoundSettings off = allOn();
    off.FS_ERR = false;
    EXPECT_EQ(SoundForMessage(message(MessageKind::Error), off).kind, MessageSound::Kind::None);

    MessageSoundSettings oldTable = allOn(); // a settings table from before the switches
    oldTable.FS_ERR.reset();
    oldTable.FS_MSG.reset();
    oldTable.FS_DLG.reset();
    EXPECT_EQ(SoundForMessage(message(MessageKind::Error), oldTable).kind,
              MessageSound::Kind::None);
    EXPECT_EQ(SoundForMessage(message(MessageKind::Warning), oldTable).kind,
              MessageSound::Kind::None);
    EXPECT_EQ(SoundForMessage(message(MessageKind::Confirm), oldTable).kind,
              MessageSound::Kind::None);

    MessageSoundSettings noFile = allOn();
    noFile.SOUNDMSG = QStringLiteral("   ");
    EXPECT_EQ(SoundForMessage(message(MessageKind::Warning), noFile).kind,
              MessageSound::Kind::None);
}
