// The record window shown offscreen on the demonstration base: opened through the Services
// entry as the lists and the main window open it, built from descriptions, its keys, and a
// record another workstation holds.
#include "record_fixture.h"

#include "lists/record/lookup_box.h"

#include "data/record_services.h"
#include "gui/button_edit.h"
#include "gui/date_edit.h"
#include "gui/numeric_edit.h"

#include "../../data/data_fixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace liststest {
namespace {

using RecordWindowTest = RecordTest;

// Types the text key by key, as a keyboard with the Russian layout would.
void type(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// What the demonstration shows: the employee the list stands on, a new employee, and the
// organisation parameters of the pay month.
TEST_F(RecordWindowTest, TheDemonstrationBase)
{
    standOnEmployee(1003);
    const int row = int(dm.TableSR->recno());
    lists::RecordWindow *edit = open(QStringLiteral("SR"), {}, 'k', row);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->windowTitle(), "Правка: Морозова Елена Андреевна");
    EXPECT_EQ(host.tabs[edit->handle()], "Правка: Морозова Елена Андреевна");
    EXPECT_EQ(control<gui::NumericEdit>(edit, "OKLAD")->text(), "40000.00");
    EXPECT_FALSE(control<gui::ButtonEdit>(edit, "TN")->isEnabled());
    EXPECT_EQ(control<QLineEdit>(edit, "FAM")->text(), "Морозова");
    EXPECT_EQ(control<gui::DateEdit>(edit, "DATP")->text(), "01.06.2021");
    EXPECT_TRUE(control<QCheckBox>(edit, "YES_RAS")->isChecked());
    EXPECT_EQ(control<lists::LookupBox>(edit, "NC")->keyValue().toInt(), 1);
    EXPECT_EQ(edit->pages()->count(), 6);
    EXPECT_EQ(edit->pages()->currentIndex(), 0);
    EXPECT_EQ(edit->focusWidget(), edit->control(QStringLiteral("FAM")));

    lists::RecordWindow *fresh = open(QStringLiteral("SR"), {}, 'n', row);
    EXPECT_EQ(fresh->windowTitle(), "Новый сотрудник");
    EXPECT_EQ(control<gui::ButtonEdit>(fresh, "TN")->text(), "1026");
    EXPECT_TRUE(control<gui::ButtonEdit>(fresh, "TN")->isEnabled());
    EXPECT_EQ(fresh->focusWidget(), fresh->control(QStringLiteral("TN")));

    // "Параметры организации": PARM on the pay month, then its row in the window.
    ASSERT_TRUE(data::SetDateOt(dm, QStringLiteral("202512")));
    dm.EditKind = QStringLiteral("PRM");
    dm.EditId1.clear();
    host.services().OpenRecordWindow(
        {QStringLiteral("PRM"), {}, QLatin1Char('k'), 0, int(dm.TableParm->recno())});
    auto *parameters = qobject_cast<lists::RecordWindow *>(host.childWindows().last());
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(parameters->windowTitle(), "Общие параметры за Декабрь 2025 года");
    EXPECT_EQ(control<QLineEdit>(parameters, "SHORT_NAME")->text(), "АО \"Уралприбор\"");
    EXPECT_EQ(control<QLineEdit>(parameters, "INN")->text().trimmed(), "6658000000");
    EXPECT_EQ(parameters->helpTopic(), "zarparm.htm");
    EXPECT_TRUE(messages().messages.empty());
}

TEST_F(RecordWindowTest, BuildsTheControlsOfItsDescription)
{
    describe(QStringLiteral("JUR1"), {},
             QStringLiteral(
                 "Type=Form, Height=360, Width=608, Size=8;\r\n"
                 "Type=List, Name=COM, Caption=\"Лист\";\r\n"
                 "Type=List, Name=MORE, Caption=\"Еще\";\r\n"
                 "Type=Panel, Name=TOPBAR, Caption=\"Сверху\", Parent=MORE, Height=40, Align=1;\r\n"
                 "Type=Panel, Name=REST, Caption=\"Остальное\", Parent=MORE, Align=5;\r\n"
                 "Type=Label, Name=L1, Caption=\"Номер\\листка\", Parent=COM, Top=8, Left=8, "
                 "Height=32, Width=100, Bold=true, ColorText=255;\r\n"
                 "Type=MaskEdit, Name=TN, Parent=COM, Top=8, Left=120, Height=24, Width=80;\r\n"
                 "Type=MaskEdit, Name=SM, Parent=COM, Top=40, Left=120, Height=24, Width=80, "
                 "Hint=\"Сумма пособия\";\r\n"
                 "Type=MaskEdit, Name=DNI, Parent=REST, Top=24, Left=8, Height=24, Width=40;\r\n"
                 "Type=MaskEdit, Name=NUMDOC, Parent=COM, Top=72, Left=120, Height=24, "
                 "Width=80, EditMask=\"000-000;1;_\";\r\n"
                 "Type=MaskEdit, Name=DATN, Parent=NOSUCH, Top=104, Left=120;\r\n"
                 "Type=MaskEdit, Name=NOFIELD, Parent=COM;\r\n"
                 "Type=BitBtn, Name=BitBtn1, Caption=\"Записать\", Top=320, Left=400, "
                 "Height=24, Width=88;\r\n"));
    const int row = int(
        appendRow("JUR1", {{"TN", "1003"}, {"SM", "1234.5"}, {"DNI", "7"}, {"NUMDOC", "123-456"}}));
    lists::RecordWindow *w = open(QStringLiteral("JUR1"), {}, 'k', row);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->size(), QSize(600, 360)); // the stored width is the outer one

    // TN is a button edit whatever its type; numbers show the field's decimals.
    EXPECT_EQ(control<gui::ButtonEdit>(w, "TN")->text(), "1003");
    EXPECT_EQ(control<gui::ButtonEdit>(w, "TN")->maxLength(), 6);
    auto *sm = control<gui::NumericEdit>(w, "SM");
    EXPECT_EQ(sm->decimals(), 2);
    EXPECT_EQ(sm->text(), "1234.50");
    EXPECT_EQ(sm->toolTip(), "Сумма пособия");
    EXPECT_EQ(sm->geometry(), QRect(120, 40, 80, 24));
    EXPECT_EQ(control<gui::NumericEdit>(w, "DNI")->text(), "7");
    auto *numdoc = control<QLineEdit>(w, "NUMDOC");
    EXPECT_EQ(numdoc->inputMask(), "999-999;_");
    EXPECT_EQ(numdoc->text(), "123-456");

    // "\" is a line break; the label's font and colour are its own.
    auto *label = control<QLabel>(w, "L1");
    EXPECT_EQ(label->text(), "Номер\nлистка");
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    // No field: nothing. A container that names nothing: the control is there, not shown.
    EXPECT_EQ(w->control(QStringLiteral("NOFIELD")), nullptr);
    ASSERT_NE(w->control(QStringLiteral("DATN")), nullptr);
    EXPECT_FALSE(w->control(QStringLiteral("DATN"))->isVisibleTo(w));
    const auto warnings = messages().texts(common::MessageKind::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "В описании формы неверные элементы: DATN");

    // Aligned panels share their page: the top one keeps its height, the client one the rest.
    w->pages()->setCurrentIndex(1);
    QApplication::processEvents();
    auto *top = control<QGroupBox>(w, "TOPBAR");
    auto *rest = control<QGroupBox>(w, "REST");
    const QRect page = w->pages()->widget(1)->rect();
    EXPECT_EQ(top->geometry(), QRect(0, 0, page.width(), 40));
    EXPECT_EQ(rest->geometry(), QRect(0, 40, page.width(), page.height() - 40));
    EXPECT_EQ(control<gui::NumericEdit>(w, "DNI")->parentWidget(), rest);

    // The button stands on the main panel, over the pages.
    auto *save = control<QPushButton>(w, "BitBtn1");
    EXPECT_EQ(save->parentWidget(), w->mainPanel());
    EXPECT_EQ(save->geometry(), QRect(400, 320, 88, 24));
}

TEST_F(RecordWindowTest, Keys)
{
    standOnEmployee(1003);
    lists::RecordWindow *w = open(QStringLiteral("SR"), {}, 'k', int(dm.TableSR->recno()));
    ASSERT_NE(w, nullptr);
    QApplication::setActiveWindow(w);
    QWidget *fam = w->control(QStringLiteral("FAM"));
    ASSERT_EQ(QApplication::focusWidget(), fam);
    // Enter moves on as Tab does, in creation order.
    QTest::keyClick(fam, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->control(QStringLiteral("IMIA")));
    // Esc closes without a question while nothing was typed.
    control<QLineEdit>(w, "IMIA")->setText(QStringLiteral("Ирина"));
    QPointer<lists::RecordWindow> alive(w);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(host.tabs.empty());
    EXPECT_EQ(data::pFio(dm, 0), "Морозова Елена Андреевна");

    // Ctrl+Enter saves as the save button does, and the window closes.
    w = open(QStringLiteral("SR"), {}, 'k', int(dm.TableSR->recno()));
    ASSERT_NE(w, nullptr);
    QApplication::setActiveWindow(w);
    alive = w;
    control<QLineEdit>(w, "IMIA")->setText(QStringLiteral("Ирина"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(messages().messages.empty());
    EXPECT_EQ(dm.ReselectRow, 0) << "no list but the caller takes the saved row";
    dm.TableSR->goTo(dm.TableSR->recno()); // reads the row again
    EXPECT_EQ(data::pFio(dm, 0), "Морозова Ирина Андреевна");
}

// Closing a record the user changed asks "Сохранить изменения?": "Да" saves through the save
// button's road (a refused save keeps the window), "Нет" closes without writing, "Отмена" keeps
// the window with what was typed. However the window is closed.
TEST_F(RecordWindowTest, ClosingAChangedRecordAsksToSaveIt)
{
    using common::DialogResult;
    enum class Closer
    {
        Escape,
        CloseButton,
        CloseBox
    };
    struct Case
    {
        Closer closer;
        DialogResult answer;
        bool closed;
        const char *stored; // IMIA afterwards
    };
    const Case cases[] = {
        {Closer::Escape, DialogResult::Yes, true, "Ирина"},
        {Closer::CloseButton, DialogResult::No, true, "Елена"},
        {Closer::CloseBox, DialogResult::Cancel, false, "Елена"},
        {Closer::Escape, DialogResult::Cancel, false, "Елена"},
        {Closer::CloseBox, DialogResult::Yes, true, "Ирина"},
    };
    standOnEmployee(1003);
    const uint32_t row = dm.TableSR->recno();
    for (const Case &c : cases) {
        SCOPED_TRACE(int(&c - cases));
        // Every case starts from the stored name.
        {
            lists::RecordWindow *reset = open(QStringLiteral("SR"), {}, 'k', int(row));
            control<QLineEdit>(reset, "IMIA")->setText(QStringLiteral("Елена"));
            reset->BitBtn1Click(nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        messages().messages.clear();
        lists::RecordWindow *w = open(QStringLiteral("SR"), {}, 'k', int(row));
        ASSERT_NE(w, nullptr);
        QApplication::setActiveWindow(w);
        auto *imia = control<QLineEdit>(w, "IMIA");
        imia->setFocus(Qt::OtherFocusReason);
        imia->selectAll();
        type(imia, QStringLiteral("Ирина"));
        ASSERT_TRUE(w->isChanged());
        messages().scriptAnswer(c.answer);
        QPointer<lists::RecordWindow> alive(w);
        switch (c.closer) {
        case Closer::Escape:
            QTest::keyClick(imia, Qt::Key_Escape);
            break;
        case Closer::CloseButton:
            control<QPushButton>(w, "BITBTN2")->click();
            break;
        case Closer::CloseBox:
            w->close();
            break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(messages().texts(common::MessageKind::ConfirmCancel),
                  std::vector<QString>{"Сохранить изменения?"});
        EXPECT_EQ(alive.isNull(), c.closed);
        if (!c.closed) {
            EXPECT_EQ(imia->text(), "Ирина");
            w->close(); // asks again: the default answer "Нет"
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        dm.TableSR->goTo(row); // reads the row again
        EXPECT_EQ(
            QString::fromStdString(dm.TableSR->text(dm.TableSR->fieldIndex("IMIA"))).trimmed(),
            QString::fromUtf8(c.stored));
    }
}

// "Да" on a record whose save is refused keeps the window and what was typed.
TEST_F(RecordWindowTest, ARefusedSaveOnClosingKeepsTheWindow)
{
    const uint32_t taken = appendRow(QStringLiteral("KADRS"),
                                     {{"ID", "ОТПУСК"}, {"NUMP", "5-К"}, {"DATP", "10.03.2025"}});

    lists::RecordWindow *w = open(QStringLiteral("KADRS"), QStringLiteral("ОТПУСК"), 'n', 0);
    ASSERT_NE(w, nullptr);
    QApplication::setActiveWindow(w);
    auto *nump = control<QLineEdit>(w, "NUMP");
    nump->setFocus(Qt::OtherFocusReason);
    nump->selectAll();
    type(nump, QStringLiteral("5-К"));
    control<QLineEdit>(w, "DATP")->setText(QStringLiteral("12.03.2025"));
    messages().scriptAnswer(common::DialogResult::Yes);
    QPointer<lists::RecordWindow> alive(w);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull());
    // The save on closing runs every field's check in tab order: the order has no employee yet,
    // so that refusal comes first, once, and nothing is written.
    EXPECT_EQ(messages().texts(common::MessageKind::Error),
              std::vector<QString>{" Не задан Табельный номер !!!"});
    EXPECT_EQ(nump->text(), "5-К");
    EXPECT_EQ(
        rowWhere(QStringLiteral("KADRS"), "NUMP = '5-К' .AND. RECNO() > " + std::to_string(taken)),
        0u);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(RecordWindowTest, TheCloseButtonCloses)
{
    lists::RecordWindow *w =
        open(QStringLiteral("VOP"), {}, 'k', int(rowWhere("SPRVOP", "VOP = 110")));
    ASSERT_NE(w, nullptr);
    QPointer<lists::RecordWindow> alive(w);
    control<QPushButton>(w, "BITBTN2")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// Reading takes no lock: a row another workstation is editing opens as it stands, and the
// window writes nothing to the table.
TEST_F(RecordWindowTest, ARecordLockedElsewhereLoads)
{
    standOnEmployee(1003);
    const uint32_t row = dm.TableSR->recno();
    dm.CloseAllFiles();
    const fs::path table = file("DBF/SPRRAB.dbf");
    const QByteArray before = datatest::readBytes(table);
    ASSERT_FALSE(before.isEmpty());
    {
        datatest::Holder station(table, false, row);
        ASSERT_TRUE(station.holding());
        standOnEmployee(1003);
        lists::RecordWindow *w = open(QStringLiteral("SR"), {}, 'k', int(row));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), "Правка: Морозова Елена Андреевна");
        EXPECT_EQ(control<QLineEdit>(w, "FAM")->text(), "Морозова");
        EXPECT_TRUE(messages().messages.empty());
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    dm.CloseAllFiles();
    EXPECT_EQ(datatest::readBytes(table), before);
}

// A save that cannot write (another workstation edits the employee) says why and keeps the
// window open with what the user typed; the stored row is untouched.
TEST_F(RecordWindowTest, AFailedSaveKeepsTheWindowAndTheInput)
{
    standOnEmployee(1003);
    const uint32_t row = dm.TableSR->recno();
    lists::RecordWindow *w = open(QStringLiteral("SR"), {}, 'k', int(row));
    ASSERT_NE(w, nullptr);
    dm.CloseAllFiles();
    const fs::path table = file("DBF/SPRRAB.dbf");
    const QByteArray before = datatest::readBytes(table);
    QPointer<lists::RecordWindow> alive(w);
    {
        datatest::Holder station(table, false, row);
        ASSERT_TRUE(station.holding());
        control<QLineEdit>(w, "IMIA")->setText(QStringLiteral("Ирина"));
        control<QPushButton>(w, "BITBTN1")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(control<QLineEdit>(w, "IMIA")->text(), "Ирина");
    const auto attention = messages().texts(common::MessageKind::Attention);
    ASSERT_EQ(attention.size(), 1u);
    EXPECT_TRUE(attention[0].startsWith("Ошибка при сохранении (")) << attention[0].toStdString();
    EXPECT_EQ(dm.ReselectRow, 0);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dm.CloseAllFiles();
    EXPECT_EQ(datatest::readBytes(table), before);
}

TEST_F(RecordWindowTest, WithoutADescriptionTheWindowIsEmpty)
{
    lists::RecordWindow *w = open(QStringLiteral("KADRS"), QStringLiteral("ОБУЧЕНИЕ"), 'n', 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pages()->count(), 0);
    EXPECT_EQ(messages().texts(common::MessageKind::Warning).size(), 1u);
    EXPECT_TRUE(w->isVisible());
}

// A damaged description may ask for anything: places and sizes are held to what a screen can
// show, and the window still opens.
TEST_F(RecordWindowTest, ADamagedDescriptionCannotAskForAHugeWindow)
{
    describe(QStringLiteral("JUR1"), {},
             QStringLiteral("Type=Form, Height=2000000000, Width=4294967295, Size=99999;\r\n"
                            "Type=List, Name=COM;\r\n"
                            "Type=Panel, Name=P, Top=-999999999, Left=99999999, "
                            "Height=99999999, Width=99999999, Align=5;\r\n"
                            "Type=MaskEdit, Name=FIO, Top=-5, Left=2147483647, Height=-20, "
                            "Width=88888888, Size=-3;\r\n"
                            "Type=ComboBox, Name=DNI, DropDownCount=100000000, "
                            "DropDownWidth=99999999;\r\n"));
    lists::RecordWindow *w = open(QStringLiteral("JUR1"), {}, 'n', 0);
    ASSERT_NE(w, nullptr);
    EXPECT_LE(w->width(), 4000);
    EXPECT_LE(w->height(), 4000);
    const QRect fio = w->control(QStringLiteral("FIO"))->geometry();
    EXPECT_LE(fio.width(), 4000);
    EXPECT_LE(fio.left(), 4000);
    EXPECT_GE(fio.height(), 0);
    EXPECT_TRUE(messages().messages.empty());
}

} // namespace
} // namespace liststest
