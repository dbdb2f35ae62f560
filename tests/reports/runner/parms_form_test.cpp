// The run-time parameter dialog, offscreen: its controls by kind, what it gives back into the
// parameters and the variables, how it is confirmed and refused, and a bad date.
#include "reports/runner/parms_form.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "gui/date_edit.h"
#include "lang/value.h"
#include "lang/vars.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace reports;

namespace {

// Each dialog test builds its parameters with parm(), queues the user's actions with whenShown()
// and then calls Execute(), whose modal loop runs them. The queueing has to come first, because
// Execute() returns only when the dialog is finished. Afterwards the tests compare the answer, the
// Init texts and, where it matters, the script variables. Messages go to a recording messenger, so
// that both silence and a certain text can be asserted. The splitting of list texts is tested
// directly, without a dialog.
InfoParm parm(const char *name, const char *type, const char *init, const char *list = "",
              int len = 10, int dec = 0)
{
    InfoParm p;
    // Names, lists and even the type letter may be Cyrillic, so the literals are read as UTF-8;
    // Latin-1 would garble them.
    p.Name = QString::fromUtf8(name);
    p.Type = QString::fromUtf8(type);
    p.Init = QString::fromUtf8(init);
    p.List = QString::fromUtf8(list);
    p.Len = len;
    p.Dec = dec;
    return p;
}

// Runs `act` on the dialog once it is shown modally.
void whenShown(std::function<void(TFormParms &)> act)
{
    // A zero timer fires only once an event loop runs, here the modal one inside Execute(). The
    // action is captured by copy because whenShown() has returned by then.
    QTimer::singleShot(0, [act] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<TFormParms *>(w); dialog && dialog->isVisible()) {
                act(*dialog);
                // Leaves after the first visible dialog, so the action runs once and the failure
                // below is reported only when none was found.
                return;
            }
        ADD_FAILURE() << "no dialog shown";
    });
}

// Finds a variable by its upper-cased name. A missing one fails the test but gives back an empty
// Value, so index -1 never reaches GetValue(); ASSERT_GE cannot be used in a function that returns
// a value.
lang::Value var(const lang::TVars &vars, const char *name)
{
    const int i = vars.IndexOf(QString::fromUtf8(name).toUpper());
    EXPECT_GE(i, 0) << name;
    return i < 0 ? lang::Value() : vars.GetValue(i);
}

// The key goes to the control and not to the dialog, so the way the shortcut travels from a field
// is tested too.
void ctrlEnter(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
}

} // namespace

TEST(ParmsFormTest, ListItemsAreTheTextsBetweenSemicolons)
{
    // A closing semicolon adds no item, so "a;b;c;" gives three, while an empty place in the
    // middle counts: "a;;b" gives "a", "" and "b".
    struct Case
    {
        const char *list;
        QStringList items;
    } cases[] = {
        {"a;b;c", {"a", "b", "c"}},
        {"a;b;c;", {"a", "b", "c"}},
        {"один", {"один"}},
        {"a;;b", {"a", "", "b"}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(ParamListItems(QString::fromUtf8(c.list)), c.items);
    }
    // No item is cut short.
    const QString longItem(300, QLatin1Char('x'));
    EXPECT_EQ(ParamListItems(longItem + QStringLiteral(";b")), (QStringList{longItem, "b"}));
}

TEST(ParmsFormTest, ValuesGoBackIntoInitAndTheVariablesWhateverTheAnswer)
{
    common::RecordingMessenger messenger;
    // Cancelling writes the values back just as confirming does; only the result of Execute()
    // differs. Parameters and variables are made anew in each pass, so the second cannot pass on
    // leftovers of the first.
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm);
        std::vector<InfoParm> params = {
            parm("Вид", "N", "1", "Аванс;Зарплата;Премия"),
            parm("Отдел", "C", "Цех", "Цех;Склад;"),
            parm("Сумма", "N", "100", "", 8, 2),
            parm("Текст", "С", "привет", "", 30), // Cyrillic type letter
            parm("Дата", "D", "01.02.2024"),
            parm("НеСпрошен", "C", "как был"),
        };
        lang::TVars vars;
        // The dialog is not handed the variables; it reaches them as the current set, which this
        // scope must keep in place until Execute() is over.
        lang::CurrentVarsScope scope(&vars);
        // The count 5 leaves the sixth parameter out: its Init must stay as it was and no variable
        // may appear for it.
        TFormParms dialog(params, 5, QStringLiteral("ot"), QStringLiteral("Ведомость"), messenger);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Параметры отчета \"Ведомость\""));
        auto *kind = qobject_cast<QComboBox *>(dialog.control(0));
        auto *dept = qobject_cast<QComboBox *>(dialog.control(1));
        ASSERT_TRUE(kind && dept);
        // A numeric parameter with a list is a fixed choice whose Init is a zero-based index: "1"
        // selects the second of three entries.
        EXPECT_FALSE(kind->isEditable());
        EXPECT_EQ(kind->count(), 3);
        EXPECT_EQ(kind->currentIndex(), 1);
        // A text parameter with a list also takes free text, which is why a value outside the list
        // is entered below.
        EXPECT_TRUE(dept->isEditable());
        EXPECT_EQ(dept->count(), 2);
        ASSERT_TRUE(qobject_cast<gui::DateEdit *>(dialog.control(4)));
        // The number stands in its mask's places, not at its left edge.
        EXPECT_EQ(qobject_cast<QLineEdit *>(dialog.control(2))->displayText(),
                  QStringLiteral("  100.00"));
        whenShown([confirm](TFormParms &dlg) {
            qobject_cast<QComboBox *>(dlg.control(0))->setCurrentIndex(2);
            qobject_cast<QComboBox *>(dlg.control(1))->setEditText(QStringLiteral("Гараж"));
            auto *sum = qobject_cast<QLineEdit *>(dlg.control(2));
            // The field already shows 100.00; without clearing it the typed digits would mix with
            // the old ones.
            sum->clear();
            QTest::keyClicks(sum, QStringLiteral("250.5"));
            qobject_cast<QLineEdit *>(dlg.control(3))->setText(QStringLiteral("новый"));
            qobject_cast<gui::DateEdit *>(dlg.control(4))->setDate(QDate(2025, 3, 15));
            if (confirm)
                dlg.okButton()->click();
            else
                dlg.cancelButton()->click();
        });
        EXPECT_EQ(dialog.Execute(), confirm);
        EXPECT_EQ(params[0].Init, QStringLiteral("2"));
        EXPECT_EQ(params[1].Init, QStringLiteral("Гараж"));
        EXPECT_EQ(params[3].Init, QStringLiteral("новый"));
        EXPECT_EQ(params[4].Init, QStringLiteral("15.03.2025"));
        EXPECT_EQ(params[5].Init, QStringLiteral("как был"));
        EXPECT_EQ(var(vars, "Вид").toNumber(), 2.0) << "the index, not the text";
        EXPECT_EQ(var(vars, "Отдел").toQString(), QStringLiteral("Гараж"));
        EXPECT_DOUBLE_EQ(var(vars, "Сумма").toNumber(), 250.5);
        EXPECT_EQ(var(vars, "Текст").toQString(), QStringLiteral("новый"));
        // The date goes back in two forms: dd.mm.yyyy text in Init and a day number in the
        // variable.
        EXPECT_EQ(var(vars, "Дата").toNumber(), double(common::DayNumber(QDate(2025, 3, 15))));
        EXPECT_EQ(vars.IndexOf(QStringLiteral("НЕСПРОШЕН")), -1);
    }
    EXPECT_TRUE(messenger.messages.empty());
}

TEST(ParmsFormTest, CtrlEnterConfirmsAndTheCloseBoxRefusesEvenAfterAConfirmedDialog)
{
    common::RecordingMessenger messenger;
    std::vector<InfoParm> params = {parm("А", "C", "1"), parm("Б", "C", "2")};
    // The close box and Esc each come right after a confirmed dialog, so an answer left over from
    // the step before would show as a wrong true.
    struct Step
    {
        const char *how;
        bool answer;
    } steps[] = {
        {"ctrl+enter", true},
        {"close box", false},
        {"enter, then ctrl+enter", true},
        {"esc", false},
        {"enter only, then close box", false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.how);
        // A std::string makes the comparisons below compare text; with const char * they would
        // compare addresses.
        const std::string how = s.how;
        whenShown([how](TFormParms &dlg) {
            QWidget *first = dlg.control(0);
            first->setFocus();
            if (how == "ctrl+enter") {
                ctrlEnter(first);
            } else if (how == "close box") {
                dlg.close();
            } else if (how == "esc") {
                QTest::keyClick(first, Qt::Key_Escape);
            } else {
                QTest::keyClick(first, Qt::Key_Return);
                EXPECT_TRUE(dlg.isVisible()) << "Enter alone moves on";
                // Enter must have moved the focus to the second control, from which the dialog is
                // then confirmed or closed.
                EXPECT_EQ(dlg.focusWidget(), dlg.control(1));
                if (how == "enter, then ctrl+enter")
                    ctrlEnter(dlg.control(1));
                else
                    dlg.close();
            }
        });
        TFormParms dialog(params, 2, QStringLiteral("r"), QStringLiteral("Расчет"), messenger);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Параметры алгоритма \"Расчет\""));
        EXPECT_EQ(dialog.Execute(), s.answer);
    }
}

TEST(ParmsFormTest, ABadDateIsToldAndKeepsTheFocusAndTheDialog)
{
    common::RecordingMessenger messenger;
    std::vector<InfoParm> params = {parm("С", "D", ""), parm("По", "D", "01.01.2024")};
    bool stillOpen = false;
    QWidget *focusAfter = nullptr;
    // Capturing by reference is fine here, since the action runs inside Execute(), while these
    // locals still exist.
    whenShown([&](TFormParms &dlg) {
        auto *from = qobject_cast<gui::DateEdit *>(dlg.control(0));
        EXPECT_EQ(from->date(), QDate::currentDate()) << "an empty value shows today";
        from->setFocus();
        // Set as text because no QDate can hold 31 February.
        from->setText(QStringLiteral("31.02.2024"));
        ctrlEnter(from);
        // Lets queued events, such as a delayed focus change or close, take effect before the
        // state is read.
        QApplication::processEvents();
        stillOpen = dlg.isVisible();
        focusAfter = dlg.focusWidget();
        // 29 February exists in 2024, so the second Ctrl+Enter is accepted and ends the modal
        // loop.
        from->setDate(QDate(2024, 2, 29));
        ctrlEnter(from);
    });
    TFormParms dialog(params, 2, QStringLiteral("ot"), QStringLiteral("x"), messenger);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(focusAfter, dialog.control(0));
    ASSERT_FALSE(messenger.messages.empty());
    EXPECT_TRUE(
        messenger.messages.front().text.contains(QStringLiteral("Дата задана неверно !!!")));
    EXPECT_EQ(params[0].Init, QStringLiteral("29.02.2024"));
}
