#include "fake_window_host.h"

#include "gui/child_window.h"

namespace gui {

FakeWindowHost::FakeWindowHost() : gauge(std::make_unique<QProgressBar>())
{
    gauge->hide();
}

FakeWindowHost::~FakeWindowHost()
{
    // The children outlive the host in some tests; they must not report to it any more.
    for (ChildWindow *child : childWindows())
        child->detachFromHost();
}

void FakeWindowHost::AddChild(ChildWindow &child)
{
    child.setObjectName(ChildWindow::instanceName(childWindows(), child.formId()));
    child.setAttribute(Qt::WA_DeleteOnClose);
    children_.append(&child);
    child.show();
    tabs[child.handle()] = child.windowTitle();
    child.setTag(child.handle());
}

void FakeWindowHost::RemoveWindowTab(int handle)
{
    tabs.erase(handle);
}

bool FakeWindowHost::CloseChildWindows(ChildWindow *except)
{
    const QList<ChildWindow *> open = childWindows();
    bool all = true;
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (*it != except && (*it)->isVisible())
            all = (*it)->close() && all;
    return all;
}

bool FakeWindowHost::EnterBaseAgain(const QString &safetyArchive)
{
    ++enteredAgain;
    safetyArchiveOffered = safetyArchive;
    CloseChildWindows();
    if (enterAgain)
        enterAgain();
    return enterAgainAnswer;
}

QList<ChildWindow *> FakeWindowHost::childWindows() const
{
    QList<ChildWindow *> out;
    for (const QPointer<ChildWindow> &child : children_)
        if (child)
            out.append(child);
    return out;
}

bool FakeWindowHost::ShowOpenChild(const QString &formId, const QString &key)
{
    broughtForward = nullptr;
    for (ChildWindow *child : childWindows())
        if (child->isOpenChildOf(formId, key))
            broughtForward = child;
    return broughtForward != nullptr;
}

bool FakeWindowHost::ShowOpenDoc(const QString &kind, const QString &key)
{
    broughtForward = nullptr;
    for (ChildWindow *child : childWindows())
        if (child->isOpenDocOf(kind, key))
            broughtForward = child;
    return broughtForward != nullptr;
}

void FakeWindowHost::giveBackProgressGauge()
{
    gauge->setParent(nullptr);
    gauge->hide();
    ++gaugeGivenBack;
}

} // namespace gui
