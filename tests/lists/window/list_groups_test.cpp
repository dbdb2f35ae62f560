// The groups of the employee list, offscreen in a fake host on a copy of the demonstration base
// with two groups added: A at the root holding 1002 and group B, and B holding 1003 (the move
// tests add an empty group C at the root).
#include "../../common/qstring_printer.h"
#include "../list_fixture.h"

#include "lists/window/group_dialog.h"
#include "lists/window/group_move.h"
#include "lists/window/group_move_window.h"
#include "lists/window/list_groups.h"
#include "lists/window/list_window.h"

#include "common/text_routines.h"
#include "fake_window_host.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <thread>

namespace liststest {
namespace {

using lists::ListWindow;

const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("lists_groups_base_", testbase::writeDemoBase);
    return base.path();
}

// A copy of the demonstration base in a fake host.
class DemoCopyTest : public ListTest
{
protected:
    DemoCopyTest()
    {
        fs::remove_all(folder);
        fs::copy(demoBase(), folder, fs::copy_options::recursive);
        common::SetPayMonthProvider([] { return QStringLiteral("202512"); });
        host.dm = &dm;
    }
    ~DemoCopyTest() override
    {
        for (gui::ChildWindow *w : host.childWindows())
            delete w;
    }

    // PARENT of the employee (or of the group with that COD when `group`).
    void setParent(int number, int parent, bool group = false)
    {
        xbase::OpenOptions o;
        o.path = table("SPRRAB");
        o.exclusive = true;
        auto t = env.open(o);
        const int field = t->fieldIndex(group ? "COD" : "TN");
        for (t->goTop(); !t->eof(); t->skip())
            if (int(t->number(field)) == number &&
                (int(t->number(t->fieldIndex("IS_FOLDER"))) == 1) == group)
                break;
        ASSERT_FALSE(t->eof());
        t->edit();
        t->setNumber(t->fieldIndex("PARENT"), parent);
        t->post();
        t->close();
    }
    // The list's rows: the personnel number of each employee, the name of each group.
    static QStringList rows(ListWindow &w)
    {
        QStringList out;
        for (int r = 0; r < w.model().RowCount(); ++r) {
            const uint32_t recNo = w.model().recNoAt(r);
            const QString tn = w.model().recordText(recNo, "TN").trimmed();
            out << (tn == "0" || tn.isEmpty() ? w.model().recordText(recNo, "FAM").trimmed() : tn);
        }
        return out;
    }
    static void enter(ListWindow &w, uint32_t recNo)
    {
        ASSERT_GE(w.model().goToRecNo(recNo), 0);
        w.OpenOrChoose();
    }

    gui::FakeWindowHost host;
};

class GroupsTest : public DemoCopyTest
{
protected:
    GroupsTest()
    {
        const auto group = [](const char *cod, const char *name, const char *parent) {
            return Row{{"COD", cod}, {"FAM", name}, {"PARENT", parent}, {"IS_FOLDER", "1"}};
        };
        const auto groups =
            append("SPRRAB", {group("1", "Бухгалтерия", "0"), group("2", "Расчетный стол", "1")});
        groupA = groups[0];
        groupB = groups[1];
        setParent(1002, 1);
        setParent(1003, 2);
    }

    uint32_t groupA = 0, groupB = 0;
};

TEST_F(GroupsTest, EnteringGroupsAndClickingThePathBar)
{
    ListWindow *sr = ListWindow::Execute(host, {QStringLiteral("SR")});
    ASSERT_NE(sr, nullptr);
    const QStringList root = rows(*sr);
    ASSERT_EQ(root.size(), 24);
    EXPECT_EQ(root[0], "Бухгалтерия") << "a parent's groups come before its employees";
    EXPECT_FALSE(root.contains("1002"));

    enter(*sr, groupA);
    EXPECT_EQ(rows(*sr), QStringList({"Расчетный стол", "1002"}));
    EXPECT_EQ(sr->CurrentGroup(), 1);
    EXPECT_EQ(sr->countLabel()->text(), "2");
    enter(*sr, groupB);
    EXPECT_EQ(rows(*sr), QStringList({"1003"}));
    EXPECT_EQ(sr->pathCaptions(),
              QStringList({"Список сотрудников", "Бухгалтерия", "Расчетный стол"}));
    EXPECT_EQ(dm.CurrentKey, "1003");

    sr->PathItemClick(1); // A
    EXPECT_EQ(rows(*sr), QStringList({"Расчетный стол", "1002"}));
    EXPECT_EQ(sr->pathCaptions(), QStringList({"Список сотрудников", "Бухгалтерия"}));
    sr->findChild<QToolButton *>(QStringLiteral("PathItem0"))->click(); // the title
    EXPECT_EQ(rows(*sr), root);
    EXPECT_EQ(sr->model().currentRecNo(), groupA);
    EXPECT_EQ(sr->pathCaptions(), QStringList({"Список сотрудников"}));
    EXPECT_EQ(sr->CurrentGroup(), 0);
}

TEST_F(GroupsTest, FlatViewShowsEveryRowAndGroupViewTheCurrentGroupAgain)
{
    ListWindow *sr = ListWindow::Execute(host, {QStringLiteral("SR")});
    ASSERT_NE(sr, nullptr);
    QToolButton *toggle = sr->button(QStringLiteral("SbOkFolder"));
    ASSERT_TRUE(toggle->isEnabled());
    enter(*sr, groupA);
    for (const int key : {0, 1}) {
        SCOPED_TRACE(key);
        sr->titleClicked(sr->searchKeys()[size_t(key)].column);
        const uint32_t stoodOn = sr->model().recNoAt(sr->model().RowCount() - 1);
        ASSERT_GE(sr->model().goToRecNo(stoodOn), 0);
        toggle->click(); // flat
        EXPECT_EQ(sr->model().currentRecNo(), stoodOn) << "flat view stays on the row";
        EXPECT_FALSE(host.groupView) << "lists opened later start flat";
        EXPECT_EQ(sr->model().order(), key == 0 ? "SR_1" : "SR_2");
        EXPECT_EQ(sr->model().RowCount(), 27) << "25 employees and 2 groups";
        if (key == 1) { // a search in flat view, then group view: still group A
            sr->EnterFindPanel();
            sr->findEdit()->setText(QStringLiteral("10"));
            sr->FindRecord();
        }
        toggle->click();
        EXPECT_TRUE(host.groupView);
        EXPECT_EQ(sr->model().order(), key == 0 ? "SR_4" : "SR_5");
        EXPECT_EQ(rows(*sr).size(), 2);
        EXPECT_TRUE(rows(*sr).contains("1002"));
    }
}

TEST_F(GroupsTest, AListOpenedOnAnEmployeeInsideGroupsShowsTheirPath)
{
    ListWindow *sr = ListWindow::Execute(host, {QStringLiteral("SR"), QStringLiteral("1003")});
    ASSERT_NE(sr, nullptr);
    EXPECT_EQ(sr->pathCaptions(),
              QStringList({"Список сотрудников", "Бухгалтерия", "Расчетный стол"}));
    EXPECT_EQ(rows(*sr), QStringList({"1003"}));
    EXPECT_EQ(sr->model().recordText(sr->model().currentRecNo(), "TN").trimmed(), "1003");
    EXPECT_EQ(sr->CurrentGroup(), 2);
    delete sr;

    // Groups stored in a cycle (A in B, B in A): the walk ends at a group met before.
    setParent(1, 2, true);
    sr = ListWindow::Execute(host, {QStringLiteral("SR"), QStringLiteral("1003")});
    ASSERT_NE(sr, nullptr);
    EXPECT_EQ(sr->pathCaptions(),
              QStringList({"Список сотрудников", "Бухгалтерия", "Расчетный стол"}));
    EXPECT_EQ(sr->model().recordText(sr->model().currentRecNo(), "TN").trimmed(), "1003");
    EXPECT_EQ(lists::GroupChain(sr->model(), 2), (std::vector<uint32_t>{groupA, groupB}));
    EXPECT_EQ(lists::GroupChain(sr->model(), 77), std::vector<uint32_t>{}) << "no such group";
}

} // namespace
} // namespace liststest

namespace liststest {
namespace {

TEST_F(GroupsTest, ANewGroupGoesIntoTheGroupShownWithTheNextCode)
{
    ListWindow *sr = ListWindow::Execute(host, {QStringLiteral("SR")});
    ASSERT_NE(sr, nullptr);
    enter(*sr, groupA);
    enter(*sr, groupB);
    QToolButton *newFolder = sr->button(QStringLiteral("SbNewFolder"));
    ASSERT_TRUE(newFolder->isEnabled());
    newFolder->click();
    auto *dialog = qobject_cast<lists::TFormAddFolder *>(host.childWindows().back());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Создать группу");
    EXPECT_EQ(dialog->codeEdit()->displayText(), "3");
    EXPECT_FALSE(dialog->codeEdit()->isEnabled());
    dialog->nameEdit()->setText(QStringLiteral("Кассиры"));
    QPointer<lists::TFormAddFolder> alive(dialog);
    dialog->BitBtn1Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    sr->FormActivate();
    const uint32_t made = sr->model().currentRecNo();
    EXPECT_EQ(sr->model().recordText(made, "FAM").trimmed(), "Кассиры");
    EXPECT_EQ(lists::RecordNumber(sr->model(), made, "COD"), 3);
    EXPECT_EQ(lists::RecordNumber(sr->model(), made, "PARENT"), 2);
    EXPECT_EQ(lists::RecordNumber(sr->model(), made, "IS_FOLDER"), 1);
    EXPECT_EQ(rows(*sr), QStringList({"Кассиры", "1003"}));

    // Each group made takes the code after the largest (taken under the header lock with the
    // append, as data::AppendNumbered's own tests show for two processes).
    const uint32_t first = lists::CreateGroup(dm, QStringLiteral("SR"), 0, QStringLiteral("X"));
    const uint32_t second = lists::CreateGroup(dm, QStringLiteral("SR"), 0, QStringLiteral("Y"));
    EXPECT_EQ(lists::RecordNumber(sr->model(), first, "COD"), 4);
    EXPECT_EQ(lists::RecordNumber(sr->model(), second, "COD"), 5);
    EXPECT_TRUE(messenger.messages.empty() && host.messages.messages.empty());
}

TEST_F(GroupsTest, EditingAGroupInFlatViewRenamesItAndKeepsItsPlace)
{
    host.groupView = false;
    ListWindow *sr = ListWindow::Execute(host, {QStringLiteral("SR")});
    ASSERT_NE(sr, nullptr);
    ASSERT_GE(sr->model().goToRecNo(groupB), 0);
    sr->OpenOrChoose(); // a double click on the group row
    auto *dialog = qobject_cast<lists::TFormAddFolder *>(host.childWindows().back());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Править группу \"Расчетный стол\"");
    EXPECT_EQ(dialog->codeEdit()->displayText(), "2");
    dialog->nameEdit()->setText(QStringLiteral("Расчеты"));
    dialog->BitBtn1Click();
    sr->FormActivate();
    EXPECT_EQ(sr->model().currentRecNo(), groupB);
    EXPECT_EQ(sr->model().recordText(groupB, "FAM").trimmed(), "Расчеты");
    EXPECT_EQ(lists::RecordNumber(sr->model(), groupB, "PARENT"), 1) << "still inside A";

    // A group another workstation holds is not renamed, and the message names it.
    Station other;
    ASSERT_EQ(other.ask("lock " + table("SPRRAB") + " " + std::to_string(groupB)), "ok");
    EXPECT_EQ(lists::RenameGroup(dm, QStringLiteral("SR"), groupB, QStringLiteral("Z")), 0u);
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_TRUE(messenger.messages[0].text.contains("Расчеты"))
        << messenger.messages[0].text.toStdString();
    EXPECT_EQ(sr->model().recordText(groupB, "FAM").trimmed(), "Расчеты");
}

} // namespace
} // namespace liststest

// ---- "Перенести в группу" ----

namespace liststest {
namespace {

using lists::TFormMoveInFolder;

class MoveTest : public GroupsTest
{
protected:
    uint32_t employee(int tn)
    {
        return sr->model().findRecNo(QStringLiteral("SR_1"),
                                     common::PadLeft(QString::number(tn), 6), true);
    }
    QString tnOf(uint32_t recNo) { return sr->model().recordText(recNo, "TN").trimmed(); }
    qint64 parentOf(uint32_t recNo) { return lists::RecordNumber(sr->model(), recNo, "PARENT"); }

    // Ctrl+G on the row: the move window, or nullptr.
    TFormMoveInFolder *moveWindow(uint32_t recNo)
    {
        EXPECT_GE(sr->model().goToRecNo(recNo), 0);
        const int before = int(host.childWindows().size());
        QTest::keyClick(sr->grid(), Qt::Key_G, Qt::ControlModifier);
        if (int(host.childWindows().size()) == before)
            return nullptr;
        return qobject_cast<TFormMoveInFolder *>(host.childWindows().back());
    }
    static QStringList children(const QTreeWidgetItem *node)
    {
        QStringList out;
        for (int i = 0; i < node->childCount(); ++i)
            out << node->child(i)->text(0);
        return out;
    }
    static QTreeWidgetItem *node(TFormMoveInFolder &w, const QString &name)
    {
        const auto found = w.tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found[0];
    }
    // Chooses the group (the list's title for the root) and presses "OK"; whether it closed.
    static bool choose(TFormMoveInFolder &w, const QString &name)
    {
        QPointer<TFormMoveInFolder> alive(&w);
        QTreeWidgetItem *target = node(w, name);
        EXPECT_NE(target, nullptr) << name.toStdString();
        w.tree()->setCurrentItem(target);
        w.BitBtn1Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return alive.isNull();
    }
    void SetUp() override
    {
        groupC = append("SPRRAB", {{{"COD", "3"}, {"FAM", "Склад"}, {"IS_FOLDER", "1"}}})[0];
        sr = ListWindow::Execute(host, {QStringLiteral("SR")});
        ASSERT_NE(sr, nullptr);
    }

    ListWindow *sr = nullptr;
    uint32_t groupC = 0;
};

// Which groups the tree offers for each kind of row: only groups, never the moved group or
// anything inside it, with an expand mark only where sub-groups are offered.
TEST_F(MoveTest, TheTreeOffersOnlyGroupsOutsideTheMovedOne)
{
    struct Case
    {
        const char *what;
        uint32_t row;
        uint32_t enter; // the group the list shows, 0 the root
        const char *label;
        QStringList top;  // the root's children
        bool aExpandMark; // A shows its sub-group B
        QStringList inA;  // after expanding A
    };
    const Case cases[] = {
        {"an employee at the root",
         employee(1001),
         0,
         "Сотрудник \"",
         {"Бухгалтерия", "Склад"},
         true,
         {"Расчетный стол"}},
        {"group A", groupA, 0, "Группа \"Бухгалтерия\"", {"Склад"}, false, {}},
        {"group B inside A",
         groupB,
         groupA,
         "Группа \"Расчетный стол\"",
         {"Бухгалтерия", "Склад"},
         false,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sr->PathItemClick(0);
        if (c.enter)
            enter(*sr, c.enter);
        TFormMoveInFolder *w = moveWindow(c.row);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), "Перенести в группу");
        EXPECT_TRUE(w->label()->text().startsWith(c.label)) << w->label()->text().toStdString();
        ASSERT_EQ(w->tree()->topLevelItemCount(), 1);
        QTreeWidgetItem *root = w->tree()->topLevelItem(0);
        EXPECT_EQ(root->text(0), "Список сотрудников");
        EXPECT_EQ(children(root), c.top);
        if (QTreeWidgetItem *a = node(*w, "Бухгалтерия")) {
            EXPECT_EQ(a->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator, c.aExpandMark);
            a->setExpanded(true);
            EXPECT_EQ(children(a), c.inA);
        }
        EXPECT_EQ(node(*w, "Склад")->childIndicatorPolicy(),
                  QTreeWidgetItem::DontShowIndicatorWhenChildless);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(messenger.messages.empty());
}

// The employee's label names him in full; "Раскрыть весь список" reads every level.
TEST_F(MoveTest, LabelAndExpandingEveryLevel)
{
    const uint32_t row = employee(1001);
    const QString name = QStringList{sr->model().recordText(row, "FAM").trimmed(),
                                     sr->model().recordText(row, "IMIA").trimmed(),
                                     sr->model().recordText(row, "OTCH").trimmed()}
                             .join(' ');
    TFormMoveInFolder *w = moveWindow(row);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->label()->text(), "Сотрудник \"" + name + "\"");
    w->findChild<QPushButton *>(QStringLiteral("RzBitBtnOpen"))->click();
    QTreeWidgetItem *b = node(*w, "Расчетный стол");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->parent()->isExpanded());
    EXPECT_EQ(TFormMoveInFolder::itemOf(b).cod, 2);
    EXPECT_EQ(TFormMoveInFolder::itemOf(b).recNo, groupB);
    w->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
    EXPECT_FALSE(b->parent()->isExpanded());
    EXPECT_FALSE(w->tree()->topLevelItem(0)->isExpanded());
    w->close();

    // A damaged base: a second group with A's code, stored inside A, would hold itself for
    // ever. Expanding every level still ends.
    Station other;
    ASSERT_EQ(other.ask("append " + table("SPRRAB") + " COD=1|FAM=Дубль|PARENT=1|IS_FOLDER=1")
                  .substr(0, 3),
              "ok ");
    w = moveWindow(row);
    ASSERT_NE(w, nullptr);
    w->ExpandAll();
    int nodes = 0;
    for (QTreeWidgetItemIterator it(w->tree()); *it; ++it)
        ++nodes;
    EXPECT_LT(nodes, 12);
    EXPECT_NE(node(*w, "Дубль"), nullptr);
}

// Opening a node or the whole tree reads levels but leaves the selection where the user put it,
// so "OK" moves the row into the group he chose.
TEST_F(MoveTest, ExpandingKeepsTheUsersChoice)
{
    struct Case
    {
        const char *what;
        const char *chosen;
        bool all; // "Раскрыть весь список", else the node A opened
        qint64 parent;
    } cases[] = {
        {"the root, then A opened", "Список сотрудников", false, 0},
        {"the root, then every level", "Список сотрудников", true, 0},
        {"Склад, then every level", "Склад", true, 3},
    };
    const uint32_t row = employee(1003);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The list shows the group the employee is in now.
        sr->FormActivate();
        sr->PathItemClick(0);
        if (parentOf(row) == 2) {
            enter(*sr, groupA);
            enter(*sr, groupB);
        } else if (parentOf(row) == 3) {
            enter(*sr, groupC);
        }
        TFormMoveInFolder *w = moveWindow(row);
        ASSERT_NE(w, nullptr);
        QTreeWidgetItem *chosen = node(*w, QString::fromUtf8(c.chosen));
        ASSERT_NE(chosen, nullptr);
        w->tree()->setCurrentItem(chosen);
        if (c.all)
            w->findChild<QPushButton *>(QStringLiteral("RzBitBtnOpen"))->click();
        else
            node(*w, "Бухгалтерия")->setExpanded(true);
        ASSERT_NE(node(*w, "Расчетный стол"), nullptr) << "the level was read";
        EXPECT_EQ(w->tree()->currentItem(), chosen);
        QPointer<TFormMoveInFolder> alive(w);
        w->BitBtn1Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
        EXPECT_EQ(parentOf(row), c.parent);
    }
    EXPECT_TRUE(messenger.messages.empty());
}

// After the move the list stands on the row that followed the moved one, the previous one for
// the last row; the only row of a group leaves it empty.
TEST_F(MoveTest, AMovedRowLeavesTheListOnItsNeighbour)
{
    struct Case
    {
        const char *what;
        int tn;
        std::vector<uint32_t> path; // the groups entered from the root
        const char *target;
        qint64 parent;
        const char *standsOn; // empty: no row left
    };
    const Case cases[] = {
        {"a middle row into A", 1004, {}, "Бухгалтерия", 1, "1005"},
        {"the last row into A", 1025, {}, "Бухгалтерия", 1, "1024"},
        {"the only row of B to the root", 1003, {groupA, groupB}, "Список сотрудников", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sr->PathItemClick(0);
        for (const uint32_t group : c.path)
            enter(*sr, group);
        const uint32_t row = employee(c.tn);
        TFormMoveInFolder *w = moveWindow(row);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(sr->model().currentRecNo(), row) << "the list stays on the row meanwhile";
        w->ExpandAll();
        EXPECT_TRUE(choose(*w, QString::fromUtf8(c.target)));
        EXPECT_EQ(parentOf(row), c.parent);
        sr->FormActivate();
        if (*c.standsOn) {
            EXPECT_EQ(tnOf(sr->model().currentRecNo()), c.standsOn);
            EXPECT_LT(sr->model().goToRecNo(row), 0) << "moved out of the rows shown";
        } else {
            EXPECT_EQ(sr->model().RowCount(), 0);
            EXPECT_EQ(sr->countLabel()->text(), "0");
        }
    }
    sr->PathItemClick(0);
    EXPECT_GE(sr->model().goToRecNo(employee(1003)), 0) << "back at the root";
    EXPECT_TRUE(messenger.messages.empty());
}

// A group never goes into itself or its own sub-group, nor into a group deleted meanwhile; a
// row another workstation holds is not moved, and the message names it. Nothing is written
// and the window stays open.
TEST_F(MoveTest, RefusedMovesWriteNothing)
{
    const uint32_t e1004 = employee(1004);
    struct Case
    {
        const char *what;
        uint32_t row;
        qint64 target;
        const char *message;
    };
    const Case cases[] = {
        {"A into A", groupA, 1, "Нельзя перенести папку саму в себя!!!"},
        {"A into its sub-group B", groupA, 2, "Нельзя перенести папку саму в себя!!!"},
        {"an employee into a group that is gone", e1004, 77,
         "Выбранной группы больше нет. Перенос не выполнен."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        messenger.messages.clear();
        lists::GroupMove move(dm, QStringLiteral("SR"), c.row);
        ASSERT_TRUE(move.open());
        const qint64 before = parentOf(c.row);
        EXPECT_FALSE(move.Move(c.target));
        ASSERT_EQ(messenger.messages.size(), 1u);
        EXPECT_EQ(messenger.messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(parentOf(c.row), before);
    }

    // In the window: the target chosen, another workstation holding the row.
    const QString name = sr->model().recordText(e1004, "FAM").trimmed();
    Station other;
    ASSERT_EQ(other.ask("lock " + table("SPRRAB") + " " + std::to_string(e1004)), "ok");
    env.settings().lockWaitMs = 200;
    messenger.messages.clear();
    TFormMoveInFolder *w = moveWindow(e1004);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(choose(*w, QStringLiteral("Склад"))) << "the window stays open";
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_TRUE(messenger.messages[0].text.contains(name))
        << messenger.messages[0].text.toStdString();
    EXPECT_EQ(parentOf(e1004), 0);
    EXPECT_EQ(dm.ReselectRow, 0);
}

// Two workstations making a group at once: the other holds the header lock with the code it
// read and appends its group under it; this one waits and takes the next code.
TEST_F(MoveTest, TwoWorkstationsMakingGroupsAtOnceGetTwoCodes)
{
    Station other;
    ASSERT_EQ(other.ask("hold " + table("SPRRAB")), "held");
    env.settings().lockWaitMs = 10000;
    uint32_t mine = 0;
    std::thread making(
        [&] { mine = lists::CreateGroup(dm, QStringLiteral("SR"), 0, QStringLiteral("Мой")); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(other.ask("append COD=4|IS_FOLDER=1|FAM=Чужой").substr(0, 3), "ok ");
    making.join();
    ASSERT_GT(mine, 0u);
    EXPECT_EQ(lists::RecordNumber(sr->model(), mine, "COD"), 5);
    EXPECT_TRUE(messenger.messages.empty());
}

} // namespace
} // namespace liststest

// ---- the demonstration base grouped by hand ----

namespace liststest {
namespace {

// "Создать группу" «Бухгалтерия» at the root of the shipped base, 1002 and 1003 moved into it
// through the windows: the root shows the group and the other 23, the group its two employees
// with the cells they had, flat view all; a document printed inside the group is for the row
// stood on.
TEST_F(DemoCopyTest, ABookkeepingGroupMadeAndFilledThroughTheWindows)
{
    QString printedFor;
    host.serviceSet.provide({.PrintEmployeeDocument = [&](int) {
        printedFor = dm.CurrentKey;
        return true;
    }});
    ListWindow *sr = ListWindow::Execute(host, {QStringLiteral("SR")});
    ASSERT_NE(sr, nullptr);
    ASSERT_EQ(sr->model().RowCount(), 25);
    const auto recNoOf = [&](const char *tn) {
        return sr->model().findRecNo(QStringLiteral("SR_1"), common::PadLeft(tn, 6), true);
    };
    const auto cells = [&](uint32_t recNo) {
        QStringList out;
        const int row = sr->model().goToRecNo(recNo);
        for (int c = 0; row >= 0 && c < sr->model().columnCount(); ++c)
            out << sr->model().data(sr->model().index(row, c)).toString();
        return out;
    };
    const QStringList shipped1002 = cells(recNoOf("1002")), shipped1003 = cells(recNoOf("1003"));
    ASSERT_FALSE(shipped1002.isEmpty());

    QTest::keyClick(sr->grid(), Qt::Key_Insert, Qt::ControlModifier);
    auto *dialog = qobject_cast<lists::TFormAddFolder *>(host.childWindows().back());
    ASSERT_NE(dialog, nullptr);
    dialog->nameEdit()->setText(QStringLiteral("Бухгалтерия"));
    dialog->BitBtn1Click();
    sr->FormActivate();
    const uint32_t group = sr->model().currentRecNo();
    EXPECT_EQ(sr->model().recordText(group, "FAM").trimmed(), "Бухгалтерия");

    for (const char *tn : {"1002", "1003"}) {
        SCOPED_TRACE(tn);
        ASSERT_GE(sr->model().goToRecNo(recNoOf(tn)), 0);
        sr->button(QStringLiteral("SbMoveFolder"))->click();
        auto *move = qobject_cast<lists::TFormMoveInFolder *>(host.childWindows().back());
        ASSERT_NE(move, nullptr);
        const auto found = move->tree()->findItems(QStringLiteral("Бухгалтерия"),
                                                   Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        move->tree()->setCurrentItem(found[0]);
        move->BitBtn1Click();
        sr->FormActivate();
    }

    const QStringList root = rows(*sr);
    ASSERT_EQ(root.size(), 24);
    EXPECT_EQ(root[0], "Бухгалтерия");
    EXPECT_FALSE(root.contains("1002") || root.contains("1003"));
    enter(*sr, group);
    EXPECT_EQ(sr->pathCaptions(), QStringList({"Список сотрудников", "Бухгалтерия"}));
    EXPECT_EQ(rows(*sr), QStringList({"1002", "1003"}));
    EXPECT_EQ(cells(recNoOf("1002")), shipped1002);
    EXPECT_EQ(cells(recNoOf("1003")), shipped1003);

    ASSERT_GE(sr->model().goToRecNo(recNoOf("1003")), 0);
    QMenu *reports = sr->button(QStringLiteral("SBrasSR"))->menu();
    ASSERT_TRUE(reports && !reports->actions().isEmpty());
    reports->actions().first()->trigger();
    EXPECT_EQ(printedFor, "1003");

    sr->button(QStringLiteral("SbOkFolder"))->click();
    EXPECT_EQ(sr->model().RowCount(), 26) << "25 employees and the group";
    EXPECT_TRUE(messenger.messages.empty() && host.messages.messages.empty());
}

} // namespace
} // namespace liststest

namespace liststest {
namespace {

// The timesheet shows the same employees and groups: its move window is captioned with its
// own title and writes the same PARENT.
TEST_F(MoveTest, TheTimesheetMovesItsEmployeesToo)
{
    ListWindow *tab = ListWindow::Execute(host, {QStringLiteral("TAB")});
    ASSERT_NE(tab, nullptr);
    const uint32_t row = employee(1001);
    ASSERT_GE(tab->model().goToRecNo(row), 0);
    tab->menu(QStringLiteral("PopupMenuDoc"))
        ->findChild<QAction *>(QStringLiteral("ItemMoveFolder"))
        ->trigger();
    auto *w = qobject_cast<TFormMoveInFolder *>(host.childWindows().back());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->tree()->topLevelItem(0)->text(0), "Табельные данные");
    EXPECT_TRUE(choose(*w, QStringLiteral("Склад")));
    EXPECT_EQ(parentOf(row), 3);
}

} // namespace
} // namespace liststest
