// The field handlers of a record window at work, offscreen on the demonstration base: leaving a
// refused field, the employee of an order typed and picked, look-up boxes over their books, and
// the address element through a fake Services.
#include "record_fixture.h"

#include "lists/record/lookup_box.h"

#include "gui/button_edit.h"
#include "gui/date_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace liststest {
namespace {

class FieldWindowTest : public RecordTest
{
protected:
    // A new ПРИЕМ order, active, its TN focused.
    lists::RecordWindow *newOrder()
    {
        lists::RecordWindow *w = open(QStringLiteral("KADRS"), QStringLiteral("ПРИЕМ"), 'n', 0);
        if (!w)
            return nullptr;
        QApplication::setActiveWindow(w);
        w->control(QStringLiteral("TN"))->setFocus(Qt::OtherFocusReason);
        return w;
    }

    // Lets the queued checks and focus changes run.
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    // Types the personnel number into the order's TN and leaves it, as the user does.
    void typeEmployee(lists::RecordWindow *w, const char *number)
    {
        auto *tn = control<gui::ButtonEdit>(w, "TN");
        tn->setFocus(Qt::MouseFocusReason);
        settle();
        QTest::keyClicks(tn, number);
        QTest::keyClick(tn, Qt::Key_Tab);
        settle();
    }

    std::vector<QString> errors() const { return host.messages.texts(common::MessageKind::Error); }
};

TEST_F(FieldWindowTest, TheEmployeeOfANewOrderIsTypedAndChecked)
{
    lists::RecordWindow *w = newOrder();
    ASSERT_NE(w, nullptr);
    auto *tn = control<gui::ButtonEdit>(w, "TN");
    auto *fio = control<QLineEdit>(w, "FIO");
    QTest::keyClicks(tn, "1a0b0.3");
    EXPECT_EQ(tn->text(), "1003") << "letters are ignored";
    EXPECT_EQ(fio->text(), "Морозова Елена Андреевна");
    QTest::keyClick(tn, Qt::Key_Backspace);
    EXPECT_EQ(fio->text(), "");

    tn->setText("9999");
    QTest::keyClick(tn, Qt::Key_Tab);
    settle();
    EXPECT_EQ(errors(), std::vector<QString>{" Табельный номер9999 не существует !!!"});
    EXPECT_EQ(QApplication::focusWidget(), tn);
}

TEST_F(FieldWindowTest, LeavingRefusedFieldsNeverTrapsTheFocus)
{
    lists::RecordWindow *w = newOrder();
    ASSERT_NE(w, nullptr);
    auto *tn = control<gui::ButtonEdit>(w, "TN");
    auto *datp = control<gui::DateEdit>(w, "DATP");
    datp->setText("31.02.2005");
    tn->setText("9999");
    // From TN into the bad date: TN is refused, the date is not checked.
    datp->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), tn);
    datp->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), tn);
    EXPECT_EQ(errors(), std::vector<QString>(2, " Табельный номер9999 не существует !!!"));

    // TN mended (the known employee fills DATP's Init, today); now the date is left and
    // refused, and TN is not checked again.
    tn->setText("1003");
    datp->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(datp->text(), QDate::currentDate().toString("dd.MM.yyyy"));
    datp->setText("31.02.2005");
    tn->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), datp);
    EXPECT_EQ(errors().back(), "Дата задана неверно !!!");
    EXPECT_EQ(errors().size(), 3u);

    // Esc in the refused field closes the window without a callout.
    QPointer<lists::RecordWindow> alive(w);
    QTest::keyClick(datp, Qt::Key_Escape);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(errors().size(), 3u);
}

// A new order of an employee starts from his card: his department and position, and a hiring
// order his salary too.
TEST_F(FieldWindowTest, AnOrderForAnEmployeeStartsFromHisCard)
{
    const struct
    {
        const char *kind;
        bool salary;
    } cases[] = {{"ПРИЕМ", true}, {"УВОЛЬНЕНИЕ", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        lists::RecordWindow *w = open(QStringLiteral("KADRS"), QString::fromUtf8(c.kind), 'n', 0);
        ASSERT_NE(w, nullptr);
        QApplication::setActiveWindow(w);
        typeEmployee(w, "1003");
        EXPECT_EQ(control<lists::LookupBox>(w, "NC1")->keyValue().toInt(), 1);
        EXPECT_EQ(control<lists::LookupBox>(w, "DOLJ1")->keyValue().toInt(), 3);
        if (c.salary)
            EXPECT_EQ(control<QLineEdit>(w, "OKLAD")->text().trimmed().toDouble(), 40000);
        EXPECT_EQ(errors(), std::vector<QString>{});
        w->close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A new order's number is the next one of its date's year: dated into another year it takes
// that year's next number; a number the user typed himself stays.
TEST_F(FieldWindowTest, ANewOrdersNumberFollowsItsDateIntoAnotherYear)
{
    appendRow("KADRS", {{"ID", "ПРИЕМ"}, {"NUMP", "7-К"}, {"DATP", "10.03.2015"}});
    lists::RecordWindow *w = open(QStringLiteral("KADRS"), QStringLiteral("ПРИЕМ"), 'n', 0);
    ASSERT_NE(w, nullptr);
    QApplication::setActiveWindow(w);
    auto *nump = control<QLineEdit>(w, "NUMP");
    auto *datp = control<gui::DateEdit>(w, "DATP");
    typeEmployee(w, "1003");
    const auto date = [&](const char *digits) {
        datp->setFocus(Qt::MouseFocusReason);
        settle();
        datp->selectAll();
        QTest::keyClicks(datp, digits);
        QTest::keyClick(datp, Qt::Key_Tab);
        settle();
    };
    const struct
    {
        const char *what;
        const char *typedNumber; // nullptr: the number shown stays as it is
        const char *date;
        const char *number;
    } steps[] = {
        {"into a year with orders", nullptr, "10062015", "8-К"},
        {"into a year without", nullptr, "10062016", "1-К"},
        {"within the year", nullptr, "11062016", "1-К"},
        {"a typed number, into another year", "55-К", "10062015", "55-К"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        if (s.typedNumber)
            nump->setText(QString::fromUtf8(s.typedNumber));
        date(s.date);
        EXPECT_EQ(nump->text().trimmed(), QString::fromUtf8(s.number));
    }
    EXPECT_EQ(errors(), std::vector<QString>{});
}

// The order's date typed before or after the personnel number is what the order keeps.
TEST_F(FieldWindowTest, ATypedOrderDateOutlivesThePersonnelNumber)
{
    for (const bool dateFirst : {true, false}) {
        SCOPED_TRACE(dateFirst ? "date typed first" : "number typed first");
        // A new order as it opens: its number focused.
        lists::RecordWindow *w = open(QStringLiteral("KADRS"), QStringLiteral("ПРИЕМ"), 'n', 0);
        ASSERT_NE(w, nullptr);
        QApplication::setActiveWindow(w);
        settle();
        auto *tn = control<gui::ButtonEdit>(w, "TN");
        auto *datp = control<gui::DateEdit>(w, "DATP");
        const auto typeDate = [&] {
            datp->setFocus(Qt::MouseFocusReason);
            settle();
            datp->selectAll();
            QTest::keyClicks(datp, "10122025");
        };
        const auto leaveNumber = [&] {
            tn->setFocus(Qt::MouseFocusReason);
            settle();
            QTest::keyClick(tn, Qt::Key_Tab);
            settle();
        };
        if (dateFirst)
            typeDate();
        tn->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(tn, "1003");
        QTest::keyClick(tn, Qt::Key_Tab);
        settle();
        if (!dateFirst)
            typeDate();
        // Leaving the number unchanged, again and again.
        leaveNumber();
        leaveNumber();
        EXPECT_EQ(datp->text(), "10.12.2025");
        EXPECT_EQ(control<QLineEdit>(w, "FIO")->text(), "Морозова Елена Андреевна");
        EXPECT_EQ(errors(), std::vector<QString>{});
        w->close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The sick-leave sheet of the shipped journal counts its days from its dates when a date is
// left, and refuses a last day before the first.
TEST_F(FieldWindowTest, TheSickLeaveSheetCountsItsDaysFromItsDates)
{
    lists::RecordWindow *w = open(QStringLiteral("JUR1"), {}, 'n', 0);
    ASSERT_NE(w, nullptr);
    QApplication::setActiveWindow(w);
    settle();
    auto *first = control<gui::DateEdit>(w, "DATN");
    auto *last = control<gui::DateEdit>(w, "DATK");
    auto *days = control<QLineEdit>(w, "DNI");
    ASSERT_TRUE(first && last && days);
    auto *tn = control<gui::ButtonEdit>(w, "TN");
    tn->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(tn, "1003");
    const auto type = [&](gui::DateEdit *date, const char *text) {
        date->setFocus(Qt::MouseFocusReason);
        settle();
        date->selectAll();
        QTest::keyClicks(date, text);
        QTest::keyClick(date, Qt::Key_Tab);
        settle();
    };
    type(first, "03022026");
    EXPECT_EQ(days->text().trimmed(), "") << "the last day is still to come";
    type(last, "07022026");
    EXPECT_EQ(days->text().trimmed(), "5");
    type(first, "28012026");
    EXPECT_EQ(days->text().trimmed(), "11");
    EXPECT_TRUE(errors().empty());

    type(last, "20012026");
    EXPECT_EQ(errors(), std::vector<QString>{"Неправильно заданы даты"});
    EXPECT_EQ(QApplication::focusWidget(), last);
    EXPECT_EQ(days->text().trimmed(), "11");
}

// Another window of the program taking the focus (the picker the TN button opens, a list the user
// clicks into) is no leaving of the field.
TEST_F(FieldWindowTest, AnotherWindowTakingTheFocusStartsNoCheck)
{
    lists::RecordWindow *w = newOrder();
    ASSERT_NE(w, nullptr);
    QMdiArea area;
    QMdiSubWindow *orderFrame = area.addSubWindow(w);
    auto *other = new QLineEdit;
    QMdiSubWindow *otherFrame = area.addSubWindow(other);
    area.show();
    QApplication::setActiveWindow(&area);
    area.setActiveSubWindow(orderFrame);
    auto *tn = control<gui::ButtonEdit>(w, "TN");
    tn->setFocus(Qt::OtherFocusReason);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), tn);
    area.setActiveSubWindow(otherFrame);
    other->setFocus(Qt::OtherFocusReason);
    settle();
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(QApplication::focusWidget(), other);
    orderFrame->setWidget(nullptr);
    w->setParent(nullptr);
}

TEST_F(FieldWindowTest, PickersAskServicesForTheirKind)
{
    std::vector<gui::PickRequest> asked;
    gui::Services::Handlers h;
    h.PickRecord = [&](const gui::PickRequest &r) {
        asked.push_back(r);
        return true;
    };
    host.services().provide(h);

    lists::RecordWindow *order = newOrder();
    ASSERT_NE(order, nullptr);
    auto *tn = control<gui::ButtonEdit>(order, "TN");
    tn->setText("1003");
    tn->buttonAction()->trigger();
    standOnEmployee(1003);
    lists::RecordWindow *employee = open(QStringLiteral("SR"), {}, 'n', int(dm.TableSR->recno()));
    ASSERT_NE(employee, nullptr);
    control<gui::ButtonEdit>(employee, "TN")->buttonAction()->trigger();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, "SR");
    EXPECT_EQ(asked[0].current, "1003");
    EXPECT_EQ(asked[0].target, tn);
    EXPECT_EQ(asked[0].caller, order);
    EXPECT_EQ(asked[0].callerName, order->objectName());
    EXPECT_EQ(asked[1].kind, "PSR");
    EXPECT_EQ(asked[1].current, "1026");

    // The list writes the chosen number; the change handler names the employee.
    asked[0].target->setText("1005");
    EXPECT_EQ(control<QLineEdit>(order, "FIO")->text(), "Козлова Ольга Николаевна");

    // The natural-persons picker fills the controls named like the row's fields.
    employee->FillCallerForm({{"FAM", 'C', "Петров   "},
                              {"NC", 'N', "2"},
                              {"YES_RAS", 'L', "F"},
                              {"DATP", 'D', "01.02.2024"},
                              {"NOSUCH", 'C', "x"}});
    EXPECT_EQ(control<QLineEdit>(employee, "FAM")->text(), "Петров");
    EXPECT_EQ(control<lists::LookupBox>(employee, "NC")->keyValue().toInt(), 2);
    EXPECT_FALSE(control<QCheckBox>(employee, "YES_RAS")->isChecked());
    EXPECT_EQ(control<gui::DateEdit>(employee, "DATP")->text(), "01.02.2024");
}

// A form of employees with an address element and look-up boxes over every kind of book.
const char kBooksForm[] =
    "Type=Form, Height=300, Width=500;\n"
    "Type=List, Name=COM ,Caption=\"A\";\n"
    "Type=ComboEdit, Name=ADDRES ,Parent=COM ,Top=16 ,Left=16 ,Height=24,Width=300 "
    ",KLADR=\"INDEKSR,RESPR,RAYONR,CITYR,COUNTRYR,STREETR,HOUSER,BULKR,FLATR\";\n"
    "Type=ComboBox, Name=NC ,Parent=COM ,Top=48 ,Left=16 ,Height=24,Width=300 ,Sprav=\"NC\";\n"
    "Type=ComboBox, Name=DOLJ ,Parent=COM ,Top=80 ,Left=16 ,Height=24,Width=300 "
    ",Sprav=\"DOLJ\",VisibleCod=true;\n"
    "Type=ComboBox, Name=ZT ,Parent=COM ,Top=112 ,Left=16 ,Height=24,Width=300;\n"
    "Type=ComboBox, Name=NKAL ,Parent=COM ,Top=144 ,Left=16 ,Height=24,Width=300 "
    ",Sprav=\"NOBOOK\";\n";

std::vector<QString> shown(lists::LookupBox *box)
{
    std::vector<QString> out;
    for (int i = 0; i < box->count(); ++i)
        out.push_back(box->itemText(i));
    return out;
}

TEST_F(FieldWindowTest, LookupBoxesListTheirBooks)
{
    describe(QStringLiteral("SR"), {}, QString::fromUtf8(kBooksForm));
    standOnEmployee(1003);
    lists::RecordWindow *w = open(QStringLiteral("SR"), {}, 'k', int(dm.TableSR->recno()));
    ASSERT_NE(w, nullptr);
    auto *nc = control<lists::LookupBox>(w, "NC");
    // Loaded in code order; the key is NPP over a numeric field.
    ASSERT_EQ(nc->count(), 3);
    EXPECT_EQ(nc->book().rows()[0].code.toInt(), 1);
    EXPECT_EQ(nc->keyValue().toInt(), 1);
    const QString chosen = nc->currentText();
    EXPECT_FALSE(chosen.isEmpty());
    // Dropped down: name order, the same row chosen.
    nc->showPopup();
    nc->hidePopup();
    std::vector<QString> names = shown(nc);
    EXPECT_TRUE(std::is_sorted(
        names.begin(), names.end(),
        [](const QString &a, const QString &b) { return a.toUpper() < b.toUpper(); }))
        << names[0].toStdString() << " " << names[1].toStdString();
    EXPECT_EQ(nc->currentText(), chosen);
    EXPECT_EQ(nc->keyValue().toInt(), 1);

    // VisibleCod: the list shows code and name, the closed box the name only; without it
    // both show the name.
    auto *dolj = control<lists::LookupBox>(w, "DOLJ");
    ASSERT_GT(dolj->count(), 0);
    EXPECT_EQ(dolj->itemText(0),
              dolj->book().rows()[0].code.toString() + " " + dolj->book().rows()[0].name);
    dolj->setCurrentIndex(0);
    EXPECT_EQ(dolj->shownText(), dolj->book().rows()[0].name);
    EXPECT_EQ(nc->shownText(), chosen);
    // Over a character field the key is CODC; the book defaults to the element's name.
    auto *zt = control<lists::LookupBox>(w, "ZT");
    ASSERT_GT(zt->count(), 0);
    EXPECT_EQ(zt->book().rows()[0].code.typeId(), QMetaType::QString);
    // A book without rows: an empty list.
    EXPECT_EQ(control<lists::LookupBox>(w, "NKAL")->count(), 0);
    EXPECT_TRUE(messages().messages.empty());
}

TEST_F(FieldWindowTest, TheAddressElementThroughServices)
{
    describe(QStringLiteral("SR"), {}, QString::fromUtf8(kBooksForm));
    standOnEmployee(1003);
    const int row = int(dm.TableSR->recno());
    {
        // Nobody offers the address window: the button is disabled, the values still load.
        lists::RecordWindow *w = open(QStringLiteral("SR"), {}, 'k', row);
        ASSERT_NE(w, nullptr);
        auto *adr = control<gui::ButtonEdit>(w, "ADDRES");
        EXPECT_FALSE(adr->buttonAction()->isEnabled());
        EXPECT_TRUE(adr->isReadOnly());
        const int i = w->form().builtElement("ADDRES");
        const data::InfoAddres loaded = w->elements()[size_t(i)].Address;
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        std::vector<gui::AddressRequest> asked;
        gui::Services::Handlers h;
        h.OpenAddressWindow = [&](const gui::AddressRequest &r) {
            asked.push_back(r);
            return true;
        };
        host.services().provide(h);
        w = open(QStringLiteral("SR"), {}, 'k', row);
        ASSERT_NE(w, nullptr);
        adr = control<gui::ButtonEdit>(w, "ADDRES");
        EXPECT_TRUE(adr->buttonAction()->isEnabled());
        adr->buttonAction()->trigger();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].target, adr);
        EXPECT_EQ(asked[0].caller, w);
        EXPECT_EQ(asked[0].table, w->form().table().get());
        EXPECT_EQ(asked[0].caption, data::GetCaption(dm, "SR", "ADDRES"));
        EXPECT_EQ(asked[0].fieldNames.parts[0], "INDEKSR");
        EXPECT_EQ(asked[0].fieldNames.parts[8], "FLATR");
        EXPECT_EQ(asked[0].values.parts, loaded.parts);

        // The address window saves: the hand-over becomes the element's nine values.
        dm.AddressHandOver.parts[3] = "Тверь";
        adr->setText("г. Тверь");
        EXPECT_EQ(w->elements()[size_t(i)].Address.parts[3], "Тверь");
    }
}

} // namespace
} // namespace liststest
