#include "gui/child_window.h"

#include "gui/window_fit.h"
#include "gui/window_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextEdit>

namespace gui {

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
    // A child window shown on its own (as test hosts show them) is a window itself.
    for (; w; w = w->parentWidget()) {
        if (auto *child = qobject_cast<ChildWindow *>(w))
            return child;
        if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w))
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
    if (host_)
        host_->RemoveWindowTab(handle_);
}

bool ChildWindow::isOpenChildOf(const QString &formId, const QString &key) const
{
    return formId_.compare(formId, Qt::CaseInsensitive) == 0 && (key.isEmpty() || key == key_);
}

bool ChildWindow::isOpenDocOf(const QString &kind, const QString &key) const
{
    return !listKind().isEmpty() && listKind() == kind && key_ == key;
}

QString ChildWindow::instanceName(const QList<ChildWindow *> &open, const QString &formId)
{
    QStringList taken;
    for (ChildWindow *child : open)
        if (child->formId().compare(formId, Qt::CaseInsensitive) == 0)
            taken.append(child->objectName().toUpper());
    if (!taken.contains(formId.toUpper()))
        return formId;
    for (int n = 1;; ++n) {
        const QString name = formId + QLatin1Char('_') + QString::number(n);
        if (!taken.contains(name.toUpper()))
            return name;
    }
}

void ChildWindow::setHelpTopic(const QString &topic)
{
    helpTopic_ = topic;
}

QMdiSubWindow *ChildWindow::subWindow() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

bool ChildWindow::activationIsOwn() const
{
    const QMdiSubWindow *sub = subWindow();
    return !sub || frameTelling_ || sub->windowState().testFlag(Qt::WindowActive);
}

bool ChildWindow::event(QEvent *event)
{
    // A window in a frame that closes itself (its "Записать", "Отменить") decides through its
    // closeEvent as always, and then closes the frame, which goes with its tab. (The frame does
    // not ask the window again: Qt answers a window that is closing at once.)
    if (event->type() == QEvent::Close) {
        QMdiSubWindow *sub = subWindow();
        if (sub && !frameClosing_) {
            QWidget::event(event);
            if (event->isAccepted())
                event->setAccepted(sub->close());
            frameClosing_ = false;
            return true;
        }
        frameClosing_ = false;
    } else if (event->type() == QEvent::ParentChange) {
        if (QMdiSubWindow *sub = subWindow()) {
            sub->installEventFilter(this);
            connect(sub, &QMdiSubWindow::windowStateChanged, this, &ChildWindow::frameStateChanged,
                    Qt::UniqueConnection);
        }
    }
    return QWidget::event(event);
}

void ChildWindow::frameStateChanged(Qt::WindowStates before, Qt::WindowStates now)
{
    // A window in a frame of the window area hears of its own activation from its frame's
    // state only: what Qt tells it is the main window's.
    const bool was = before.testFlag(Qt::WindowActive);
    const bool is = now.testFlag(Qt::WindowActive);
    if (was == is)
        return;
    QEvent activation(is ? QEvent::WindowActivate : QEvent::WindowDeactivate);
    const QScopedValueRollback telling(frameTelling_, true);
    QCoreApplication::sendEvent(this, &activation);
}

bool ChildWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == subWindow())
        frameClosing_ = true;
    return QWidget::eventFilter(watched, event);
}

void ChildWindow::showInHost(WindowHost &host)
{
    host_ = &host;
    host.AddChild(*this);
}

void ChildWindow::showAsDialog(WindowHost &host)
{
    showInHost(host);
    QMdiSubWindow *sub = subWindow();
    QWidget *frame = sub ? static_cast<QWidget *>(sub) : this;
    // New flags hide the window; it is shown again with them, restored.
    frame->setWindowFlags((sub ? Qt::SubWindow : Qt::Window) | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
    frame->showNormal();
    CentreOnScreen(frame);
    if (sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
}

bool ChildWindow::previewKey(QWidget *receiver, int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier &&
        escapeCloses(receiver && receiver != subWindow() ? receiver : nullptr)) {
        if (QMdiSubWindow *sub = subWindow())
            sub->close();
        else
            close();
        return true;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier)
        return saveKeyPressed();
    if (enter && (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier) {
        QWidget *focused = receiver && receiver != subWindow() ? receiver : nullptr;
        if (focused && !enterMovesFocus(focused))
            return false;
        focusNextControl(focused);
        return true;
    }
    return false;
}

bool ChildWindow::escapeCloses(QWidget *) const
{
    return true;
}

bool ChildWindow::enterMovesFocus(QWidget *focused) const
{
    // Other editors of several lines (QScintilla, so the code editor) say so by their input hints.
    return !qobject_cast<QTextEdit *>(focused) && !qobject_cast<QPlainTextEdit *>(focused) &&
           !(focused->inputMethodHints() & Qt::ImhMultiLine);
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

} // namespace gui
