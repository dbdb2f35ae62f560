// The rules of the login window without the window: choosing the name, checking the password
// under the base's case rule, and the pause after repeated failures.
//
// Every third wrong password in a row, and every one after it, makes the next try wait a few
// seconds, so that passwords cannot be guessed at the speed of a keyboard. A right password
// ends the series.
#pragma once

#include "data/operators_store.h"

#include <chrono>
#include <functional>
#include <optional>

namespace app {

class LoginSession
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int kFailuresBeforePause = 3;
    static constexpr std::chrono::seconds kPause{5};

    explicit LoginSession(data::OperatorsStore &store, Clock clock = {});

    // The names of the operators in table order.
    QStringList names();

    // Leaving the name list: true when an operator of that name exists; he becomes the one
    // the password is checked for.
    bool chooseName(const QString &name);
    bool hasOperator() const { return chosen_.has_value(); }

    enum class Attempt
    {
        Accepted,   // the password is right: user() is the logged-in operator
        Wrong,      // a wrong password
        NoOperator, // no name was chosen
        Waiting,    // tried during the pause; nothing was checked
    };
    Attempt tryPassword(const QString &typed);

    // Milliseconds until the next try is accepted; 0 when it may be made now.
    qint64 pauseLeftMs() const;
    int failuresInARow() const { return failures_; }

    // The operator after an accepted password.
    const data::UserInfo &user() const { return user_; }

private:
    std::chrono::steady_clock::time_point now() const;

    data::OperatorsStore &store_;
    Clock clock_;
    std::optional<data::OperatorRow> chosen_;
    int failures_ = 0;
    std::chrono::steady_clock::time_point pauseUntil_{};
    data::UserInfo user_;
};

// The login window's messages.
inline QString NotInListText()
{
    return QStringLiteral("Нет в списке пользователей!!!\r\nПопробуйте еще раз");
}
inline QString WrongPasswordText()
{
    return QStringLiteral("Неверно задан пароль!!!\r\nПопробуйте еще раз");
}
// What the greyed window says while it waits after wrong passwords.
inline QString PauseText(int seconds)
{
    return QStringLiteral("Три неверных пароля подряд: следующая попытка через %1 с.").arg(seconds);
}

} // namespace app
