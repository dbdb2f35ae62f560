#include "../test_app.h"
#include "app/extras/formula_calculator_window.h"
#include "common/messenger.h"

#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace app;
using common::MessageKind;

namespace {

QStringList resultLines(const FormCalc &calc)
{
    return calc.resultPane()->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

TEST(FormCalcWindow, EnterEvaluatesAndStillStartsANewLine)
{
    testApp();
    common::RecordingMessenger messenger;
    int activated = 0;
    FormCalc calc({}, messenger, {[&] { ++activated; }, {}});
    calc.Execute();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&calc));
    EXPECT_GE(activated, 1); // the calculator's help topic becomes current
    EXPECT_EQ(calc.windowTitle(), QStringLiteral("Формульный калькулятор"));

    QTest::keyClicks(calc.formulaPane(), QStringLiteral("2*3="));
    QTest::keyClick(calc.formulaPane(), Qt::Key_Return);
    QTest::keyClicks(calc.formulaPane(), QStringLiteral("\"abc\""));
    QTest::keyClick(calc.formulaPane(), Qt::Key_Return);
    EXPECT_EQ(calc.formulaPane()->toPlainText(), QStringLiteral("2*3=\n\"abc\"\n"));
    EXPECT_EQ(resultLines(calc), (QStringList{"6", "abc"}));

    // The string is red, the number bold.
    const QTextBlock number = calc.resultPane()->document()->firstBlock();
    EXPECT_EQ(number.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(number.next().begin().fragment().charFormat().foreground().color(), QColor(Qt::red));
    EXPECT_TRUE(messenger.messages.empty());

    // A line that does not compile: the error box, and the results of the lines before it.
    calc.formulaPane()->setPlainText(QStringLiteral("1\n2\n(3+"));
    QTest::mouseClick(calc.calculateButton(), Qt::LeftButton);
    EXPECT_EQ(resultLines(calc), (QStringList{"1", "2"}));
    ASSERT_EQ(messenger.texts(MessageKind::Error).size(), 1u);

    QTest::keyClick(calc.formulaPane(), Qt::Key_Escape);
    EXPECT_FALSE(calc.isVisible()); // hidden, not destroyed
}

TEST(FormCalcWindow, RefusesDuringARunAndKeepsItsResults)
{
    testApp();
    common::RecordingMessenger messenger;
    bool running = false;
    FormCalc calc({[&] { return running; }, {}}, messenger);
    calc.formulaPane()->setPlainText(QStringLiteral("7"));
    calc.Calculate();
    running = true;
    calc.formulaPane()->setPlainText(QStringLiteral("8"));
    calc.Calculate();
    EXPECT_EQ(resultLines(calc), QStringList{"7"});
    EXPECT_EQ(messenger.texts(MessageKind::Warning),
              std::vector<QString>{
                  QStringLiteral("Калькулятор недоступен, пока выполняется отчет или алгоритм")});
}
