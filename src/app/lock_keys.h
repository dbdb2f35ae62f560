// The state of the lock keys (Caps Lock, Num Lock, Scroll Lock) and of the Insert key for the
// status bar. Qt does not tell the lock keys; on X11 the keyboard extension does, elsewhere their
// state is unknown and their indicators stay empty. No platform keeps an Insert state here: the
// program keeps it itself, each press of Insert turning it over.
#pragma once

#include <QObject>

namespace app {

struct LockKeys
{
    bool known = false; // false: the platform does not say
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

LockKeys ReadLockKeys();

// Counts the presses of Insert the program receives (each press once, auto-repeat ignored).
// Installed on the application; the state starts off, as after a system start.
class InsertKeyState : public QObject
{
public:
    using QObject::QObject;
    bool toggled() const { return toggled_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool toggled_ = false;
};

// The application's tracker, installed on first use.
InsertKeyState &ApplicationInsertKeyState();

// The insert indicator's text: "Зам" while Insert is toggled on (typing replaces), "Вст" while
// it is off.
QString InsertIndicatorText(bool toggled);

} // namespace app
