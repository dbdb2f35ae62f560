// The groups of the employee list, offscreen in a fake host on a copy of the demonstration base
// with two groups added: A at the root holding 1002 and group B, and B holding 1003.
#include "../../common/qstring_printer.h"
#include "../list_fixture.h"

#include "lists/window/list_groups.h"
#include "lists/window/list_window.h"

#include "fake_window_host.h"

#include <QLabel>
#include <QLineEdit>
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
