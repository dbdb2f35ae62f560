// The program settings window offscreen on the real main window: its command, the preview of the
// look on the main window, the base list with the entry dialog and the delete question, the
// edit-stop month, the keys, and a save that fails halfway.
#include "../test_app.h"
#include "settings_fixture.h"

#include "app/extras/help_services.h"
#include "app/login/operator_services.h"
#include "app/settings/settings_window.h"
#include "app/startup/base_entry_dialog.h"
#include "app/status_panel.h"
#include "app/window_panel.h"
#include "gui/button_edit.h"
#include "gui/services.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace settingstest;
using common::DialogResult;
using common::MessageKind;

namespace {

// Runs the settings window inside a shown main window and checks both what it stores and what it
// changes on the main window at once. SetUp() connects the base's data module, the recording
// messenger and the shell settings before the settings command is provided. Tests then open the
// window by its command, work its controls by object name and read the tables through stored() and
// listField(). Fields that the window should show are set before open(), because it reads them
// when it opens. A window that has been closed must not be used again, so reopen() hands back a
// new one.
class SettingsWindowTest : public SettingsBaseTest
{
protected:
    void SetUp() override
    {
        main = shownMainWindow();
        main->operatorServices().setDataModule(&dm);
        main->operatorServices().setMessenger(&messenger);
        main->helpServices().setShellSettings(&shell);
        app::ProvideSettingsCommand(*main);
    }
    void TearDown() override
    {
        // The child windows are closed while the main window and the base they work on still
        // exist.
        main->CloseChildWindows();
        main.reset();
    }

    // "Настройки" as the menu runs it; the open settings window.
    app::FormSet *open()
    {
        EXPECT_TRUE(main->runCommand(QStringLiteral("SetItemClick")));
        // Other kinds of child window are passed over. If none is a settings window, the failure
        // is noted and null returned, which the tests check before going on.
        for (gui::ChildWindow *child : main->childWindows())
            if (auto *w = qobject_cast<app::FormSet *>(child))
                return w;
        ADD_FAILURE() << "no settings window";
        return nullptr;
    }
    app::FormSet *reopen(app::FormSet *w)
    {
        w->close();
        // open() returns the first settings window it finds, so the closed one has to leave the
        // list before the command runs again.
        QCoreApplication::processEvents();
        return open();
    }
    template <class T> static T *control(app::FormSet *w, const char *name)
    {
        T *c = w->control<T>(QLatin1String(name));
        // A missing control is reported by its name, but the test is not stopped here. Callers use
        // the pointer straight away, so the name has to exist in the window.
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static void choose(app::FormSet *w, const char *combo, const char *text)
    {
        QComboBox *c = control<QComboBox>(w, combo);
        const int i = c->findText(QString::fromUtf8(text));
        // A failed assertion leaves only this helper and not the test that called it, and the
        // choice in the box then stays as it was.
        ASSERT_GE(i, 0) << text;
        c->setCurrentIndex(i);
    }
    static void click(app::FormSet *w, const char *name)
    {
        control<QAbstractButton>(w, name)->click();
    }

    std::unique_ptr<app::MainWindow> main;
};

TEST_F(SettingsWindowTest, TheCommandFollowsTheLevelAndOpensOneWindow)
{
    data::UserInfo &u = main->operatorServices().userInfo();
    u.loggedIn = true;
    // The two levels lie on either side of the border: level 2 may still use the command and level
    // 3 may not. A changed level takes effect on the menu through ApplyOperator().
    for (const auto &[level, enabled] : {std::pair{"2", true}, {"3", false}}) {
        u.UserLevel = QLatin1String(level);
        main->operatorServices().ApplyOperator();
        EXPECT_EQ(main->operatorServices().menus().action(QStringLiteral("SetItem"))->isEnabled(),
                  enabled)
            << level;
    }
    app::FormSet *w = open();
    ASSERT_TRUE(w);
    // Running the command again while the window is open must not add a second one.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(main->runCommand(QStringLiteral("SetItemClick")));
    EXPECT_EQ(main->childWindows().size(), 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Программные настройки"));
    EXPECT_EQ(main->HelpTopic(), QStringLiteral("zarsetup.htm"));
    EXPECT_EQ(w->pages()->currentIndex(), 0);
    EXPECT_EQ(w->pages()->tabText(2), QStringLiteral("Базы данных"));
}

TEST_F(SettingsWindowTest, CodesShowTheirNamesAndThePickerFillsThem)
{
    setStored("VOP1", "");
    app::FormSet *w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->vopEdit(0)->text().trimmed(), QStringLiteral("299"));
    EXPECT_EQ(w->vopNameEdit(0)->text(), QStringLiteral("Задолженность за предприятием"));
    // Without the lists' picker the buttons are off and codes are typed.
    EXPECT_FALSE(w->vopEdit(1)->buttonAction()->isEnabled());
    // The text is replaced by real key strokes, so the name beside the code has to follow the
    // typing. 777 is an unknown code and empties it.
    w->vopEdit(1)->selectAll();
    QTest::keyClicks(w->vopEdit(1), QStringLiteral("777"));
    EXPECT_EQ(w->vopNameEdit(1)->text(), QString());
    w->close();

    gui::Services::Handlers lists;
    QString askedKind;
    lists.PickRecord = [&askedKind](const gui::PickRequest &r) {
        askedKind = r.kind;
        r.target->setText(QStringLiteral("296"));
        return true;
    };
    main->services().provide(lists);
    w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->vopEdit(3)->buttonAction()->isEnabled());
    w->vopEdit(3)->buttonAction()->trigger();
    EXPECT_EQ(askedKind, QStringLiteral("VOP"));
    EXPECT_EQ(w->vopNameEdit(3)->text(), QStringLiteral("Начисления другого предприятия"));
    click(w, "BitBtnSave");
    EXPECT_EQ(stored("VOP4"), QStringLiteral("296"));
    // VOP1 was blank in the table and nobody touched it in this window, yet the save stores the
    // default 299 that was shown.
    EXPECT_EQ(stored("VOP1"), QStringLiteral("299"));
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(SettingsWindowTest, LookRulesAndThePreviewThatStaysUnsaved)
{
    setStored("HINT", "1");
    setStored("CORNER", "2");
    // The stored position is kept for comparison, since the changes below are meant to reach the
    // main window and not the table.
    const QString position = stored("PANELOR");
    app::FormSet *w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(main->hintMode(), 1);
    QComboBox *corner = control<QComboBox>(w, "ComboCorner");
    EXPECT_TRUE(corner->isEnabled());
    EXPECT_EQ(corner->currentText(), QStringLiteral("Внизу справа"));
    // Choosing the standard hints resets the corner, disables its box and is seen on the main
    // window at once, all before any save.
    click(w, "RadioHint0"); // "Стандартная"
    EXPECT_EQ(corner->currentText(), QStringLiteral("Нет"));
    EXPECT_FALSE(corner->isEnabled());
    EXPECT_EQ(main->hintMode(), 0);

    // The vertical direction can be chosen only with the panel at the left or right, so it starts
    // disabled for a panel at the bottom, opens with "Слева" and closes again with "Вверху".
    QAbstractButton *vertical = control<QAbstractButton>(w, "RadioPanelHv1");
    EXPECT_FALSE(vertical->isEnabled());
    choose(w, "ComboPanelOr", "Слева");
    EXPECT_TRUE(vertical->isEnabled());
    EXPECT_EQ(main->panelLayout().panelSide, app::PanelSide::Left);
    // The main window is laid out anew at once: the panel beside the window area.
    const QRect panel = main->windowPanel()->geometry();
    // QRect::right() is the last column inside the rectangle, hence the + 1. A panel from 0 with a
    // width of 150 ends at 149, and the window area starts at 150.
    EXPECT_EQ(main->mdiArea()->geometry().left(), panel.right() + 1);
    EXPECT_GT(panel.height(), panel.width());
    choose(w, "ComboPanelOr", "Вверху");
    EXPECT_FALSE(vertical->isEnabled());
    EXPECT_EQ(main->panelLayout().panelSide, app::PanelSide::Top);
    // bottom() counts in the same way, so the window area starts on the row right after the panel.
    EXPECT_EQ(main->mdiArea()->geometry().top(), main->windowPanel()->geometry().bottom() + 1);

    // "Закрыть": nothing stored, the panel keeps the preview, the hints come back.
    click(w, "BitBtnClose");
    QCoreApplication::processEvents();
    EXPECT_TRUE(main->childWindows().isEmpty());
    EXPECT_EQ(stored("PANELOR"), position);
    EXPECT_EQ(stored("HINT"), QStringLiteral("1"));
    EXPECT_EQ(main->panelLayout().panelSide, app::PanelSide::Top);
    EXPECT_EQ(main->hintMode(), 1);
    EXPECT_EQ(main->hintCorner(), 2);
    // A new window takes its values from the table, so it shows the stored "Внизу" although the
    // main window still has its panel at the top.
    w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(control<QComboBox>(w, "ComboPanelOr")->currentText(), QStringLiteral("Внизу"));
    EXPECT_EQ(control<QComboBox>(w, "ComboCorner")->currentText(), QStringLiteral("Внизу справа"));
}

TEST_F(SettingsWindowTest, SavedLookIsStoredAndTheStatusBarReadAgain)
{
    app::FormSet *w = open();
    ASSERT_TRUE(w);
    // The label is empty before the save, so the organisation's name found in it later shows that
    // the save had the status bar read again.
    EXPECT_EQ(main->operatorServices().statusPanel().label(QStringLiteral("LabelNameOrg"))->text(),
              QString());
    // The side has to be chosen before the direction: click() does nothing on a disabled button,
    // and the vertical one is disabled until the panel stands at a side.
    choose(w, "ComboPanelOr", "Справа");
    click(w, "RadioPanelHv1");
    control<QSpinBox>(w, "SpinPanelLen")->setValue(200);
    choose(w, "ComboPanelView", "Срезаный угол справа");
    click(w, "CheckTabDrag");
    // The chooser replaces the colour dialog, which would wait for a user. The colour is stored
    // with red in the lowest byte: 0x30 * 65536 + 0x20 * 256 + 0x10 gives 3153936.
    w->setColorChooser([](const QColor &) { return QColor(0x10, 0x20, 0x30); });
    click(w, "ButtonColorWin");
    EXPECT_EQ(main->windowColor(), QColor(0x10, 0x20, 0x30));
    click(w, "CheckCloseMsg");
    // Ctrl+Enter saves and closes.
    QTest::keyClick(control<QComboBox>(w, "ComboPanelView"), Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(main->childWindows().isEmpty());
    const std::pair<const char *, const char *> expected[] = {
        {"PANELOR", "3"}, {"PANELHV", "1"},        {"PANELLEN", "200"}, {"PANELVIEW", "2"},
        {"TABDRAG", "T"}, {"COLORWIN", "3153936"}, {"CLOSEMSG", "T"},
    };
    for (const auto &[field, value] : expected)
        EXPECT_EQ(stored(field), QLatin1String(value)) << field;
    // The shell settings see the newly saved CLOSEMSG without being set up again.
    EXPECT_TRUE(shell.askBeforeExit());
    EXPECT_EQ(main->operatorServices().statusPanel().label(QStringLiteral("LabelNameOrg"))->text(),
              QStringLiteral("ООО \"Рога и копыта\""));
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(SettingsWindowTest, BaseListCountRuleEntryDialogAndDeleteQuestion)
{
    app::FormSet *w = open();
    ASSERT_TRUE(w);
    QCheckBox *ask = control<QCheckBox>(w, "CheckAskBase");
    EXPECT_FALSE(control<QPushButton>(w, "BitBtnDelete")->isEnabled());
    EXPECT_TRUE(ask->isEnabled());
    EXPECT_EQ(w->grid()->columnWidth(0), 220);
    EXPECT_EQ(w->grid()->horizontalHeaderItem(1)->text(), QStringLiteral("Размещение"));
    click(w, "CheckAskBase"); // free with one base
    EXPECT_FALSE(ask->isChecked());

    // The runner takes the place of showing the entry dialog: it fills in the name and folder,
    // accepts, and hands back the dialog's result, so the window goes on as after a real entry.
    w->setEntryRunner([this](app::BaseEntryDialog &d) {
        d.nameEdit()->setText(QStringLiteral("Филиал"));
        d.folderEdit()->setText(qpath() + QStringLiteral("/filial"));
        d.accept();
        return d.result();
    });
    // The box was unticked just above. The second base ticks it again and locks it, because with
    // several bases the program has to ask which one to open.
    click(w, "BitBtnAdd");
    ASSERT_EQ(w->grid()->rowCount(), 2);
    EXPECT_EQ(w->grid()->item(w->grid()->currentRow(), 0)->text(), QStringLiteral("Филиал"));
    // The rule holds at once, and after reopening.
    EXPECT_TRUE(ask->isChecked());
    EXPECT_FALSE(ask->isEnabled());
    w = reopen(w);
    ASSERT_TRUE(w);
    // The earlier pointer belongs to the window that was closed, so the box is looked up again in
    // the new one.
    ask = control<QCheckBox>(w, "CheckAskBase");
    EXPECT_TRUE(ask->isChecked());
    EXPECT_FALSE(ask->isEnabled());

    // "Удалить" on the first row asks at the row; "Нет" keeps it, "Да" deletes it.
    w->grid()->setCurrentCell(0, 0);
    click(w, "BitBtnDelete");
    ASSERT_EQ(messenger.messages.size(), 1u);
    // This refers to an entry in the messenger's own list, so it is read in full before the second
    // question is added to that list.
    const common::MessageRequest &q = messenger.messages[0];
    EXPECT_EQ(q.kind, MessageKind::Confirm);
    EXPECT_EQ(q.text, QStringLiteral("Информационная база \"Информационная база #1\" будет "
                                     "удалена !!!\rПодтвердите удаление!"));
    EXPECT_EQ(q.dx, 50);
    // The callout is placed from the grid's bottom up or top down by a negative offset made of the
    // header height, half of the first row and 5 more. With a header of 24 and a row of 30 that is
    // -(24 + 15 + 5) = -44.
    const int r0 = w->grid()->horizontalHeader()->height();
    EXPECT_EQ(q.dy, -(r0 + w->grid()->rowHeight(0) / 2 + 5));
    EXPECT_EQ(w->grid()->rowCount(), 2);
    // No answer was prepared for the first question and the row stayed. This time the answer is
    // Yes and the row goes.
    messenger.scriptAnswer(DialogResult::Yes);
    click(w, "BitBtnDelete");
    ASSERT_EQ(w->grid()->rowCount(), 1);
    EXPECT_FALSE(control<QPushButton>(w, "BitBtnDelete")->isEnabled());
    EXPECT_TRUE(control<QCheckBox>(w, "CheckAskBase")->isEnabled());
    w->close();
    // The window was closed without saving, so adding and deleting bases takes effect at once. The
    // remaining base is now the first row and carries the list's flags; the box unticked earlier
    // was never stored, so the first flag is still 1.
    EXPECT_EQ(listField("NAME"), QStringLiteral("Филиал"));
    EXPECT_EQ(listField("FLAGS"), QStringLiteral("1110000000"));
}

TEST_F(SettingsWindowTest, EditStopMonthKeysAndPages)
{
    app::FormSet *w = open();
    ASSERT_TRUE(w);
    // The pay month is January 2025, so the window starts at its limit, December 2024, and offers
    // no step up.
    EXPECT_EQ(w->stopMonthLabel()->text(), QStringLiteral("Декабрь 2024 года"));
    QPushButton *raise = control<QPushButton>(w, "BitBtnRaise");
    EXPECT_FALSE(raise->isEnabled());
    click(w, "BitBtnLower");
    click(w, "BitBtnLower");
    EXPECT_EQ(w->stopMonthLabel()->text(), QStringLiteral("Октябрь 2024 года"));
    EXPECT_TRUE(raise->isEnabled());
    // December less two months plus one gives November, which the save passes to the main window
    // as the first day of that month.
    click(w, "BitBtnRaise");

    // Ctrl+PgDn and Ctrl+PgUp both go to the next page, round from the last to the first.
    QWidget *focus = w->vopEdit(0);
    focus->setFocus();
    // From page 0 the keys lead to 1, then 2, then round to 0. Were PgUp to go back, the second
    // step would end on page 0.
    const std::pair<Qt::Key, int> keys[] = {
        {Qt::Key_PageDown, 1}, {Qt::Key_PageUp, 2}, {Qt::Key_PageDown, 0}};
    for (const auto &[key, page] : keys) {
        // Changing the page can move the focus away from a control that is now hidden, so the
        // receiver is looked up for every key, with the window itself used when nothing has the
        // focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, key,
                        Qt::ControlModifier);
        EXPECT_EQ(w->pages()->currentIndex(), page);
    }

    click(w, "BitBtnSave");
    QCoreApplication::processEvents();
    EXPECT_EQ(main->editStopDate(), QDate(2024, 11, 1));
    EXPECT_TRUE(main->childWindows().isEmpty());
}

TEST_F(SettingsWindowTest, AFailedSaveKeepsTheWindowWithWhatWasEntered)
{
    app::FormSet *w = open();
    ASSERT_TRUE(w);
    RecordHolder other;
    // Only the base list is held, so the settings row can be written and the save fails at the
    // flags.
    ASSERT_TRUE(other.hold(listPath()));
    w->vopEdit(0)->selectAll();
    QTest::keyClicks(w->vopEdit(0), QStringLiteral("500"));
    click(w, "CheckEditBase");
    click(w, "BitBtnSave");
    QCoreApplication::processEvents();
    ASSERT_EQ(main->childWindows().size(), 1);
    EXPECT_EQ(w->vopEdit(0)->text().trimmed(), QStringLiteral("500"));
    const std::vector<QString> errors = messenger.texts(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("флаги запуска"))) << errors[0].toStdString();
    // The code is already in the table while the flags are not, and the window stays open with the
    // entry so that the save can be repeated.
    EXPECT_EQ(stored("VOP1"), QStringLiteral("500"));
    EXPECT_EQ(listField("FLAGS"), QStringLiteral("1110000000"));
    // Once the other workstation lets go, saving again writes the flags too.
    other.ask("exit");
    click(w, "BitBtnSave");
    QCoreApplication::processEvents();
    EXPECT_TRUE(main->childWindows().isEmpty());
    // "CheckEditBase" belongs to the third flag: turning it off changes 1110000000 to 1100000000.
    EXPECT_EQ(listField("FLAGS"), QStringLiteral("1100000000"));
}

} // namespace
