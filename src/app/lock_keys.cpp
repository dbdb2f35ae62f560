#include "app/lock_keys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QtGui/qguiapplication_platform.h>

#include <dlfcn.h>

namespace app {

namespace {

// The few Xlib entry points used, looked up at run time: the program needs no X11 library to
// start on another platform, and Qt's X11 connection has already loaded it.
struct XkbCalls
{
    using InternAtom = unsigned long (*)(void *display, const char *name, int onlyIfExists);
    using GetNamedIndicator = int (*)(void *display, unsigned long name, int *index, int *state,
                                      void *map, int *real);
    InternAtom internAtom = nullptr;
    GetNamedIndicator getNamedIndicator = nullptr;

    XkbCalls()
    {
        void *lib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!lib)
            lib = ::dlopen("libX11.so.6", RTLD_LAZY);
        if (!lib)
            return;
        internAtom = reinterpret_cast<InternAtom>(::dlsym(lib, "XInternAtom"));
        getNamedIndicator =
            reinterpret_cast<GetNamedIndicator>(::dlsym(lib, "XkbGetNamedIndicator"));
    }
    bool ok() const { return internAtom && getNamedIndicator; }
};

void *x11Display()
{
#if QT_CONFIG(xcb)
    if (auto *x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return x11->display();
#endif
    return nullptr;
}

} // namespace

LockKeys ReadLockKeys()
{
    LockKeys keys;
    void *display = x11Display();
    if (!display)
        return keys;
    static const XkbCalls calls;
    if (!calls.ok())
        return keys;
    auto state = [&](const char *name, bool &on) {
        const unsigned long atom = calls.internAtom(display, name, 1);
        int value = 0;
        if (atom == 0 || !calls.getNamedIndicator(display, atom, nullptr, &value, nullptr, nullptr))
            return false;
        on = value != 0;
        return true;
    };
    const bool caps = state("Caps Lock", keys.caps);
    const bool num = state("Num Lock", keys.num);
    const bool scroll = state("Scroll Lock", keys.scroll);
    keys.known = caps || num || scroll;
    return keys;
}

bool InsertKeyState::eventFilter(QObject *watched, QEvent *event)
{
    // A key event reaches the window first and then, when nobody takes it, the widgets up the
    // chain: counting it at the window counts each press once.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Insert && !key->isAutoRepeat())
            toggled_ = !toggled_;
    }
    return false;
}

InsertKeyState &ApplicationInsertKeyState()
{
    static InsertKeyState *state = [] {
        auto *s = new InsertKeyState(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(s);
        return s;
    }();
    return *state;
}

QString InsertIndicatorText(bool toggled)
{
    return toggled ? QStringLiteral("Зам") : QStringLiteral("Вст");
}

} // namespace app
