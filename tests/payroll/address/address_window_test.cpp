// The structured-address window, offscreen: the start values and the disabled parts, the level
// lists scoped by the parts above, completion while typing, the list filling the field, saving
// into the caller's edit (or only into the hand-over when the caller is gone), and a missing
// field closing the window after its callout.
#include "address_fixture.h"

#include "fake_window_host.h"
#include "gui/button_edit.h"
#include "payroll/address/address_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using data::InfoAddres;
using payroll::AddressLevel;
using payroll::AddressWindow;
using Part = InfoAddres::Part;

// Types the text into the widget key by key, as a keyboard with the Russian layout would.
void type(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

class AddressWindowTest : public addresstest::AddressBaseTest
{
protected:
    void SetUp() override
    {
        AddressBaseTest::SetUp();
        host.dm = dm.get();
        host.folder = qpath();
    }
    void TearDown() override
    {
        delete window.data();
        AddressBaseTest::TearDown();
    }

    gui::AddressRequest registration()
    {
        gui::AddressRequest r;
        r.caption = QStringLiteral("Иванов");
        r.table = dm->TableSR.get();
        const char *names[] = {"INDEKSR", "RESPR",  "RAYONR", "CITYR", "COUNTRYR",
                               "STREETR", "HOUSER", "BULKR",  "FLATR"};
        for (int p = 0; p < InfoAddres::PartCount; ++p)
            r.fieldNames.parts[size_t(p)] = QString::fromLatin1(names[p]);
        return r;
    }

    bool open(const gui::AddressRequest &request)
    {
        window = AddressWindow::Execute(host, request);
        if (!window)
            return false;
        window->activateWindow();
        QApplication::processEvents();
        return true;
    }

    // The user enters the level's field.
    void enter(AddressLevel level)
    {
        window->levelEdit(level)->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(window->activeLevel(), level);
    }

    QStringList listNames() const
    {
        QStringList names;
        QAbstractItemModel *m = window->list()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            names << m->index(r, 0).data().toString();
        return names;
    }

    gui::FakeWindowHost host;
    QPointer<AddressWindow> window;
};

TEST_F(AddressWindowTest, OpensOnTheDefaultsWithTheRegionList)
{
    gui::AddressRequest request = registration();
    request.fieldNames[Part::Bulk].clear();
    request.values[Part::House] = QStringLiteral("12");
    request.values[Part::Bulk] = QStringLiteral("3");
    ASSERT_TRUE(open(request));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Адрес Иванов"));
    EXPECT_EQ(host.tabs.count(window->handle()), 1u);
    EXPECT_EQ(window->partEdit(Part::Resp)->text(), QStringLiteral("СВЕРДЛОВСКАЯ ОБЛ"));
    EXPECT_EQ(window->partEdit(Part::City)->text(), QStringLiteral("ЕКАТЕРИНБУРГ Г"));
    EXPECT_EQ(window->partEdit(Part::House)->text(), QStringLiteral("12"));
    // A part without its field is disabled and empty.
    EXPECT_FALSE(window->partEdit(Part::Bulk)->isEnabled());
    EXPECT_EQ(window->partEdit(Part::Bulk)->text(), QString());
    EXPECT_TRUE(window->partEdit(Part::Flat)->isEnabled());

    EXPECT_EQ(window->activeLevel(), AddressLevel::Resp);
    EXPECT_EQ(window->list()->model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Регион"));
    EXPECT_GE(window->list()->model()->rowCount(), 85);
    EXPECT_EQ(window->levelPanel(AddressLevel::Resp)->palette().color(QPalette::Window),
              QColor(255, 215, 174));
}

// Every column but the last (which takes the rest of the width) is as wide as its longest
// entry, on every level: "АМУРСКАЯ ОБЛ", not "АМУРСКАЯ …".
TEST_F(AddressWindowTest, EveryListShowsItsEntriesWhole)
{
    ASSERT_TRUE(open(registration()));
    for (const AddressLevel level : {AddressLevel::Resp, AddressLevel::Rayon, AddressLevel::City,
                                     AddressLevel::Street, AddressLevel::Resp}) {
        SCOPED_TRACE(int(level));
        if (window->activeLevel() != level)
            enter(level);
        QTableView *list = window->list();
        ASSERT_GT(list->model()->rowCount(), 0);
        const QFontMetrics metrics(list->font());
        for (int c = 0; c + 1 < list->model()->columnCount(); ++c)
            for (int r = 0; r < list->model()->rowCount(); ++r) {
                const QString text = list->model()->index(r, c).data().toString();
                EXPECT_GE(list->columnWidth(c), metrics.horizontalAdvance(text))
                    << text.toStdString();
            }
    }
}

TEST_F(AddressWindowTest, ListsFollowThePartsAboveAndFillTheField)
{
    ASSERT_TRUE(open(registration()));
    enter(AddressLevel::Street);
    EXPECT_EQ(window->errorLine()->text(), QString());
    EXPECT_EQ(listNames(), (QStringList{QStringLiteral("ЛЕНИНА ПР-КТ"), QStringLiteral("ЛЕСНАЯ УЛ"),
                                        QStringLiteral("МАЛЫШЕВА УЛ")}));
    EXPECT_NE(window->levelPanel(AddressLevel::Resp)->palette().color(QPalette::Window),
              QColor(255, 215, 174));

    // Moving through the list fills the field row by row; a street copies its index.
    window->list()->setFocus();
    window->list()->setCurrentIndex(window->list()->model()->index(0, 0));
    QApplication::processEvents();
    EXPECT_EQ(window->levelEdit(AddressLevel::Street)->text(), QStringLiteral("ЛЕНИНА ПР-КТ"));
    EXPECT_EQ(window->partEdit(Part::Index)->text(), QStringLiteral("620014"));
    QTest::keyClick(window->list(), Qt::Key_Down);
    QTest::keyClick(window->list(), Qt::Key_Down);
    EXPECT_EQ(window->levelEdit(AddressLevel::Street)->text(), QStringLiteral("МАЛЫШЕВА УЛ"));
    // A street without an index leaves "Индекс" as it was.
    EXPECT_EQ(window->partEdit(Part::Index)->text(), QStringLiteral("620905"));
    // Enter takes the row and goes back to the field.
    QTest::keyClick(window->list(), Qt::Key_Return);
    EXPECT_TRUE(window->levelEdit(AddressLevel::Street)->hasFocus());

    // A settlement scopes the streets to it.
    window->levelEdit(AddressLevel::Country)->setText(QStringLiteral("ШАБРОВСКИЙ П"));
    enter(AddressLevel::Country);
    EXPECT_EQ(listNames(), QStringList{QStringLiteral("ШАБРОВСКИЙ П")});
    enter(AddressLevel::Street);
    EXPECT_EQ(listNames(), QStringList{QStringLiteral("ЛЕСНАЯ УЛ")});

    // A wrong region: the error line, and the lists keep no scope.
    window->levelEdit(AddressLevel::Resp)->setText(QStringLiteral("НЕТ ТАКОГО"));
    enter(AddressLevel::City);
    EXPECT_EQ(window->errorLine()->text(), QStringLiteral("Регион задан неверно"));
    EXPECT_EQ(listNames().size(), 2);
    window->levelEdit(AddressLevel::Resp)->clear();
    enter(AddressLevel::Rayon);
    EXPECT_EQ(window->errorLine()->text(), QStringLiteral("Не задан регион"));
}

TEST_F(AddressWindowTest, TypingCompletesAndBackspaceDoesNot)
{
    ASSERT_TRUE(open(registration()));
    enter(AddressLevel::Street);
    gui::ButtonEdit *street = window->levelEdit(AddressLevel::Street);
    type(street, QStringLiteral("лен"));
    EXPECT_EQ(street->text(), QStringLiteral("ЛЕНИНА ПР-КТ"));
    EXPECT_EQ(street->selectedText(), QStringLiteral("ИНА ПР-КТ"));
    EXPECT_EQ(window->partEdit(Part::Index)->text(), QStringLiteral("620014"));
    QTest::keyClick(street, Qt::Key_Backspace);
    EXPECT_EQ(street->text(), QStringLiteral("ЛЕН"));
    QTest::keyClick(street, Qt::Key_Backspace);
    EXPECT_EQ(street->text(), QStringLiteral("ЛЕ"));
    // Typing on replaces the selection.
    type(street, QStringLiteral("С"));
    EXPECT_EQ(street->text(), QStringLiteral("ЛЕСНАЯ УЛ"));
}

TEST_F(AddressWindowTest, SavingReachesTheCallersEditOrOnlyTheHandOver)
{
    auto *caller = new gui::ChildWindow(QStringLiteral("FormEditSR"));
    auto *edit = new QLineEdit(caller);
    caller->showInHost(host);
    gui::AddressRequest request = registration();
    request.callerName = caller->objectName();
    request.target = edit;
    request.values[Part::Street] = QStringLiteral("ЛЕНИНА ПР-КТ");
    request.values[Part::Index] = QStringLiteral("620014");
    ASSERT_TRUE(open(request));
    window->partEdit(Part::House)->setText(QStringLiteral("5"));
    window->saveButton()->click();
    QApplication::processEvents();
    const QString text =
        QStringLiteral("620014,СВЕРДЛОВСКАЯ ОБЛ,,ЕКАТЕРИНБУРГ Г,,ЛЕНИНА ПР-КТ,5,,");
    EXPECT_EQ(edit->text(), text);
    EXPECT_EQ(dm->AddressHandOver[Part::House], QStringLiteral("5"));
    EXPECT_TRUE(window.isNull());

    // The caller closed meanwhile: only the hand-over.
    request.values[Part::House] = QStringLiteral("7");
    ASSERT_TRUE(open(request));
    delete caller;
    window->saveButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(dm->AddressHandOver[Part::House], QStringLiteral("7"));
    EXPECT_TRUE(window.isNull());
}

TEST_F(AddressWindowTest, MissingFieldClosesAfterItsCalloutAndSwitchesStayAsBefore)
{
    const xbase::Settings before = env.settings();
    gui::AddressRequest request = registration();
    request.fieldNames[Part::City] = QStringLiteral("GOROD");
    EXPECT_FALSE(open(request));
    EXPECT_EQ(host.messages.texts(common::MessageKind::Error),
              std::vector<QString>{
                  QStringLiteral("В справочнике работников не нахожу поле \"GOROD\"!!!")});
    EXPECT_TRUE(host.tabs.empty());

    // The viewer: no table, no names, no caller.
    gui::AddressRequest viewer;
    viewer.caption = QStringLiteral("Просмотр КЛАДР");
    ASSERT_TRUE(open(viewer));
    EXPECT_FALSE(window->partEdit(Part::House)->isEnabled());
    enter(AddressLevel::Street);
    type(window->levelEdit(AddressLevel::Street), QStringLiteral("М"));
    window->close();
    QApplication::processEvents();
    EXPECT_EQ(env.settings().softSeek, before.softSeek);
    EXPECT_EQ(env.settings().exact, before.exact);
}

} // namespace
