// The code editor offscreen: the styles QScintilla holds for a sample program, restyling after
// edits, compile errors at their line, going to a line, search and insertion.
#include "gui/child_window.h"
#include "gui/editors/code_editor.h"
#include "gui/editors/code_lexer.h"
#include "gui/editors/rich_text_editor.h"
#include "lang/analyzer.h"
#include "lang/lang_error.h"
#include "lang/vars.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using gui::CodeEditor;
using gui::CodeStyle;

namespace {

// Styles QScintilla assigned to every byte of the `occurrence`-th `needle` (from 0); all must
// be equal, else -1.
int styleOf(CodeEditor &ed, const QString &needle, int occurrence = 0)
{
    ed.SendScintilla(QsciScintilla::SCI_COLOURISE, 0, -1);
    const QString text = ed.text();
    qsizetype at = -1;
    for (int i = 0; i <= occurrence; ++i)
        at = text.indexOf(needle, at + 1);
    if (at < 0) {
        ADD_FAILURE() << "no " << needle.toStdString();
        return -1;
    }
    const int from = int(text.left(at).toUtf8().size());
    const int to = from + int(needle.toUtf8().size());
    const int style = int(ed.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, from));
    for (int pos = from + 1; pos < to; ++pos)
        if (int(ed.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, pos)) != style)
            return -1;
    return style;
}

int style(CodeStyle s)
{
    return int(s);
}

} // namespace

TEST(CodeEditor, ColoursASampleProgram)
{
    CodeEditor ed;
    ed.setCode(QStringLiteral("* Премия за месяц\n"
                              "ПРЕМ = 0\n"
                              "IF ФОРМИРОВАТЬ(100, ОКЛАД * 0.1) > 0 && начислено\n"
                              "   ТЕКСТ = \"Премия выплачена\"\n"
                              "ELSE\n"
                              "   ТЕКСТ = 'нет ' + DTOC({01.02.2003})\n"
                              "ENDI\n"
                              "RETU SUBS(ТЕКСТ, 1, 5)"));
    const struct
    {
        const char *text;
        CodeStyle style;
        int occurrence = 0;
    } expected[] = {
        {"* Премия за месяц", CodeStyle::Comment},
        {"ПРЕМ", CodeStyle::Default},
        {"IF", CodeStyle::Keyword},
        {"ФОРМИРОВАТЬ", CodeStyle::Function},
        {"100", CodeStyle::Number},
        {"ОКЛАД", CodeStyle::Default},
        {"*", CodeStyle::Operator, 1},
        {"0.1", CodeStyle::Number},
        {"&& начислено", CodeStyle::Comment},
        {"\"Премия выплачена\"", CodeStyle::String},
        {"ELSE", CodeStyle::Keyword},
        {"'нет '", CodeStyle::String},
        {"DTOC", CodeStyle::Function},
        {"{01.02.2003}", CodeStyle::Date},
        {"ENDI", CodeStyle::Keyword},
        {"RETU", CodeStyle::Keyword},
        {"SUBS", CodeStyle::Function},
    };
    for (const auto &e : expected)
        EXPECT_EQ(styleOf(ed, QString::fromUtf8(e.text), e.occurrence), style(e.style)) << e.text;
    EXPECT_EQ(ed.code().count(QStringLiteral("\r\n")), 7) << "lines end in CR LF";
    EXPECT_FALSE(ed.isModified());
}

TEST(CodeEditor, EditsRestyleTheLinesThatDependOnThem)
{
    CodeEditor ed;
    ed.setCode(QStringLiteral("X = SUBS\nY = 2"));
    EXPECT_EQ(styleOf(ed, QStringLiteral("SUBS")), style(CodeStyle::Default));
    ed.setCursorPosition(0, 8);
    ed.insertAtCaret(QStringLiteral("(Y, 1)"));
    EXPECT_EQ(styleOf(ed, QStringLiteral("SUBS")), style(CodeStyle::Function));
    EXPECT_EQ(ed.caretColumn(), 15) << "the caret follows the inserted text";

    // An open quote carries the string into the next line; closing it gives the line back.
    ed.setCursorPosition(0, 4);
    ed.insertAtCaret(QStringLiteral("'"));
    EXPECT_EQ(styleOf(ed, QStringLiteral("Y = 2")), style(CodeStyle::String));
    ed.setCursorPosition(0, 6);
    ed.insertAtCaret(QStringLiteral("'"));
    EXPECT_EQ(styleOf(ed, QStringLiteral("Y = 2")), -1) << "name, operator and number again";
    EXPECT_EQ(styleOf(ed, QStringLiteral("2")), style(CodeStyle::Number));
    EXPECT_TRUE(ed.isModified());
}

TEST(CodeEditor, ACompileErrorIsShownAtTheLineWhereItsStatementBegins)
{
    // The compiler counts the continued first statement and the string over a line end as one
    // line each, so it reports the unknown Q on its line 3; the editor shows line 5.
    const QString source = QStringLiteral("A = 1 + ;\n  2\nB = 'x\ny'\nC = Q\nD = 1");
    lang::TVars vars;
    lang::CurrentVarsScope scope(&vars);
    lang::TLexicalAnalyzer analyzer;
    CodeEditor ed;
    ed.setCode(source);
    try {
        analyzer.CompileText(ed.code());
        FAIL() << "Q is unknown";
    } catch (const lang::ESyntaxError &e) {
        EXPECT_EQ(e.line(), 3);
        ed.showCompileError(e);
    }
    EXPECT_EQ(ed.compileErrorLine(), 5);
    EXPECT_EQ(ed.caretLine(), 5);
    EXPECT_TRUE(ed.annotation(4).contains(QStringLiteral("Неизвестная переменная \"Q\"")));

    ed.showCompileError(1, QStringLiteral("другая"));
    EXPECT_EQ(ed.compileErrorLine(), 1) << "one error at a time";
    EXPECT_TRUE(ed.annotation(4).isEmpty());
    ed.setCode(source);
    EXPECT_EQ(ed.compileErrorLine(), 0) << "a new text has no error";
}

TEST(CodeEditor, GoesToALineAndFindsBothWays)
{
    CodeEditor ed;
    ed.setCode(QStringLiteral("сумма = 1\nСУММА2 = 2\nX = сумма + СУММА2"));
    ed.goToLine(100);
    EXPECT_EQ(ed.caretLine(), 3);
    ed.goToLine(2);
    EXPECT_EQ(ed.caretLine(), 2);

    ASSERT_TRUE(ed.findText(QStringLiteral("сумма"), false, true, true));
    EXPECT_EQ(ed.caretLine(), 3) << "whole word: not «СУММА2» on line 2";
    EXPECT_FALSE(ed.findText(QStringLiteral("сумма"), false, true, true));
    ASSERT_TRUE(ed.findText(QStringLiteral("сумма"), true, false, false));
    EXPECT_EQ(ed.caretLine(), 1) << "backwards, matching case";
    EXPECT_EQ(ed.selectedText(), QStringLiteral("сумма"));
}

TEST(CodeEditor, EnterMakesANewLineInAWindowWhereItMovesOn)
{
    // A child window in a window area, as the main window holds them.
    QMdiArea area;
    auto *window = new gui::ChildWindow(QStringLiteral("FormOtParms"));
    auto *layout = new QVBoxLayout(window);
    auto *name = new QLineEdit(window);
    auto *code = new CodeEditor(window);
    auto *text = new gui::RichTextEditor(window);
    layout->addWidget(name);
    layout->addWidget(code);
    layout->addWidget(text);
    area.addSubWindow(window)->show();
    area.show();
    QApplication::setActiveWindow(&area);

    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(code->hasFocus()) << "Enter moves on from a one-line field";
    QTest::keyClick(code, Qt::Key_A);
    QTest::keyClick(code, Qt::Key_Return);
    QTest::keyClick(code, Qt::Key_B);
    EXPECT_EQ(code->code(), QStringLiteral("a\r\nb"));
    EXPECT_TRUE(code->hasFocus());

    text->setFocus();
    QTest::keyClick(text->focusProxy(), Qt::Key_Return);
    EXPECT_EQ(text->document().textDocument()->blockCount(), 2);
    EXPECT_TRUE(text->focusProxy()->hasFocus());
}
