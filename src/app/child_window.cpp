#include "app/child_window.h"

#include "app/main_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace app {

namespace {

int nextHandle()
{
    static int last = 0;
    return ++last;
}

// The child window a widget belongs to: the nearest ChildWindow among its parents, not crossing
// into another window (a popup of a combo box, a dialog opened from the child).
ChildWindow *childWindowOf(QObject *receiver)
{
    auto *w = qobject_cast<QWidget *>(receiver);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w))
        return qobject_cast<ChildWindow *>(sub->widget());
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        if (auto *child = qobject_cast<ChildWindow *>(w))
            return child;
        if (qobject_cast<QMdiSubWindow *>(w))
            break;
    }
    return nullptr;
}

// Sees every key press before the control does, as the child windows want Esc and Enter
// whatever control has the focus.
class KeyPreview : public QObject
{
public:
    static void installOnce()
    {
        static KeyPreview *preview = nullptr;
        if (!preview && qApp) {
            preview = new KeyPreview(qApp);
            qApp->installEventFilter(preview);
        }
    }

protected:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape && key->key() != Qt::Key_Return &&
            key->key() != Qt::Key_Enter)
            return false;
        ChildWindow *child = childWindowOf(watched);
        return child &&
               child->previewKey(qobject_cast<QWidget *>(watched), key->key(), key->modifiers());
    }
};

} // namespace

ChildWindow::ChildWindow(const QString &formId, QWidget *parent)
    : QWidget(parent), formId_(formId), handle_(nextHandle())
{
    setObjectName(formId);
    KeyPreview::installOnce();
}

ChildWindow::~ChildWindow()
{
    if (main_)
        main_->RemoveWindowTab(handle_);
}

void ChildWindow::setHelpTopic(const QString &topic)
{
    helpTopic_ = topic;
}

QMdiSubWindow *ChildWindow::subWindow() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

void ChildWindow::showInMainWindow(MainWindow &main)
{
    main_ = &main;
    setObjectName(main.instanceName(formId_));
    QMdiSubWindow *sub = main.mdiArea()->addSubWindow(this);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(windowTitle());
    sub->show();
    main.mdiArea()->setActiveSubWindow(sub);
    main.AddWindowTabs();
}

bool ChildWindow::previewKey(QWidget *receiver, int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        if (QMdiSubWindow *sub = subWindow())
            sub->close();
        else
            close();
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier) {
        QWidget *focused = receiver && receiver != subWindow() ? receiver : nullptr;
        if (focused && !enterMovesFocus(focused))
            return false;
        focusNextControl(focused);
        return true;
    }
    return false;
}

bool ChildWindow::enterMovesFocus(QWidget *focused) const
{
    return !qobject_cast<QTextEdit *>(focused) && !qobject_cast<QPlainTextEdit *>(focused);
}

void ChildWindow::focusNextControl(QWidget *from)
{
    // Walk the focus chain from the focused control, staying inside this window and wrapping
    // round at its end.
    QWidget *start = from ? from : this;
    for (QWidget *w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (w != this && isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) &&
            w->isVisibleTo(this) && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace app
