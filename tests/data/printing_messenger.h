// What the test programs that act as a second workstation (base_files_tool, the closing and the
// personnel-number tools) print of the program's messages: one line each, "info <text>",
// "error <text>" or "message <text>", line breaks as " | ". A question gets the answer given.
#pragma once

#include "common/messenger.h"

#include <QString>

#include <iostream>

namespace testtools {

inline void say(const QString &line)
{
    std::cout << line.toStdString() << std::endl;
}

class PrintingMessenger : public common::Messenger
{
public:
    explicit PrintingMessenger(common::DialogResult answer) : answer_(answer) {}

protected:
    common::DialogResult show(const common::MessageRequest &m) override
    {
        const char *kind = m.kind == common::MessageKind::Error  ? "error"
                           : m.kind == common::MessageKind::Info ? "info"
                                                                 : "message";
        say(QString::fromLatin1(kind) + QLatin1Char(' ') +
            QString(m.text).replace(QLatin1Char('\n'), QStringLiteral(" | ")));
        return m.kind == common::MessageKind::Confirm ||
                       m.kind == common::MessageKind::ConfirmCancel
                   ? answer_
                   : common::DialogResult::Ok;
    }

private:
    common::DialogResult answer_;
};

} // namespace testtools
