// The state of the lock keys (Caps Lock, Num Lock, Scroll Lock) for the status bar. Qt does not
// tell it; on X11 the keyboard extension does. Elsewhere the state is unknown and the
// indicators stay empty.
#pragma once

namespace app {

struct LockKeys
{
    bool known = false; // false: the platform does not say
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

LockKeys ReadLockKeys();

} // namespace app
