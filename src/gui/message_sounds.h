// Which sound a message makes. A base's settings switch each sound on and name its WAV file;
// a settings table too old to have a switch leaves that sound off.
#pragma once

#include "common/messenger.h"

#include <QString>

#include <optional>

namespace xbase {
class Table;
}

namespace gui {

// The sound fields of the settings table ZSETUP; an empty optional means the table has no such
// switch field.
struct MessageSoundSettings
{
    std::optional<bool> FS_ERR;
    QString SOUNDERR;
    std::optional<bool> FS_MSG;
    QString SOUNDMSG;
    std::optional<bool> FS_DLG;
    QString SOUNDDLG;
};

struct MessageSound
{
    enum class Kind
    {
        None,
        File,
        Beep
    };
    Kind kind = Kind::None;
    QString file;
};

// Errors play SOUNDERR when FS_ERR is on (unless the box was asked to stay silent), warnings
// SOUNDMSG by FS_MSG, yes/no questions SOUNDDLG by FS_DLG; information messages and the
// "Внимание!" boxes beep (the critical-stop sound); questions with "Отмена" are silent. Whether the
// file exists is for the player to find out.
MessageSound SoundForMessage(const common::MessageRequest &message,
                             const MessageSoundSettings &settings);

// The sound fields of the current row of a settings table; a field the table lacks stays unset,
// and a row that cannot be read gives no sounds at all.
MessageSoundSettings ReadMessageSoundSettings(const xbase::Table &settings);

} // namespace gui
