// Messages of the data module on the console: the tool has no windows, so each message goes to
// standard error, and a question is answered "Нет" (nothing the tool runs is allowed to go on
// with a step the user was asked about).
#pragma once

#include "common/messenger.h"

#include <cstdio>

class ConsoleMessenger : public common::Messenger
{
protected:
    common::DialogResult show(const common::MessageRequest &message) override
    {
        std::fprintf(stderr, "%s\n", message.text.toUtf8().constData());
        const bool question = message.kind == common::MessageKind::Confirm ||
                              message.kind == common::MessageKind::ConfirmCancel;
        return question ? common::DialogResult::No : common::DialogResult::Ok;
    }
};
