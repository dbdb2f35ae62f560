// The groups of the employee list, offscreen in a fake host on a copy of the demonstration base
// with two groups added: A at the root holding 1002 and group B, and B holding 1003.
#include "../../common/qstring_printer.h"
#include "../list_fixture.h"

#include "lists/window/group_dialog.h"
#include "lists/window/list_groups.h"
#include "lists/window/list_window.h"

#include "fake_window_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace liststest {
namespace {

using lists::ListWindow;

const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("lists_groups_base_", testbase::writeDemoBase);
    return base.path();
}

class GroupsTest : public ListTest
{
protected:
    GroupsTest()
    {
        fs::remove_all(folder);
        fs::copy(demoBase(), folder, fs::copy_options::recursive);
        common::SetPayMonthProvider([] { return QStringLiteral("202512"); });
        host.dm = &dm;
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
    ~GroupsTest() override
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
        toggle->click(); // flat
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
