// The report and algorithm list window offscreen, on a small MASSOT made by the test: the
// buttons on each kind of row, the caption inside a group, the keys, the "Новый" and "Группа"
// dialogs, picker mode, and activation.
#include "../base_fixture.h"
#include "list_fixture.h"

#include "reports/definitions/definition_record.h"
#include "reports/list/definition_editor_hook.h"
#include "reports/list/definition_list_window.h"
#include "reports/list/list_dialogs.h"

#include "fake_window_host.h"
#include "gui/child_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace reports;
using common::DialogResult;
using common::MessageKind;

namespace {

using reportstest::massotRow;

// A window of another subsystem with an edit box that a picker fills.
class CallerWindow : public gui::ChildWindow
{
public:
    // The picker test asks for this window as "formcaller", so it also shows that a caller is
    // found whatever the case of its form id.
    CallerWindow() : gui::ChildWindow(QStringLiteral("FormCaller"))
    {
        auto *box = new QVBoxLayout(this);
        other = new QLineEdit;
        edit = new QLineEdit;
        box->addWidget(other);
        box->addWidget(edit);
    }
    // Stands first in the layout and must stay empty: a picker that wrote to the window's first
    // edit box, not the one it was given, would be caught here.
    QLineEdit *other;
    QLineEdit *edit;
};

// Each test starts from five MASSOT rows and drives the real window through its grid, actions and
// click handlers. The host hands the window the base fixture's dm and records its messages, whose
// answers a test scripts before the step that asks.
class DefinitionListWindowTest : public reportstest::ReportsBaseTest
{
protected:
    void SetUp() override
    {
        ReportsBaseTest::SetUp();
        host.dm = &dm;
        // At the top level the reports show three rows, since "Стаж" has group 10, the number of
        // "Кадры", and appears only inside it. The one algorithm carries the system identifier the
        // picker test expects. A failed append ends SetUp, and the test body is then not run.
        for (const ReportDefinition &d :
             {massotRow("OT", "SR", 1, 1, QStringLiteral("Список")),
              massotRow("OT", "GRU", 10, 2, QStringLiteral("Кадры")),
              massotRow("OT", "SR", 3, 3, QStringLiteral("Стаж"), 10),
              massotRow("OT", "DOC", 4, 4, QStringLiteral("-")),
              massotRow("RAS", "SR", 1, 1, QStringLiteral("Аванс"), 0, QStringLiteral("АВАНС"))})
            ASSERT_GT(AppendDefinition(dm, d), 0);
    }
    void TearDown() override
    {
        // The hook outlives a test, while the one set in the buttons test captures a local vector
        // by reference; left in place, it would refer to a destroyed object.
        SetDefinitionEditor({});
        // The windows go here, while the host and dm they work with still exist.
        qDeleteAll(host.childWindows());
    }
    TFormListOffOt *openList(const QString &kind)
    {
        // Open hands back no window here, so the window is looked up among the host's children by
        // form id and by key, which is the kind. The form id check is what makes the cast below
        // valid.
        TFormListOffOt::Open(host, kind);
        for (gui::ChildWindow *w : host.childWindows())
            if (w->formId() == QLatin1String("FormListOffOt") && w->windowKey() == kind)
                return static_cast<TFormListOffOt *>(w);
        return nullptr;
    }
    // An ASSERT leaves only this helper, so after a missing row the test goes on with the old
    // selection, already marked as failed.
    static void select(TFormListOffOt &w, const QString &name)
    {
        const int i = reportstest::rowNamed(w.list(), name);
        ASSERT_GE(i, 0) << "no row " << name.toStdString();
        // Goes through the view, as a click would, so the window itself has to pass the new row on
        // to its list. Column 2 holds the name.
        w.grid()->setCurrentIndex(w.grid()->model()->index(i, 2));
    }
    static std::vector<bool> buttons(const TFormListOffOt &w)
    {
        // The order of the flags in the expectations: new, copy, open, delete, up, down.
        return {w.newAction()->isEnabled(),  w.copyAction()->isEnabled(),
                w.openAction()->isEnabled(), w.deleteAction()->isEnabled(),
                w.upAction()->isEnabled(),   w.downAction()->isEnabled()};
    }
    static void key(TFormListOffOt &w, Qt::Key k) { QTest::keyClick(w.grid(), k); }

    gui::FakeWindowHost host;
};

TEST_F(DefinitionListWindowTest, ButtonsFollowTheCurrentRowAndTheCaptionTheGroup)
{
    std::vector<int> opened;
    TFormListOffOt *w = openList(QStringLiteral("ot"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Список отчетов"));
    EXPECT_EQ(w->helpTopic(), QStringLiteral("zarotlist.htm"));
    EXPECT_FALSE(w->chooseAction()->isVisible());
    ASSERT_EQ(w->grid()->model()->rowCount(), 3);
    EXPECT_EQ(w->grid()->model()->headerData(2, Qt::Horizontal).toString(),
              QStringLiteral("Наименование"));

    // Without the definition editor a definition does not open.
    select(*w, QStringLiteral("Список"));
    EXPECT_EQ(buttons(*w), (std::vector<bool>{true, true, false, true, true, true}));
    SetDefinitionEditor([&](gui::WindowHost &, int recNo) { opened.push_back(recNo); });
    // The buttons are worked out again on activation; the check after it relies on this call to
    // notice the editor just set.
    w->activated();
    EXPECT_EQ(buttons(*w), (std::vector<bool>{true, true, true, true, true, true}));
    key(*w, Qt::Key_F4);
    ASSERT_EQ(opened.size(), 1u);
    // The editor gets the record number, not the position in the grid.
    EXPECT_EQ(opened[0], w->list().rows()[0].recNo);

    // A separator can be deleted and moved, but there is nothing in it to open or copy.
    select(*w, QStringLiteral("-"));
    EXPECT_EQ(buttons(*w), (std::vector<bool>{true, false, false, true, true, true}));
    // A group opens without the definition editor's help, in its own dialog, but cannot be copied.
    select(*w, QStringLiteral("Кадры"));
    EXPECT_EQ(buttons(*w), (std::vector<bool>{true, false, true, true, true, true}));

    // Enter on the group goes into it: the back row first, on which only "Новый" is left.
    key(*w, Qt::Key_Return);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Список отчетов группа \"Кадры\""));
    ASSERT_EQ(w->grid()->model()->rowCount(), 2);
    EXPECT_EQ(w->grid()->currentIndex().row(), 0);
    EXPECT_EQ(buttons(*w), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_FALSE(
        w->grid()->model()->data(w->grid()->model()->index(0, 0), Qt::DecorationRole).isNull());
    key(*w, Qt::Key_Return);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Список отчетов"));
    // Leaving puts the cursor back on the group just left, row 1, not at the top of the list.
    EXPECT_EQ(w->grid()->currentIndex().row(), 1);

    // A second command brings the open list forward; the algorithms get their own.
    EXPECT_EQ(openList(QStringLiteral("ot")), w);
    TFormListOffOt *algorithms = openList(QStringLiteral("ras"));
    ASSERT_TRUE(algorithms);
    EXPECT_NE(algorithms, w);
    EXPECT_EQ(algorithms->windowTitle(), QStringLiteral("Список алгоритмов"));
    EXPECT_EQ(algorithms->helpTopic(), QStringLiteral("zarraslist.htm"));
    EXPECT_EQ(host.childWindows().size(), 2);
}

TEST_F(DefinitionListWindowTest, KeysCopyDeleteAndMoveTheCurrentRow)
{
    TFormListOffOt *w = openList(QStringLiteral("ot"));
    ASSERT_TRUE(w);
    select(*w, QStringLiteral("Список"));
    key(*w, Qt::Key_Down);
    EXPECT_EQ(w->list().currentRow()->NAMEOT, QStringLiteral("Кадры"));
    // "Кадры" goes from row 1 to row 0, changing places with "Список", and the cursor goes with
    // it.
    w->moveUpClicked();
    EXPECT_EQ(w->list().rows()[0].NAMEOT, QStringLiteral("Кадры"));
    EXPECT_EQ(w->grid()->currentIndex().row(), 0);

    // Delete asks at the current row; "Нет" keeps it.
    select(*w, QStringLiteral("-"));
    host.messages.scriptAnswer(DialogResult::No);
    key(*w, Qt::Key_F8);
    ASSERT_EQ(host.messages.messages.size(), 1u);
    EXPECT_EQ(host.messages.messages[0].control, w->grid()->viewport());
    EXPECT_LT(host.messages.messages[0].dy, 0); // the tip on the row, below the control's top
    EXPECT_EQ(w->grid()->model()->rowCount(), 3);
    // F8 and Delete lead to the same question; only this second one, answered yes, takes the count
    // from 3 to 2.
    host.messages.scriptAnswer(DialogResult::Yes);
    key(*w, Qt::Key_Delete);
    EXPECT_EQ(w->grid()->model()->rowCount(), 2);

    select(*w, QStringLiteral("Список"));
    // The copy keeps the name, so only the record number can tell it from its source.
    const int source = w->list().currentRow()->recNo;
    host.messages.scriptAnswer(DialogResult::Yes);
    w->copyAction()->trigger();
    ASSERT_EQ(w->grid()->model()->rowCount(), 3);
    EXPECT_EQ(w->list().currentRow()->NAMEOT, QStringLiteral("Список"));
    EXPECT_NE(w->list().currentRow()->recNo, source);
    EXPECT_EQ(w->grid()->currentIndex().row(), w->list().current());
}

TEST_F(DefinitionListWindowTest, TheNewDialogWritesItsRowAndRefusesAnEmptyName)
{
    TFormListOffOt *w = openList(QStringLiteral("ot"));
    ASSERT_TRUE(w);
    select(*w, QStringLiteral("Кадры"));
    key(*w, Qt::Key_Return); // into the group
    key(*w, Qt::Key_F2);
    // The dialog deletes itself after closing, and a QPointer then turns null, which the checks
    // below use to see that it has gone.
    QPointer<TFormOtNew> d = w->newDialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Новый"));
    EXPECT_EQ(d->whatBox()->count(), 2); // no group inside a group
    EXPECT_EQ(d->typeBox()->currentText(), QStringLiteral("Список работников"));
    EXPECT_FALSE(d->copyBox()->isEnabled()); // the back row is current

    d->nameEdit()->clear();
    // A refusal returns false and leaves the dialog open for the user to correct the name.
    EXPECT_FALSE(d->continueClicked());
    EXPECT_EQ(host.messages.texts(MessageKind::Error),
              std::vector<QString>{"Не указано имя Отчета или группы!!!"});
    ASSERT_TRUE(d);

    d->nameEdit()->setText(QStringLiteral("Отпуска"));
    d->typeBox()->setCurrentIndex(3);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it to make the dialog take the new kind.
    emit d->typeBox()->activated(3);
    EXPECT_EQ(d->form().kind(), QStringLiteral("SUM"));
    // The message is read only if the check fails, and the earlier refusal guarantees that there
    // is a last one.
    EXPECT_TRUE(d->continueClicked()) << host.messages.messages.back().text.toStdString();
    // No event loop runs in the test, so the pending deletion has to be delivered by hand before
    // the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d);
    ASSERT_EQ(w->grid()->model()->rowCount(), 3); // the back row, "Стаж" and the new one
    const ListRow *made = w->list().currentRow();
    ASSERT_TRUE(made);
    // The new row takes its group, 10, from where the list stood when the dialog opened.
    EXPECT_EQ(std::tuple(made->NAMEOT, made->ID_OT, made->ID_GR),
              std::tuple(QString("Отпуска"), QString("SUM"), 10));

    // A separator: the name is "-" and cannot be changed.
    key(*w, Qt::Key_Insert);
    d = w->newDialog();
    ASSERT_TRUE(d);
    // Index 1 of the two choices left inside a group is the separator.
    d->whatBox()->setCurrentIndex(1);
    emit d->whatBox()->activated(1);
    EXPECT_EQ(d->nameEdit()->text(), QStringLiteral("-"));
    EXPECT_FALSE(d->nameEdit()->isEnabled());
    EXPECT_FALSE(d->typeBox()->isEnabled());
    // Esc closes without writing.
    QTest::keyClick(d, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d);
    EXPECT_EQ(w->grid()->model()->rowCount(), 3);
}

TEST_F(DefinitionListWindowTest, TheGroupDialogRenamesTheGroup)
{
    TFormListOffOt *w = openList(QStringLiteral("ot"));
    ASSERT_TRUE(w);
    select(*w, QStringLiteral("Кадры"));
    // Opening a group brings up its dialog, whereas Enter on the same row goes into it.
    w->openClicked();
    QPointer<TFormOtEditGroup> d = w->groupDialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->nameEdit()->text(), QStringLiteral("Кадры"));
    EXPECT_EQ(d->nppEdit()->value(), 2);
    EXPECT_TRUE(d->mainMenuBox()->isChecked());
    d->nameEdit()->setText(QStringLiteral("Персонал"));
    d->nppEdit()->setValue(9);
    d->mainMenuBox()->setChecked(false);
    EXPECT_TRUE(d->continueClicked());
    // Order number 9 is past the separator's 4, so the group is now the last row shown. Reading it
    // through dm checks what was written to the base, not what the dialog holds.
    const std::optional<ReportDefinition> group = LoadDefinition(dm, w->list().rows().back().recNo);
    ASSERT_TRUE(group);
    EXPECT_EQ(std::tuple(group->NAMEOT, group->NPP, group->MAIN_MENU),
              std::tuple(QString("Персонал"), qint64(9), false));
    EXPECT_EQ(w->list().currentRow()->NAMEOT, QStringLiteral("Персонал"));
}

TEST_F(DefinitionListWindowTest, APickerPutsTheSystemIdentifierIntoItsCallersEdit)
{
    auto *caller = new CallerWindow;
    caller->showInHost(host);
    QPointer<TFormListOffOt> w = TFormListOffOt::Execute(
        host, QStringLiteral("ras"), QStringLiteral("formcaller"), caller->edit);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->chooseAction()->isVisible());
    // No row is selected first: the only algorithm is already current when the list opens.
    w->chooseAction()->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    // The identifier "АВАНС" goes in, not the row's name "Аванс".
    EXPECT_EQ(caller->edit->text(), QStringLiteral("АВАНС"));
    EXPECT_TRUE(caller->other->text().isEmpty());

    // The caller gone: the list just closes.
    w = TFormListOffOt::Execute(host, QStringLiteral("ras"), QStringLiteral("FormGone"),
                                caller->other);
    ASSERT_TRUE(w);
    w->chooseClicked();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_TRUE(caller->other->text().isEmpty());
    EXPECT_TRUE(host.messages.messages.empty());
}

TEST_F(DefinitionListWindowTest, ActivationReadsTheRowsAgainAndSelectsTheRowOpened)
{
    // An editor that does nothing is enough to let the definition open.
    SetDefinitionEditor([](gui::WindowHost &, int) {});
    TFormListOffOt *w = openList(QStringLiteral("ot"));
    ASSERT_TRUE(w);
    select(*w, QStringLiteral("Список"));
    const int opened = w->list().currentRow()->recNo;
    w->openClicked();
    // Meanwhile another window adds a row; the list sees it when it is active again.
    ASSERT_GT(AppendDefinition(dm, massotRow("OT", "SUM", 7, 0, QStringLiteral("Новый свод"))), 0);
    // Moves the cursor off the opened row, so that the check below can tell a return to that row
    // from a cursor that merely stayed put.
    select(*w, QStringLiteral("-"));
    w->activated();
    EXPECT_EQ(w->grid()->model()->rowCount(), 4);
    // Compared by record number, because the added row may shift positions.
    EXPECT_EQ(w->list().currentRow()->recNo, opened);
    EXPECT_EQ(w->grid()->currentIndex().row(), w->list().current());
}

} // namespace
