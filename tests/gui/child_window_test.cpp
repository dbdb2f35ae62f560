// The child-window base against a fake host: a window hands itself to the host with its tab,
// the host finds it again by form id and key, and the tab goes with the window.
#include "fake_window_host.h"
#include "gui/child_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace gui;

namespace {

class KeyedChild : public ChildWindow
{
public:
    KeyedChild(const QString &formId, const QString &caption, const QString &key = {},
               const QString &kind = {})
        : ChildWindow(formId), kind_(kind)
    {
        setWindowTitle(caption);
        setWindowKey(key);
    }
    QString listKind() const override { return kind_; }

private:
    QString kind_;
};

KeyedChild *open(FakeWindowHost &host, const QString &formId, const QString &caption,
                 const QString &key = {}, const QString &kind = {})
{
    auto *child = new KeyedChild(formId, caption, key, kind);
    child->showInHost(host);
    return child;
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(ChildWindowTest, TheHostGetsTheChildWithItsTabAndFindsItByFormAndKey)
{
    FakeWindowHost host;
    KeyedChild *entries = open(host, "FormZarVx", "Начисления: 12", "12");
    EXPECT_EQ(entries->host(), &host);
    ASSERT_EQ(host.tabs.count(entries->handle()), 1u);
    EXPECT_EQ(host.tabs[entries->handle()], "Начисления: 12");
    EXPECT_EQ(entries->tag(), entries->handle());

    // The same form for another employee is a second window with a name of its own.
    KeyedChild *other = open(host, "FormZarVx", "Начисления: 7", "7");
    EXPECT_EQ(entries->objectName(), "FormZarVx");
    EXPECT_EQ(other->objectName(), "FormZarVx_1");
    EXPECT_EQ(other->formId(), "FormZarVx");

    struct Case
    {
        const char *formId, *key;
        KeyedChild *found;
    } cases[] = {
        {"FormZarVx", "12", entries},
        {"FORMZARVX", "7", other}, // the form id without regard to case
        {"FormZarVx", "99", nullptr},
        {"FormZar", "12", nullptr},    // the form id is compared whole
        {"FormZarVx_1", "7", nullptr}, // the instance suffix is not part of the form
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.formId) + " " + c.key);
        EXPECT_EQ(host.ShowOpenChild(c.formId, c.key), c.found != nullptr);
        EXPECT_EQ(host.broughtForward, c.found);
    }
    // An empty key brings forward every window of the form.
    EXPECT_TRUE(host.ShowOpenChild("FormZarVx", {}));

    delete entries;
    EXPECT_EQ(host.tabs.count(entries->handle()), 0u);
    EXPECT_FALSE(host.ShowOpenChild("FormZarVx", "12"));
    // The freed name is taken again by the next window of the form.
    KeyedChild *again = open(host, "FormZarVx", "Начисления: 12", "12");
    EXPECT_EQ(again->objectName(), "FormZarVx");
    other->close();
    flushDeletes();
    EXPECT_EQ(host.tabs.size(), 1u);
    EXPECT_EQ(host.childWindows(), QList<ChildWindow *>{again});
}

TEST(ChildWindowTest, ListWindowsAreFoundByKindAndExactKey)
{
    FakeWindowHost host;
    KeyedChild *employees = open(host, "FormDoc", "Сотрудники", {}, "SR");
    KeyedChild *orders = open(host, "FormDoc", "Приказы", "    12", "KADRS");
    open(host, "FormSprOne", "Подразделения", "NC");

    EXPECT_TRUE(host.ShowOpenDoc("SR", {}));
    EXPECT_EQ(host.broughtForward, employees);
    EXPECT_TRUE(host.ShowOpenDoc("KADRS", "    12"));
    EXPECT_EQ(host.broughtForward, orders);
    EXPECT_FALSE(host.ShowOpenDoc("KADRS", "12")); // keys compared exactly
    EXPECT_FALSE(host.ShowOpenDoc("KADRS", {}));   // an empty key is a list without a key
    EXPECT_FALSE(host.ShowOpenDoc({}, "NC"));      // a window that is no list is never a doc
}

TEST(ChildWindowTest, AWindowOutlivingItsHostNoLongerReportsToIt)
{
    auto host = std::make_unique<FakeWindowHost>();
    KeyedChild *child = open(*host, "FormDoc", "Сотрудники", {}, "SR");
    host.reset();
    EXPECT_EQ(child->host(), nullptr);
    delete child; // must not touch the destroyed host
}

namespace {

// A window with a save button: Ctrl+Enter presses it.
class SavingChild : public ChildWindow
{
public:
    SavingChild() : ChildWindow(QStringLiteral("FormSaving"))
    {
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        second->move(0, 30);
    }
    QLineEdit *first;
    QLineEdit *second;
    int saves = 0;

protected:
    bool saveKeyPressed() override
    {
        ++saves;
        return true;
    }
};

} // namespace

// The keys reach a child window however its host shows it: the fake host shows its children
// as windows of their own.
TEST(ChildWindowTest, KeysOfAWindowShownOnItsOwn)
{
    FakeWindowHost host;
    auto *child = new SavingChild;
    child->showInHost(host);
    QApplication::setActiveWindow(child);
    child->first->setFocus();
    QTest::keyClick(child->first, Qt::Key_Return);
    EXPECT_TRUE(child->second->hasFocus());
    QTest::keyClick(child->second, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(child->saves, 1);
    QPointer<SavingChild> alive(child);
    QTest::keyClick(child->second, Qt::Key_Escape);
    flushDeletes();
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(host.tabs.empty());
}

namespace {

// A window that counts what it hears of its activation.
class CountingChild : public ChildWindow
{
public:
    CountingChild() : ChildWindow(QStringLiteral("FormCounting")) {}
    int activated = 0, deactivated = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::WindowActivate)
            ++activated;
        else if (e->type() == QEvent::WindowDeactivate)
            ++deactivated;
        return ChildWindow::event(e);
    }
};

} // namespace

// Windows in frames of the window area hear of their activation as top-level windows do: the
// list window re-reads its rows and goes to the saved row when it is activated again.
TEST(ChildWindowTest, AWindowInAFrameHearsOfItsActivation)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto *first = new CountingChild;
    auto *second = new CountingChild;
    QMdiSubWindow *firstFrame = area.addSubWindow(first);
    firstFrame->show();
    area.setActiveSubWindow(firstFrame);
    EXPECT_EQ(first->activated, 1);
    QMdiSubWindow *secondFrame = area.addSubWindow(second);
    secondFrame->show();
    area.setActiveSubWindow(secondFrame);
    EXPECT_EQ(first->deactivated, 1);
    EXPECT_EQ(second->activated, 1);
    // The active window closes: the one behind it is active again.
    secondFrame->close();
    EXPECT_EQ(first->activated, 2);
}
