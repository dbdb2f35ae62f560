// How logic asks the user: error, warning and information messages and yes/no questions.
//
// Logic classes take a Messenger& and never include widget headers. The windows of the program
// give them the callout messenger of the application (src/app), which plays the message's sound
// and shows a callout pointing at the control; tests give them RecordingMessenger (below), which
// records every message and answers from a script.
//
// The control is passed as a QObject* so that this header stays free of Qt Widgets: a window
// passes its QWidget*, logic without a window passes nullptr (the message then stands in the
// middle of the main window). dx and dy move the tail's tip from the control's top-left corner:
// dx to the right, dy upwards.
#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <vector>

namespace common {

// The answer of a message; the numbers are those callers compare with.
enum class DialogResult : int
{
    None = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
    All = 8,
    NoToAll = 9,
    YesToAll = 10,
};

enum class MessageKind
{
    Error,         // error icon, OK
    Warning,       // warning icon, OK
    Info,          // information icon, OK
    Confirm,       // question icon, "Да" and "Нет"
    ConfirmCancel, // question icon, "Да", "Нет" and "Отмена"
    Attention, // the system's own box "Внимание!": question icon, OK, the critical-stop sound
};

// One message as the boxes hand it to the messenger, with the default text already applied.
struct MessageRequest
{
    MessageKind kind = MessageKind::Info;
    QObject *control = nullptr;
    QString text;
    int dx = 0;
    int dy = 0;
    bool withSound = true; // false only for an error box asked to stay silent
};

// The text a box shows when it is given none. Questions have no default text.
inline QString defaultMessageText(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error:
        return QStringLiteral("Ошибка !!!");
    case MessageKind::Warning:
        return QStringLiteral("Предупреждение !!!");
    case MessageKind::Info:
        return QStringLiteral("Информация !!!");
    case MessageKind::Confirm:
    case MessageKind::ConfirmCancel:
    case MessageKind::Attention:
        break;
    }
    return {};
}

class Messenger
{
public:
    virtual ~Messenger() = default;

    // An error with an OK button, after the error sound. Always true.
    bool ErrorBox(QObject *control, const QString &text, int dx = 0, int dy = 0)
    {
        return ErrorBox(control, text, true, dx, dy);
    }
    // The same; with withSound false the error sound is not played.
    bool ErrorBox(QObject *control, const QString &text, bool withSound, int dx = 0, int dy = 0)
    {
        show(request(MessageKind::Error, control, text, dx, dy, withSound));
        return true;
    }
    // A warning with an OK button, after the warning sound. Always true.
    bool WarningBox(QObject *control, const QString &text, int dx = 0, int dy = 0)
    {
        show(request(MessageKind::Warning, control, text, dx, dy, true));
        return true;
    }
    // An information message with an OK button, after the system beep. Always true.
    bool InfoBox(QObject *control, const QString &text, int dx = 0, int dy = 0)
    {
        show(request(MessageKind::Info, control, text, dx, dy, true));
        return true;
    }
    // A question with "Да" and "Нет" after the question sound; true on "Да". Esc answers "Нет".
    bool ConfirmBox(QObject *control, const QString &text, int dx = 0, int dy = 0)
    {
        return show(request(MessageKind::Confirm, control, text, dx, dy, true)) ==
               DialogResult::Yes;
    }
    // A plain system message box captioned "Внимание!" with the question icon and an OK button,
    // after the critical-stop sound: what a failed write of the settings or a damaged
    // workstation register says, apart from the callouts. Always true.
    bool AttentionBox(QObject *control, const QString &text)
    {
        show(request(MessageKind::Attention, control, text, 0, 0, true));
        return true;
    }
    // A question with "Да", "Нет" and "Отмена", without a sound: Yes, No or Cancel (also Esc).
    DialogResult ConfirmCancelBox(QObject *control, const QString &text, int dx = 0, int dy = 0)
    {
        const DialogResult answer =
            show(request(MessageKind::ConfirmCancel, control, text, dx, dy, false));
        if (answer == DialogResult::Yes || answer == DialogResult::No)
            return answer;
        return DialogResult::Cancel;
    }

protected:
    // Shows one message and returns the user's answer.
    virtual DialogResult show(const MessageRequest &message) = 0;

private:
    static MessageRequest request(MessageKind kind, QObject *control, const QString &text, int dx,
                                  int dy, bool withSound)
    {
        MessageRequest r;
        r.kind = kind;
        r.control = control;
        r.text = text.isEmpty() ? defaultMessageText(kind) : text;
        r.dx = dx;
        r.dy = dy;
        r.withSound = withSound;
        return r;
    }
};

// A messenger for tests and headless runs: keeps every message and answers questions from a
// script. Messages with only an OK button are answered Ok; a question with no scripted answer
// left gets defaultAnswer (No unless changed), so an unexpected question never says yes.
class RecordingMessenger : public Messenger
{
public:
    std::vector<MessageRequest> messages;
    DialogResult defaultAnswer = DialogResult::No;

    void scriptAnswer(DialogResult answer) { answers_.push_back(answer); }
    int scriptedAnswersLeft() const { return static_cast<int>(answers_.size()); }

    // The texts of the recorded messages of one kind, in order.
    std::vector<QString> texts(MessageKind kind) const
    {
        std::vector<QString> out;
        for (const MessageRequest &m : messages)
            if (m.kind == kind)
                out.push_back(m.text);
        return out;
    }

protected:
    DialogResult show(const MessageRequest &message) override
    {
        messages.push_back(message);
        if (message.kind != MessageKind::Confirm && message.kind != MessageKind::ConfirmCancel)
            return DialogResult::Ok;
        if (answers_.empty())
            return defaultAnswer;
        const DialogResult answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

private:
    std::deque<DialogResult> answers_;
};

} // namespace common
