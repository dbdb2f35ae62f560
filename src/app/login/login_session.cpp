#include "app/login/login_session.h"

namespace app {

LoginSession::LoginSession(data::OperatorsStore &store, Clock clock)
    : store_(store), clock_(std::move(clock))
{
}

std::chrono::steady_clock::time_point LoginSession::now() const
{
    return clock_ ? clock_() : std::chrono::steady_clock::now();
}

QStringList LoginSession::names()
{
    QStringList out;
    for (const data::OperatorRow &r : store_.rows())
        out.append(r.name);
    return out;
}

bool LoginSession::chooseName(const QString &name)
{
    chosen_ = store_.findByName(name);
    return chosen_.has_value();
}

qint64 LoginSession::pauseLeftMs() const
{
    const auto left = pauseUntil_ - now();
    if (left <= std::chrono::steady_clock::duration::zero())
        return 0;
    return std::chrono::ceil<std::chrono::milliseconds>(left).count();
}

LoginSession::Attempt LoginSession::tryPassword(const QString &typed)
{
    if (pauseLeftMs() > 0)
        return Attempt::Waiting;
    if (!chosen_)
        return Attempt::NoOperator;
    // The case rule is read at every try: another station may change it while the window is
    // open.
    const bool ignoreCase = store_.rules().ignoreCase;
    if (store_.checkPassword(*chosen_, typed, ignoreCase)) {
        failures_ = 0;
        user_ = data::UserFromRow(*chosen_);
        return Attempt::Accepted;
    }
    ++failures_;
    if (failures_ >= kFailuresBeforePause)
        pauseUntil_ = now() + kPause;
    return Attempt::Wrong;
}

} // namespace app
