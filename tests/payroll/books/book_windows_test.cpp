// The reference-book list and entry windows offscreen, in a fake host, on a copy of the
// demonstration base: the departments and cost codes as shipped, a new department, the sort
// marking, Enter in the list, the picker and its caller, the entry window's refusals, a row
// locked by another workstation, and ListRecNo.
#include "../../common/qstring_printer.h"
#include "../../data/base_copies.h"
#include "../../xbase/child_process.h"

#include "fake_window_host.h"
#include "gui/child_window.h"
#include "gui/title_header.h"
#include "payroll/books/book_entry_window.h"
#include "payroll/books/book_list_window.h"
#include "payroll/books/book_services.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace bookstest {
namespace {

namespace fs = std::filesystem;

using payroll::BookEntryWindow;
using payroll::BookListWindow;

// SYSFILE row numbers, passed to open() as sysfileRecNo to choose the book a list shows.
constexpr int kNc = 5, kDolj = 6, kZt = 7;

// Generated once per process on first use. Each test works on its own copy, so a department saved
// by one test is not there for the next.
const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("books_window_base_", testbase::writeDemoBase);
    return base.path();
}

// A window with an edit that asks for a code.
class Caller : public gui::ChildWindow
{
public:
    Caller() : gui::ChildWindow(QStringLiteral("FormCaller"))
    {
        auto *layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        layout->addWidget(edit);
    }
    // A child of the window, so deleting the Caller deletes the edit too. The test of a picker
    // whose caller is gone relies on this.
    QLineEdit *edit;
};

// Each test gets a fresh copy of the base, a data module on it and a fake host that keeps the open
// windows and records the messages. Tests open a list through open(), act on it by keys or click
// handlers, and look up the windows this brings up with last().
class BookWindowTest : public ::testing::Test
{
protected:
    BookWindowTest() : folder(testbase::freshCopy(demoBase(), "books_window_"))
    {
        dm.SetBaseFolder(QString::fromStdString(folder.string()));
        // Keeps the wait for a row held by another workstation short, so the test of a refused
        // save does not stall.
        env.settings().lockWaitMs = 200;
        // The data module is built on the host's messages, so the host can be given its pointer
        // only here, once both members exist.
        host.dm = &dm;
    }
    ~BookWindowTest() override
    {
        // Order matters: the windows go while the data module they work on still exists, then the
        // tables are closed, and only then is the folder with their files removed.
        for (gui::ChildWindow *w : host.childWindows())
            delete w;
        dm.CloseAllFiles();
        fs::remove_all(folder);
    }

    // Without a target the list opens for upkeep and Enter edits a row. With one it is a picker
    // that writes the chosen code into the target, standing at first on the row that start leads
    // to. May return null, so callers assert on the result.
    BookListWindow *open(int sysfileRecNo, QLineEdit *target = nullptr, const QString &start = {})
    {
        BookListWindow::Arguments a;
        a.sysfileRecNo = sysfileRecNo;
        a.target = target;
        a.startValue = start;
        return BookListWindow::Execute(host, a);
    }

    // Goes through all the host's windows and keeps the latest match of type W, or null when there
    // is none. Tests use the null to show that an entry window has closed or was never opened.
    template <class W> W *last() const
    {
        W *found = nullptr;
        for (gui::ChildWindow *w : host.childWindows())
            if (auto *typed = qobject_cast<W *>(w))
                found = typed;
        return found;
    }

    // Reads through the model in its present row order, so the result also shows the sorting.
    static std::vector<QString> column(BookListWindow &w, int column)
    {
        std::vector<QString> out;
        for (int r = 0; r < w.rows().rowCount(); ++r)
            out.push_back(w.rows().data(w.rows().index(r, column)).toString());
        return out;
    }
    static QString current(BookListWindow &w, int col = payroll::BookRows::CodeColumn)
    {
        return w.rows().data(w.rows().index(w.rows().currentRow(), col)).toString();
    }
    // Carries out pending deleteLater calls at once, since no event loop runs between the steps of
    // a test. Without it a closed window could still be found by last().
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::vector<QString> errors() const { return host.messages.texts(common::MessageKind::Error); }

    fs::path folder;
    xbase::Environment env;
    gui::FakeWindowHost host;
    // Declared last because it is built from env and the host's messages; members are destroyed in
    // reverse order, so it also goes before them.
    data::TDMform dm{env, host.messages, QString()};
};

TEST_F(BookWindowTest, DepartmentsListInCodeOrderAndANewOneGetsTheNextCode)
{
    BookListWindow *nc = open(kNc);
    ASSERT_NE(nc, nullptr);
    EXPECT_EQ(nc->windowTitle(), QStringLiteral("Подразделения"));
    EXPECT_TRUE(nc->isOpenChildOf(QStringLiteral("FormSprOne"), QStringLiteral("NC")));
    EXPECT_EQ(column(*nc, 0), (std::vector<QString>{"1", "2", "3"}));
    EXPECT_EQ(column(*nc, 1),
              (std::vector<QString>{"Администрация", "Производственный цех", "Уральский филиал"}));
    EXPECT_EQ(nc->countLabel()->text(), QStringLiteral("3"));
    // isVisibleTo asks whether the button would show if the list were shown, so the check holds
    // whatever the state of the windows above it.
    EXPECT_FALSE(nc->button(QStringLiteral("SbSelect"))->isVisibleTo(nc));
    EXPECT_EQ(nc->titles()->highlighted(), 0);

    nc->SBnewClick();
    BookEntryWindow *entry = last<BookEntryWindow>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->windowTitle(), QStringLiteral("Корректировка"));
    // Codes 1, 2 and 3 are taken, so the window proposes 4.
    EXPECT_EQ(entry->codeField()->text(), QStringLiteral("4"));
    EXPECT_EQ(entry->codeField()->maxLength(), 3);
    // Still 0 while the entry is only being typed; the save below sets it to the new row's record
    // number.
    EXPECT_EQ(dm.ListRecNo, 0);
    entry->nameField()->setText(QStringLiteral("Склад"));
    // Ctrl+Enter in the name field saves and closes the window, as a click on its save button
    // would.
    QTest::keyClick(entry->nameField(), Qt::Key_Return, Qt::ControlModifier);
    settle();

    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(last<BookEntryWindow>(), nullptr) << "the entry window closed after saving";
    EXPECT_EQ(current(*nc), QStringLiteral("4"));
    EXPECT_EQ(current(*nc, 1), QStringLiteral("Склад"));
    EXPECT_EQ(nc->countLabel()->text(), QStringLiteral("4"));
    EXPECT_EQ(uint32_t(dm.ListRecNo), nc->rows().currentRecNo());
}

TEST_F(BookWindowTest, CostCodesOpenWithTheirRowsAndTheMarkingFollowsTheTitleClicked)
{
    BookListWindow *zt = open(kZt);
    ASSERT_NE(zt, nullptr);
    EXPECT_EQ(column(*zt, 0), (std::vector<QString>{"20", "23", "25", "26", "44", "91.02"}));
    EXPECT_EQ(zt->titles()->highlighted(), 0);

    // Clicks the header's viewport, which is what receives the mouse, 5 pixels in from the
    // section's left edge and halfway down.
    const auto clickTitle = [zt](int section) {
        QHeaderView *h = zt->grid()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
    };
    clickTitle(1);
    EXPECT_EQ(zt->titles()->highlighted(), 1);
    EXPECT_EQ(column(*zt, 1).front(), QStringLiteral("Вспомогательные производства"));
    EXPECT_EQ(column(*zt, 1).back(), QStringLiteral("Расходы на продажу"));
    clickTitle(0);
    EXPECT_EQ(zt->titles()->highlighted(), 0);
    EXPECT_EQ(column(*zt, 0).front(), QStringLiteral("20"));

    // The find field: Enter goes to the list, which stands on what was found.
    zt->findField()->setFocus();
    QTest::keyClicks(zt->findField(), QStringLiteral("44"));
    QTest::keyClick(zt->findField(), Qt::Key_Return);
    EXPECT_EQ(current(*zt), QStringLiteral("44"));
}

TEST_F(BookWindowTest, EnterInTheListPicksForAPickerAndEditsOtherwise)
{
    BookListWindow *dolj = open(kDolj);
    ASSERT_NE(dolj, nullptr);
    // Rows count from 0, so this is the third position, code 3.
    dolj->rows().setCurrentRow(2);
    QTest::keyClick(dolj->grid(), Qt::Key_Return);
    BookEntryWindow *entry = last<BookEntryWindow>();
    ASSERT_NE(entry, nullptr);
    // The mode of an entry window opened on an existing row.
    EXPECT_EQ(entry->mode(), QChar(u'k'));
    EXPECT_EQ(entry->codeField()->text(), QStringLiteral("3"));
    EXPECT_EQ(entry->nameField()->text(), QStringLiteral("Бухгалтер"));
    EXPECT_EQ(entry->codeField()->maxLength(), 5) << "as wide as the book's code length";
    // Closed and really deleted here, so that the null check at the end of the test proves the
    // picker opened no entry window of its own.
    entry->close();
    settle();

    Caller caller;
    caller.showInHost(host);
    // No cost code is just 9; the picker goes to the first one beginning with it, 91.02.
    BookListWindow *picker = open(kZt, caller.edit, QStringLiteral("9"));
    ASSERT_NE(picker, nullptr);
    // Turns null when the picker is deleted, which the raw pointer could not show after the pick.
    QPointer<BookListWindow> guard(picker);
    EXPECT_TRUE(picker->button(QStringLiteral("SbSelect"))->isVisibleTo(picker));
    EXPECT_EQ(current(*picker), QStringLiteral("91.02")) << "stands on the start value";
    QTest::keyClick(picker->grid(), Qt::Key_Return);
    settle();
    EXPECT_EQ(caller.edit->text(), QStringLiteral("91.02"));
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(last<BookEntryWindow>(), nullptr);
}

TEST_F(BookWindowTest, APickerWhoseCallerIsGoneDoesNothingAndStaysOpen)
{
    // On the heap so that it can be deleted while the picker is still open.
    auto *caller = new Caller;
    caller->showInHost(host);
    BookListWindow *picker = open(kNc, caller->edit);
    ASSERT_NE(picker, nullptr);
    delete caller;
    Caller other; // takes the caller's name; it is not the caller
    other.showInHost(host);
    // Were the caller looked up by its name alone, the pick would land in the second window's
    // edit, which must stay empty.
    picker->SbSelectClick();
    settle();
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(other.edit->text().isEmpty());
}

TEST_F(BookWindowTest, EntryWindowRefusesAtSaveWithTheFieldsCallout)
{
    BookListWindow *nc = open(kNc);
    ASSERT_NE(nc, nullptr);
    struct Case
    {
        const char *what;
        QString code, name;
        QString message;
        bool atName;
    };
    const Case cases[] = {
        {"empty code", {}, QStringLiteral("Склад"), QStringLiteral("Не указан код!"), false},
        {"empty name", QStringLiteral("4"), {}, QStringLiteral("Не указано наименование!"), true},
        {"taken code", QStringLiteral("2"), QStringLiteral("Склад"),
         QStringLiteral("Повторение кода!"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the count of exactly one message below belongs to this
        // refusal.
        host.messages.messages.clear();
        nc->SBnewClick();
        BookEntryWindow *entry = last<BookEntryWindow>();
        ASSERT_NE(entry, nullptr);
        entry->codeField()->setText(c.code);
        entry->nameField()->setText(c.name);
        EXPECT_FALSE(entry->BitBtn1Click());
        ASSERT_EQ(host.messages.messages.size(), 1u);
        EXPECT_EQ(host.messages.messages[0].text, c.message);
        // The message carries the field at fault, which is where its callout points.
        EXPECT_EQ(host.messages.messages[0].control,
                  c.atName ? entry->nameField() : entry->codeField());
        EXPECT_TRUE(entry->isVisible()) << "stays open with what was typed";
        EXPECT_EQ(entry->nameField()->text(), c.name);
        // A refused save leaves the window open, so it is deleted by hand before the next case
        // opens another.
        delete entry;
    }
    // None of the three refused saves added a row.
    EXPECT_EQ(nc->rows().count(), 3);

    // Leaving the code field warns of a taken code; the entry's own code is none.
    nc->rows().setCurrentRow(1);
    nc->SbEditClick();
    BookEntryWindow *entry = last<BookEntryWindow>();
    ASSERT_NE(entry, nullptr);
    host.messages.messages.clear();
    // Row 1 holds code 2 and the field still says 2, so the check must leave the edited row itself
    // out.
    entry->EditCodExit();
    EXPECT_TRUE(host.messages.messages.empty());
    // Numeric codes are compared by value, so 01 clashes with the first department although the
    // text differs.
    entry->codeField()->setText(QStringLiteral("01"));
    entry->EditCodExit();
    EXPECT_EQ(errors(), std::vector<QString>{QStringLiteral("Повторение кода!")})
        << "01 is the code 1";
}

TEST_F(BookWindowTest, SaveOfARowAnotherWorkstationHoldsKeepsTheWindowOpen)
{
    BookListWindow *nc = open(kNc);
    ASSERT_NE(nc, nullptr);
    nc->rows().setCurrentRow(0);
    const uint32_t recNo = nc->rows().currentRecNo();
    testproc::LineSession station(MARDIAN_BINARY_DIR "/bin/lists_station");
    // Waits for the answer, so the row is surely locked by the other process before the edit
    // begins.
    ASSERT_EQ(
        station.ask("lock " + (folder / "DBF" / "SPRONE").string() + " " + std::to_string(recNo)),
        "ok");
    // The entry window opens in spite of the lock; only the save runs into it.
    nc->SbEditClick();
    BookEntryWindow *entry = last<BookEntryWindow>();
    ASSERT_NE(entry, nullptr);
    entry->nameField()->setText(QStringLiteral("Дирекция"));
    EXPECT_FALSE(entry->BitBtn1Click());
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_TRUE(entry->isVisible());
    EXPECT_EQ(entry->nameField()->text(), QStringLiteral("Дирекция"));
    // A failed save must not leave a record number behind, nor change the name the list shows.
    EXPECT_EQ(dm.ListRecNo, 0);
    EXPECT_EQ(current(*nc, 1), QStringLiteral("Администрация"));
}

TEST_F(BookWindowTest, AListGoesOnlyToRowsOfItsOwnBook)
{
    BookListWindow *nc = open(kNc);
    BookListWindow *dolj = open(kDolj);
    ASSERT_NE(nc, nullptr);
    ASSERT_NE(dolj, nullptr);
    nc->rows().setCurrentRow(1);
    dolj->rows().setCurrentRow(5);
    // Another window left a record of another book in ListRecNo.
    dm.ListRecNo = int(dolj->rows().currentRecNo());
    // On activation the list would move to the record in ListRecNo. This one belongs to the other
    // book, so the list stays on code 2.
    nc->FormActivate();
    EXPECT_EQ(current(*nc), QStringLiteral("2"));
    // The same rule holds when a saved record is reported to the list directly.
    nc->entrySaved(dolj->rows().currentRecNo());
    EXPECT_EQ(current(*nc), QStringLiteral("2"));
}

TEST_F(BookWindowTest, TheServicesEntryOpensANewListEveryTime)
{
    host.serviceSet.provide(payroll::ReferenceBookHandlers(host));
    Caller caller;
    caller.showInHost(host);
    // The start value 2 is no whole cost code; the picker ends up on 20, the first code beginning
    // with it.
    EXPECT_EQ(host.serviceSet.OpenReferenceBook(
                  {kZt, caller.objectName(), QStringLiteral("2"), caller.edit}),
              gui::ServiceAnswer::Done);
    // The same book without a target: a second, plain list opens beside the picker instead of the
    // picker being reused.
    EXPECT_EQ(host.serviceSet.OpenReferenceBook({kZt, {}, {}, nullptr}), gui::ServiceAnswer::Done);
    int lists = 0;
    for (gui::ChildWindow *w : host.childWindows())
        lists += qobject_cast<BookListWindow *>(w) != nullptr;
    EXPECT_EQ(lists, 2);
    BookListWindow *picker = nullptr;
    for (gui::ChildWindow *w : host.childWindows())
        if (auto *l = qobject_cast<BookListWindow *>(w); l && l->isPicker())
            picker = l;
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(current(*picker), QStringLiteral("20"));
    // A row number that leads to no book is refused through the answer.
    EXPECT_EQ(host.serviceSet.OpenReferenceBook({999, {}, {}, nullptr}),
              gui::ServiceAnswer::Refused);
}

} // namespace
} // namespace bookstest
