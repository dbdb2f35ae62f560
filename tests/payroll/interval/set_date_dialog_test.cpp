// The month-interval dialog offscreen, as its callers meet it: what it answers, the months it
// writes back however it closes, the refusal of an end after the pay month (March 2005 here),
// and the presets of its menu.
#include "../../common/qstring_printer.h"

#include "payroll/interval/set_date_dialog.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "fake_window_host.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using payroll::TFormSetDate;

class SetDateDialogTest : public ::testing::Test
{
protected:
    SetDateDialogTest()
    {
        common::SetPayMonthProvider([] { return QStringLiteral("200503"); });
    }
    ~SetDateDialogTest() override { common::SetPayMonthProvider({}); }

    // Runs the dialog on the keys; `user` acts on it once it is shown and must close it.
    bool run(QString &from, QString &to, const std::function<void(TFormSetDate &)> &user,
             const QString &caption = {}, const QString &limit = {})
    {
        QTimer::singleShot(0, &dialog, [this, user] {
            user(dialog);
            if (dialog.isVisible()) { // the user left it open: the test fails, not hangs
                ADD_FAILURE() << "the dialog stayed open";
                dialog.reject();
            }
        });
        return dialog.Execute(from, to, caption, limit);
    }
    template <class W> W *control(const char *name)
    {
        W *w = dialog.findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char *name) { control<QPushButton>(name)->click(); }

    common::RecordingMessenger messages;
    TFormSetDate dialog{messages};
};

TEST_F(SetDateDialogTest, AnEndAfterThePayMonthIsRefusedAndTheDialogStaysOpen)
{
    QString from = QStringLiteral("200501");
    QString to = QStringLiteral("200504");
    bool openAfterRefusal = false;
    const bool accepted = run(from, to, [&](TFormSetDate &d) {
        click("BitBtn1");
        openAfterRefusal = d.isVisible();
        control<QComboBox>("ComboBoxMes2")->setCurrentIndex(2); // March
        click("BitBtn1");
    });
    EXPECT_TRUE(openAfterRefusal);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, common::MessageKind::Error);
    EXPECT_TRUE(messages.messages[0].withSound);
    EXPECT_EQ(messages.messages[0].control, control<QPushButton>("BitBtn1"));
    EXPECT_EQ(messages.messages[0].text, "Дата не может быть больше, чем Март 2005 года");
    EXPECT_TRUE(accepted);
    EXPECT_EQ(from, "200501");
    EXPECT_EQ(to, "200503");
}

// A caller that lets the end reach a later month (the statements) moves the refusal there.
TEST_F(SetDateDialogTest, AGivenLimitTakesThePayMonthsPlace)
{
    QString from = QStringLiteral("200505");
    QString to = QStringLiteral("200507");
    const bool accepted = run(
        from, to,
        [&](TFormSetDate &) {
            click("BitBtn1");
            control<QComboBox>("ComboBoxMes2")->setCurrentIndex(5); // June
            click("BitBtn1");
        },
        {}, QStringLiteral("200506"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Дата не может быть больше, чем Июнь 2005 года");
    EXPECT_TRUE(accepted);
    EXPECT_EQ(to, "200506");
}

// Every way out but an accepted "Установить" answers false; the months shown come back.
TEST_F(SetDateDialogTest, EveryOtherCloseAnswersFalseAndStillGivesTheMonthsBack)
{
    const std::pair<const char *, std::function<void(TFormSetDate &)>> closes[] = {
        {"Esc", [](TFormSetDate &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"Отменить", [this](TFormSetDate &) { click("BitBtn2"); }},
        {"close box", [](TFormSetDate &d) { d.close(); }},
    };
    for (const auto &[name, close] : closes) {
        QString from = QStringLiteral("20050115"); // a day key: its month is taken
        QString to = QStringLiteral("200502");
        const bool accepted = run(from, to, [&](TFormSetDate &d) {
            control<QToolButton>("RzSpinButtons1UpRight")->click(); // February
            control<QComboBox>("ComboBoxMes2")->setCurrentIndex(0); // January: the start follows
            close(d);
        });
        EXPECT_FALSE(accepted) << name;
        EXPECT_EQ(from, "200501") << name;
        EXPECT_EQ(to, "200501") << name;
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(SetDateDialogTest, PresetShowsItsMonthsInTheStartsYearAndItsHeading)
{
    QString from = QStringLiteral("200411");
    QString to = QStringLiteral("200502");
    QString heading, frame;
    const bool accepted = run(
        from, to,
        [&](TFormSetDate &d) {
            d.findChild<QAction *>(QStringLiteral("Id2"))->trigger(); // "II Квартал"
            heading = control<QLabel>("Label1")->text();
            frame = control<QGroupBox>("RzGroupBox1")->title();
            click("BitBtn1");
        },
        QStringLiteral("Расчетный листок"));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(from, "200404");
    EXPECT_EQ(to, "200406");
    EXPECT_EQ(heading, "II квартал 2004 года");
    EXPECT_EQ(frame, "Расчетный листок");
}

// Raising the start's year above the end's lifts only the end's year: September to March of one
// year is what the user set, and "Установить" takes it as it stands.
TEST_F(SetDateDialogTest, AStartYearRaisedAboveTheEndIsAcceptedUnchanged)
{
    QString from = QStringLiteral("200309");
    QString to = QStringLiteral("200403");
    const bool accepted = run(from, to, [&](TFormSetDate &) {
        control<QSpinBox>("EditGod1")->setValue(2005);
        click("BitBtn1");
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(from, "200509");
    EXPECT_EQ(to, "200503");
}

// Enter walks the controls and never presses a button.
TEST_F(SetDateDialogTest, EnterMovesToTheNextControl)
{
    QString from = QStringLiteral("200501");
    QString to = QStringLiteral("200502");
    QWidget *before = nullptr;
    QWidget *after = nullptr;
    bool stillOpen = false;
    const bool accepted = run(from, to, [&](TFormSetDate &d) {
        QApplication::setActiveWindow(&d);
        control<QSpinBox>("EditGod1")->setFocus();
        before = d.focusWidget();
        QTest::keyClick(before, Qt::Key_Return);
        after = d.focusWidget();
        stillOpen = d.isVisible();
        click("BitBtn2");
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_NE(before, nullptr);
    EXPECT_NE(after, before);
    EXPECT_FALSE(accepted);
}

// The dialog as the lists ask for it through Services: F1 shows the host's help, which a modal
// dialog would otherwise never reach.
TEST(SetDateServiceTest, F1ShowsTheHostsHelp)
{
    common::SetPayMonthProvider([] { return QStringLiteral("200503"); });
    gui::FakeWindowHost host;
    host.helpTopic = QStringLiteral("zarjurarc.htm");
    host.serviceSet.provide(payroll::IntervalHandlers(host));
    QString from = QStringLiteral("200501");
    QString to = QStringLiteral("200502");
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<TFormSetDate *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QApplication::setActiveWindow(d);
        QTest::keyClick(d, Qt::Key_F1);
        d->reject();
    });
    EXPECT_EQ(host.services().AskMonthInterval(from, to, {}), gui::ServiceAnswer::Refused);
    EXPECT_EQ(host.helpShown, QStringList{QStringLiteral("zarjurarc.htm")});
    common::SetPayMonthProvider({});
}

} // namespace
