// The base chooser and the entry dialog on the offscreen platform.
#include "../test_app.h"
#include "road_fixture.h"

#include "app/startup/base_chooser.h"
#include "app/startup/base_entry_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

using namespace roadtest;

namespace {

class ChooserTest : public DataRootTest
{
protected:
    ChooserTest()
    {
        testApp();
        data::PrepareBaseList(dm);
    }

    // Adds entries through the list's own rules; `folders` are made under the temp dir.
    void addEntries(std::initializer_list<const char *> folders)
    {
        data::TableObject object(QStringLiteral("TableList"));
        app::BaseListEditor list(dm, object);
        ASSERT_TRUE(list.open());
        for (const char *f : folders) {
            const QString folder = QDir(dir.path()).filePath(QLatin1String(f));
            QDir().mkpath(folder);
            ASSERT_GT(list.add(QLatin1String(f), folder), 0u);
        }
    }

    std::unique_ptr<app::BaseChooser> chooser()
    {
        auto c = std::make_unique<app::BaseChooser>(dm, messenger);
        c->load();
        return c;
    }
    static bool enabled(app::BaseChooser &c, const char *name)
    {
        return c.button(QLatin1String(name))->isEnabled();
    }
};

TEST_F(ChooserTest, F1AndTheHelpButtonShowTheChoosersHelp)
{
    auto c = chooser();
    int shown = 0;
    c->setHelp([&shown] { ++shown; });
    c->show();
    c->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(c.get()));
    QTest::keyClick(c->grid(), Qt::Key_F1);
    EXPECT_EQ(shown, 1);
    c->button(QStringLiteral("BitBtnHelp"))->click();
    EXPECT_EQ(shown, 2);
}

TEST_F(ChooserTest, FreshListShowsTheOneDefaultEntryAndForbidsDeleting)
{
    auto c = chooser();
    ASSERT_EQ(c->grid()->rowCount(), 1);
    EXPECT_EQ(c->grid()->item(0, 1)->text(), QStringLiteral("Информационная база #1"));
    EXPECT_EQ(c->grid()->currentRow(), 0);
    EXPECT_FALSE(c->grid()->item(0, 0)->icon().isNull()); // marked as the current row
    EXPECT_EQ(c->statusBar()->currentMessage(), rootWithSlash());
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Выбор информационной базы \"Мардиан\""));
    EXPECT_TRUE(enabled(*c, "BitBtnAdd"));
    EXPECT_TRUE(enabled(*c, "BitBtnEdit"));
    EXPECT_FALSE(enabled(*c, "BitBtnDelete"));
}

TEST_F(ChooserTest, ButtonsFollowTheListsFlags)
{
    addEntries({"b2"});
    const struct
    {
        const char *flags;
        bool add, edit, del;
    } cases[] = {
        {"1000000000", false, false, false},
        {"1111000000", true, true, true},
        {"1001000000", false, false, true},
        {"", false, false, false},
    };
    for (const auto &k : cases) {
        setListField("FLAGS", QLatin1String(k.flags));
        auto c = chooser();
        EXPECT_EQ(enabled(*c, "BitBtnAdd"), k.add) << k.flags;
        EXPECT_EQ(enabled(*c, "BitBtnEdit"), k.edit) << k.flags;
        EXPECT_EQ(enabled(*c, "BitBtnDelete"), k.del) << k.flags;
    }
}

TEST_F(ChooserTest, AddingOffersTheNextNumberAndTheCurrentRowsFolder)
{
    addEntries({"b2", "b3"});
    auto c = chooser();
    c->goToRecno(2);
    QString offeredName, offeredFolder;
    c->setEntryRunner([&](app::BaseEntryDialog &d) {
        offeredName = d.nameEdit()->text();
        offeredFolder = d.folderEdit()->text();
        d.nameEdit()->setText(QStringLiteral("Филиал"));
        d.folderEdit()->setText(QStringLiteral("/srv/zar/filial"));
        d.accept();
        return d.result();
    });
    c->AddClick();
    EXPECT_EQ(offeredName, QStringLiteral("Информационная база #4"));
    EXPECT_EQ(offeredFolder, QDir(dir.path()).filePath("b2") + QLatin1Char('/'));
    ASSERT_EQ(c->grid()->rowCount(), 4);
    EXPECT_EQ(c->currentRecno(), 4u);
    const std::vector<ListRow> rows = listRows();
    EXPECT_EQ(rows[3].name, QStringLiteral("Филиал"));
    EXPECT_EQ(rows[3].path, QStringLiteral("/srv/zar/filial/"));
    EXPECT_TRUE(rows[3].id.isEmpty() || rows[3].id == QStringLiteral("0"));
    EXPECT_TRUE(rows[3].flags.isEmpty());
}

TEST_F(ChooserTest, EntryDialogNeedsANameAndCancelKeepsTheRow)
{
    auto c = chooser();
    bool okWhileEmpty = true;
    c->setEntryRunner([&](app::BaseEntryDialog &d) {
        EXPECT_EQ(d.nameEdit()->text(), QStringLiteral("Информационная база #1")); // mode "k"
        d.nameEdit()->setText(QStringLiteral("  "));
        okWhileEmpty = d.okButton()->isEnabled();
        d.accept(); // refused: nothing written
        d.reject();
        return d.result();
    });
    c->EditClick();
    EXPECT_FALSE(okWhileEmpty);
    EXPECT_EQ(listRows()[0].name, QStringLiteral("Информационная база #1"));
}

TEST_F(ChooserTest, EntryDialogEnterMovesOnAndCtrlEnterWritesOnlyWithAName)
{
    auto c = chooser();
    bool stayedWhileEmpty = false;
    c->setEntryRunner([&](app::BaseEntryDialog &d) {
        d.show();
        d.nameEdit()->setFocus();
        QTest::keyClick(d.nameEdit(), Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.folderEdit());
        d.nameEdit()->setText(QStringLiteral("  "));
        QTest::keyClick(&d, Qt::Key_Return, Qt::ControlModifier);
        stayedWhileEmpty = d.isVisible();
        d.nameEdit()->setText(QStringLiteral("Главная"));
        QTest::keyClick(&d, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    c->EditClick();
    EXPECT_TRUE(stayedWhileEmpty);
    EXPECT_EQ(listRows()[0].name, QStringLiteral("Главная"));
}

TEST_F(ChooserTest, ChoosingAMissingFolderSaysSoAtTheButtonAndStaysOpen)
{
    addEntries({"gone"});
    QDir(QDir(dir.path()).filePath("gone")).removeRecursively();
    auto c = chooser();
    c->goToRecno(2);
    c->SelectClick();
    EXPECT_TRUE(c->answer().isEmpty());
    EXPECT_EQ(c->result(), 0); // not accepted
    ASSERT_EQ(messenger.messages.size(), 1u);
    const common::MessageRequest &m = messenger.messages[0];
    EXPECT_EQ(m.kind, common::MessageKind::Error);
    EXPECT_EQ(m.text, QStringLiteral("Не нахожу папку ") + QDir(dir.path()).filePath("gone") +
                          QLatin1Char('/'));
    EXPECT_EQ(m.control, c->button(QStringLiteral("BitBtnSelect")));
    EXPECT_EQ(m.dx, -15);
    EXPECT_EQ(m.dy, 30);
    EXPECT_TRUE(listRows()[0].active.isEmpty() || listRows()[0].active == QStringLiteral("0"));
}

TEST_F(ChooserTest, ChoosingTheThirdRowIsRememberedForTheNextStart)
{
    addEntries({"b2", "b3"});
    {
        auto c = chooser();
        c->goToRecno(3);
        c->SelectClick();
        EXPECT_EQ(c->answer(), QDir(dir.path()).filePath("b3") + QLatin1Char('/'));
    }
    EXPECT_EQ(listRows()[0].active, QStringLiteral("3"));
    auto again = chooser();
    EXPECT_EQ(again->currentRecno(), 3u);
    EXPECT_FALSE(again->grid()->item(2, 0)->icon().isNull()); // the marker
    EXPECT_TRUE(again->grid()->item(0, 0)->icon().isNull());
}

TEST_F(ChooserTest, DeletingTheFirstRowCarriesTheListsSettingsToTheNewFirst)
{
    addEntries({"b2", "b3"});
    setListField("FLAGS", QStringLiteral("1111000000"));
    setListField("ACTIVE", QStringLiteral("3"));
    auto c = chooser();
    c->goToRecno(1);
    messenger.scriptAnswer(common::DialogResult::Yes);
    c->DeleteClick();
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_EQ(messenger.messages[0].text,
              QStringLiteral("Информационная база \"Информационная база #1\" будет удалена "
                             "!!!\rПодтвердите удаление!"));
    EXPECT_EQ(messenger.messages[0].dx, 50);
    c.reset();
    const std::vector<ListRow> rows = listRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, QStringLiteral("b2"));
    EXPECT_EQ(rows[0].flags, QStringLiteral("1111000000"));
    EXPECT_EQ(rows[0].active, QStringLiteral("3"));
}

TEST_F(ChooserTest, DeletingNeedsAYesAndNeverTakesTheLastEntry)
{
    addEntries({"b2"});
    setListField("FLAGS", QStringLiteral("1111000000"));
    auto c = chooser();
    c->goToRecno(2);
    c->DeleteClick(); // the messenger answers "Нет"
    EXPECT_EQ(c->grid()->rowCount(), 2);
    messenger.scriptAnswer(common::DialogResult::Yes);
    c->DeleteClick();
    EXPECT_EQ(c->grid()->rowCount(), 1);
    EXPECT_FALSE(enabled(*c, "BitBtnDelete"));
}

// Enter on the list chooses the base under the cursor, as a double click does, and Ctrl+Enter
// chooses from anywhere; Enter on a button only moves on, and Esc leaves without an answer.
TEST_F(ChooserTest, EnterOnTheListOrCtrlEnterChoosesEnterElsewhereMovesOnEscapeLeaves)
{
    addEntries({"b2"});
    const QString second = QDir(dir.path()).filePath("b2") + QLatin1Char('/');
    const struct
    {
        const char *what;
        const char *focus; // the grid, or a button's name
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool chooses;
    } cases[] = {
        {"Enter on the list", "grid", Qt::Key_Return, Qt::NoModifier, true},
        {"the keypad's Enter on the list", "grid", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Ctrl+Enter on the list", "grid", Qt::Key_Return, Qt::ControlModifier, true},
        {"Ctrl+Enter on a button", "BitBtnHelp", Qt::Key_Return, Qt::ControlModifier, true},
        {"Enter on a button", "BitBtnHelp", Qt::Key_Return, Qt::NoModifier, false},
        {"the keypad's Enter on a button", "BitBtnAdd", Qt::Key_Enter, Qt::KeypadModifier, false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        auto c = chooser();
        c->show();
        c->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.get()));
        c->goToRecno(2);
        QWidget *focus = QLatin1String(k.focus) == QLatin1String("grid")
                             ? static_cast<QWidget *>(c->grid())
                             : c->button(QLatin1String(k.focus));
        focus->setFocus();
        QTest::keyClick(focus, k.key, k.modifiers);
        EXPECT_EQ(c->answer(), k.chooses ? second : QString());
        EXPECT_EQ(c->isVisible(), !k.chooses);
        if (!k.chooses)
            EXPECT_FALSE(focus->hasFocus()) << "Enter moves on to the next control";
    }

    auto again = chooser();
    again->show();
    QTest::keyClick(again.get(), Qt::Key_Escape);
    EXPECT_FALSE(again->isVisible());
    EXPECT_TRUE(again->answer().isEmpty());
}

} // namespace
