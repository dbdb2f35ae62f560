// The administration window and its catalogue: which rows each tab lists, the arguments each tab
// opens the object editor with, and the operator whose form the editor works on.
#include "object_fixture.h"

#include <QComboBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace objectstest {
namespace {

using lists::AdminTab;
using AdminTest = ObjectTest;

QStringList names(const lists::CatalogueRows &rows)
{
    QStringList list;
    for (int i = 0; i < rows.count(); ++i)
        list.append(rows.row(i).imrec);
    return list;
}

TEST_F(AdminTest, EachTabListsItsKindsOfObjects)
{
    // Rows that no tab lists: another type that begins like a listed one, and a deleted book.
    append("SYSFILE", {{"IMREC", "SPRX"}, {"TYPE", "SPRUSER"}, {"NAME", "Чужой"}});
    const uint32_t gone =
        append("SYSFILE", {{"IMREC", "OLD"}, {"TYPE", "SPR"}, {"NAME", "Старый"}});
    {
        auto t = open("SYSFILE");
        t->goTo(gone);
        t->remove();
    }
    const struct
    {
        AdminTab tab;
        QStringList listed;
    } cases[] = {
        {AdminTab::Books, {"SR", "PSR", "VOP", "PRM"}},
        {AdminTab::Enumerations, {"NC", "DOLJ", "ZT"}},
        {AdminTab::Journals, {"ARC", "JUR1"}},
        {AdminTab::HrOrders,
         {"ПРИЕМ", "ПЕРЕВОД", "ОТПУСК", "УВОЛЬНЕНИЕ", "КОМАНДИРОВКА", "ПО ПРЕДПРИЯТИЮ", "ШТАТ"}},
    };
    for (const auto &c : cases) {
        lists::CatalogueRows rows(dm, c.tab);
        ASSERT_TRUE(rows.open());
        EXPECT_EQ(names(rows), c.listed) << int(c.tab);
        EXPECT_EQ(rows.headerData(0, Qt::Horizontal).toString(), "Название");
    }
    // The sort orders the tab by name.
    lists::CatalogueRows books(dm, AdminTab::Books);
    ASSERT_TRUE(books.open());
    books.sortByName();
    EXPECT_EQ(names(books), (QStringList{"VOP", "PRM", "SR", "PSR"}));
    for (const auto &m : messages().messages)
        ADD_FAILURE() << m.text.toStdString();
}

TEST_F(AdminTest, EditorArgumentsFollowTheTab)
{
    const lists::CatalogueRow book{1, "SR", "SPR", "Сотрудники"};
    const lists::CatalogueRow enumeration{5, "NC", "ENU", "Подразделения"};
    const lists::CatalogueRow journal{9, "JUR1", "JUR", "Больничные листы"};
    const lists::CatalogueRow order{12, "ОТПУСК", "KADRS", "Отпуск"};
    const struct
    {
        AdminTab tab;
        lists::CatalogueRow row;
        char mode;
        bool offered;
        const char *kind;
        const char *subKind;
        int recNo;
    } cases[] = {
        {AdminTab::Books, book, 'k', true, "SR", "", 0},
        {AdminTab::Books, book, 'n', false, "", "", 0},
        {AdminTab::Enumerations, enumeration, 'k', true, "NC", "", 5},
        {AdminTab::Enumerations, enumeration, 'n', true, "NC", "", 5},
        {AdminTab::Journals, journal, 'k', true, "JUR1", "", 9},
        {AdminTab::Journals, journal, 'n', false, "", "", 0},
        {AdminTab::HrOrders, order, 'k', true, "KADRS", "ОТПУСК", 0},
        {AdminTab::HrOrders, order, 'n', false, "", "", 0},
        {AdminTab::Books, lists::CatalogueRow{}, 'k', false, "", "", 0}, // an empty tab
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(int(c.tab)) + c.mode);
        const auto a = lists::ArgumentsFor(c.tab, QLatin1Char(c.mode), c.row, 7);
        ASSERT_EQ(a.has_value(), c.offered);
        if (!a)
            continue;
        EXPECT_EQ(a->mode, QLatin1Char(c.mode));
        EXPECT_EQ(a->kind, QString::fromUtf8(c.kind));
        EXPECT_EQ(a->subKind, QString::fromUtf8(c.subKind));
        EXPECT_EQ(a->recNo, c.recNo);
        EXPECT_EQ(a->oper, 7);
    }
    // The common form, the form of the chosen operator, and none chosen: the common rows.
    EXPECT_EQ(lists::FormOperator(0, 3), 0);
    EXPECT_EQ(lists::FormOperator(1, 3), 3);
    EXPECT_EQ(lists::FormOperator(1, 0), 0);
}

TEST_F(AdminTest, WindowOpensEditorsAndClosesOnEscape)
{
    append("USERS", {{"ID", "1"}, {"NAME", "supervisor"}});
    append("USERS", {{"ID", "4"}, {"NAME", "kassir"}});
    lists::AdminWindow *w = lists::AdminWindow::Execute(host);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Администрирование");
    EXPECT_EQ(w->helpTopic(), "zaradmin.htm");
    EXPECT_EQ(lists::AdminWindow::Execute(host), nullptr) << "an open window comes forward";
    EXPECT_EQ(host.broughtForward, w);

    // The operator look-up shows only for one operator's form and starts with none chosen.
    QComboBox *choice = w->formChoice();
    ASSERT_GT(w->operators()->count(), 1) << "the operators of USERS";
    choice->setCurrentIndex(1);
    EXPECT_FALSE(w->operators()->isHidden());
    EXPECT_EQ(w->formOperator(), 0);
    w->operators()->setCurrentIndex(2);
    EXPECT_EQ(w->operators()->currentText(), "kassir");
    EXPECT_EQ(w->formOperator(), 4);
    choice->setCurrentIndex(0);
    EXPECT_TRUE(w->operators()->isHidden());
    EXPECT_EQ(w->formOperator(), 0);

    // "Новый" on the books creates nothing; Enter on a book opens its editor.
    w->SbNewClick();
    EXPECT_EQ(host.childWindows().size(), 1);
    QTest::keyClick(w->grid(AdminTab::Books), Qt::Key_Return);
    ASSERT_EQ(host.childWindows().size(), 2);
    auto *editor = qobject_cast<lists::ObjectWindow *>(host.childWindows().last());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->arguments().kind, "SR");
    // A second command opens a second editor on the same object.
    w->SbEditClick();
    EXPECT_EQ(host.childWindows().size(), 3);

    QPointer<lists::AdminWindow> guard(w);
    EXPECT_TRUE(w->previewKey(w->grid(AdminTab::Books), Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

} // namespace
} // namespace objectstest
