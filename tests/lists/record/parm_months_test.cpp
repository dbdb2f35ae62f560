// The organisation parameters by month in the record window, on copies of the demonstration
// base (its PARM has the months of 2025) with the pay month March 2005: the month buttons and
// menu, months PARM lacks, the two saves and what was typed before a change of month.
#include "record_fixture.h"

#include "lists/record/parm_months.h"

#include "common/dates.h"
#include "data/record_services.h"
#include "xbase/table.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace liststest {
namespace {

class ParmMonthsTest : public RecordTest
{
protected:
    ParmMonthsTest()
    {
        common::SetPayMonthProvider([] { return QStringLiteral("200503"); });
    }
    ~ParmMonthsTest() override { common::SetPayMonthProvider({}); }

    // "Параметры организации" of the main window: PARM on the pay month, then the window.
    lists::RecordWindow *parameters()
    {
        EXPECT_TRUE(data::SetDateOt(dm, QStringLiteral("200503")));
        return open(QStringLiteral("PRM"), {}, 'k', int(dm.TableParm->recno()));
    }

    QToolButton *button(lists::RecordWindow *w, const char *name)
    {
        auto *b = w->findChild<QToolButton *>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }

    QAction *item(QMenu *menu, const char *name)
    {
        auto *a = menu ? menu->findChild<QAction *>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    std::string parm(const char *day, const char *field)
    {
        const uint32_t row =
            rowWhere(QStringLiteral("PARM"), std::string("DTOS(DTTAR) = '") + day + "'");
        return row == 0 ? "<no row>"
                        : QString::fromStdString(fieldOf(QStringLiteral("PARM"), row, field))
                              .trimmed()
                              .toStdString();
    }

    uint32_t employee(qint64 tn)
    {
        return rowWhere(QStringLiteral("SPRRAB"), "TN = " + std::to_string(tn));
    }
};

TEST(ParmMonths, TheMonthMenu)
{
    const QStringList captions = lists::MonthMenuCaptions(QStringLiteral("200503"));
    ASSERT_EQ(captions.size(), 12);
    EXPECT_EQ(captions[0], "Расчетный месяц");
    EXPECT_EQ(captions[1], "Февраль 2005 года");
    EXPECT_EQ(captions[2], "Январь 2005 года");
    EXPECT_EQ(captions[11], "Апрель 2004 года");
    EXPECT_FALSE(lists::CanGoForward(QStringLiteral("200503"), QStringLiteral("200503")));
    EXPECT_TRUE(lists::CanGoForward(QStringLiteral("200502"), QStringLiteral("200503")));
    EXPECT_TRUE(lists::CanGoForward(QStringLiteral("200412"), QStringLiteral("200503")));
}

// The buttons and the menu move the window between months; a month PARM lacks is made as a
// copy of the latest row, dated on the month's first day.
TEST_F(ParmMonthsTest, MovingBetweenMonths)
{
    lists::RecordWindow *w = parameters();
    ASSERT_NE(w, nullptr);
    const std::string latest = parm("20251201", "SHORT_NAME");
    EXPECT_EQ(w->windowTitle(), "Общие параметры за Март 2005 года");
    EXPECT_EQ(w->monthShown(), "200503");
    QWidget *panel = w->findChild<QWidget *>(QStringLiteral("PanelButton"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry().right() + 1, w->width() - 20);
    EXPECT_EQ(panel->geometry().bottom() + 1, w->height() - 10);
    // The shipped form leaves the corner to the month buttons.
    for (QPushButton *b : w->findChildren<QPushButton *>())
        EXPECT_FALSE(b->geometry().intersects(panel->geometry())) << b->objectName().toStdString();
    EXPECT_FALSE(button(w, "BitBtnPlus")->isEnabled());
    EXPECT_EQ(item(w->monthMenu(), "MenuItem1")->text(), "Расчетный месяц");
    EXPECT_EQ(item(w->monthMenu(), "MenuItem3")->text(), "Январь 2005 года");

    struct Step
    {
        const char *what;
        std::function<void()> act;
        const char *month, *caption;
        bool forward;
    } steps[] = {
        {"Месяц назад", [&] { button(w, "BitBtnMinus")->click(); }, "200502",
         "Общие параметры за Февраль 2005 года", true},
        {"the third item", [&] { item(w->monthMenu(), "MenuItem3")->trigger(); }, "200501",
         "Общие параметры за Январь 2005 года", true},
        {"Месяц вперед", [&] { button(w, "BitBtnPlus")->click(); }, "200502",
         "Общие параметры за Февраль 2005 года", true},
        {"Расчетный месяц", [&] { item(w->monthMenu(), "MenuItem1")->trigger(); }, "200503",
         "Общие параметры за Март 2005 года", false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(w->monthShown(), s.month);
        EXPECT_EQ(w->windowTitle(), s.caption);
        EXPECT_EQ(button(w, "BitBtnPlus")->isEnabled(), s.forward);
        const std::string day = std::string(s.month) + "01";
        EXPECT_EQ(parm(day.c_str(), "SHORT_NAME"), latest);
        EXPECT_EQ(control<QLineEdit>(w, "SHORT_NAME")->text().toStdString(), latest);
    }
    EXPECT_EQ(rowWhere(QStringLiteral("PARM"), "DTOS(DTTAR) = '20050201'"),
              rowWhere(QStringLiteral("PARM"), "DTOS(DTTAR) >= '20050201' .AND. "
                                               "DTOS(DTTAR) <= '20050228'"))
        << "one row of February";
    EXPECT_TRUE(messages().messages.empty());
}

// "Записать" writes the month shown and stays on it, marking nobody; the button writes, marks
// every employee and closes.
TEST_F(ParmMonthsTest, TheTwoSaves)
{
    setField(QStringLiteral("SPRRAB"), employee(1003), "NO_RAS", "T");
    lists::RecordWindow *w = parameters();
    ASSERT_NE(w, nullptr);
    QPointer<lists::RecordWindow> guard(w);
    button(w, "BitBtnMinus")->click();
    control<QLineEdit>(w, "SHORT_NAME")->setText(QStringLiteral("Февральское имя"));
    item(w->saveMenu(), "ItemSave2")->trigger();
    EXPECT_TRUE(guard);
    EXPECT_EQ(w->monthShown(), "200502");
    EXPECT_EQ(parm("20050201", "SHORT_NAME"), "Февральское имя");
    EXPECT_EQ(fieldOf(QStringLiteral("SPRRAB"), employee(1003), "NO_RAS"), "T")
        << "the plain save marks nobody";

    control<QLineEdit>(w, "SHORT_NAME")->setText(QStringLiteral("Новое имя"));
    w->findChild<QPushButton *>(QStringLiteral("BITBTN1"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    EXPECT_EQ(parm("20050201", "SHORT_NAME"), "Новое имя");
    EXPECT_EQ(fieldOf(QStringLiteral("SPRRAB"), employee(1003), "NO_RAS"), "F");

    // "Записать и закрыть окно".
    w = parameters();
    guard = w;
    control<QLineEdit>(w, "SHORT_NAME")->setText(QStringLiteral("Мартовское имя"));
    item(w->saveMenu(), "ItemSave1")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    EXPECT_EQ(parm("20050301", "SHORT_NAME"), "Мартовское имя");
    EXPECT_TRUE(messages().messages.empty());
}

// What was typed before a change of month: "Да" writes it into the month it was typed in and
// moves, "Нет" moves without it, "Отмена" stays with it.
TEST_F(ParmMonthsTest, TypedBeforeAChangeOfMonth)
{
    struct Case
    {
        common::DialogResult answer;
        const char *month;  // shown afterwards
        const char *stored; // March's SHORT_NAME afterwards; empty: as it was
    } cases[] = {
        {common::DialogResult::Yes, "200502", "Набранное имя"},
        {common::DialogResult::No, "200502", ""},
        {common::DialogResult::Cancel, "200503", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.answer));
        messages().messages.clear();
        lists::RecordWindow *w = parameters();
        ASSERT_NE(w, nullptr);
        const std::string before = parm("20050301", "SHORT_NAME");
        QLineEdit *name = control<QLineEdit>(w, "SHORT_NAME");
        name->setText(QStringLiteral("Набранное имя"));
        emit name->textEdited(name->text());
        messages().scriptAnswer(c.answer);
        button(w, "BitBtnMinus")->click();
        ASSERT_EQ(messages().messages.size(), 1u);
        EXPECT_EQ(messages().messages[0].text, "Сохранить изменения?");
        EXPECT_EQ(w->monthShown(), c.month);
        EXPECT_EQ(parm("20050301", "SHORT_NAME"), *c.stored ? std::string(c.stored) : before);
        if (c.answer == common::DialogResult::Cancel)
            EXPECT_EQ(name->text(), "Набранное имя");
        w->close(); // what was typed is left: the question's default answer is "Нет"
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace liststest
