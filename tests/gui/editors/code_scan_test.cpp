// Colouring of the algorithm language line by line, and the compiler's statement lines.
#include "gui/editors/code_scan.h"

#include <gtest/gtest.h>

using gui::CodeLineState;
using gui::CodeStyle;

namespace {

// One letter per character: '.' default, c comment, k keyword, f function, s string,
// n number, d date, o operator.
QString mask(const QString &line, CodeLineState &state)
{
    static const char letters[] = ".ckfsndo";
    QString out(line.size(), QLatin1Char('?'));
    for (const gui::CodeRun &r : gui::scanCodeLine(line, state))
        for (int i = r.start; i < r.start + r.length; ++i)
            out[i] = QLatin1Char(letters[int(r.style)]);
    return out;
}

QString maskOf(const char *line)
{
    CodeLineState state;
    return mask(QString::fromUtf8(line), state);
}

struct LineCase
{
    const char *line;
    const char *mask;
};

const LineCase kLines[] = {
    {"IF X > 1", "kk...o.n"},
    // Keywords and their abbreviations of at least 4 letters; shorter is a name.
    {"ENDI", "kkkk"},
    {"END", "..."},
    {"RETU -1", "kkkk.on"},
    {"OTHE", "kkkk"},
    {"DO WHIL X < 3", "kk.kkkk...o.n"},
    {"DO WHAT", "kk....."},
    {"SET CENT TO 2", "kkk.kkkk.kk.n"},
    {"SET CENTURY TO 2", "kkk.........kk.n"},
    // Functions: a name before '(' found in the standard table (abbreviated) or the payroll
    // table (Russian names and aliases, any case).
    {"X = SUBS(S, 1)", "..o.ffffo.o.no"},
    {"X = FOO(1)", "..o....ono"},
    {"Y = формировать(1, 2) + фд(1)", "..o.fffffffffffono.no.o.ffono"},
    // Keywords stay keywords before '('; an abbreviation yields to a function of that name.
    {"IF(X, 1, 2)", "kko.o.no.no"},
    {"RETURN (0-1)", "kkkkkk.onono"},
    {"S = REPL(\"-\", 10)", "..o.ffffossso.nno"},
    // Comments: '*' starting a statement, "//" and "&&" anywhere.
    {"* comment with IF", "ccccccccccccccccc"},
    {"   * indented", "...cccccccccc"},
    {"X = 2 * 3 // note", "..o.n.o.n.ccccccc"},
    {"X = 2 ** 3 && note", "..o.n.oo.n.ccccccc"},
    {"X = 1 & 2", "..o.n...n"},
    // Strings of either quote, dates, numbers, dot words.
    {"S = 'a \"b\" c' + \"d\"", "..o.sssssssss.o.sss"},
    {"D = {01.02.2003} + {..}", "..o.dddddddddddd.o.dddd"},
    {"X = 1.5 + 2", "..o.nnn.o.n"},
    {"L = .T. .AND. .F. .ИЛИ. .И. .NOT.", "..o.kkk.kkkkk.kkk.kkkkk.kkk......"},
    // Fields are names; a keyword set apart from a dot word stays a keyword.
    {"X = SR.TN + sr->tn", "..o.......o......."},
    {"IF .T.", "kk.kkk"},
};

} // namespace

TEST(CodeScan, LinesAreColouredAsTheCompilerReadsThem)
{
    for (const LineCase &c : kLines)
        EXPECT_EQ(maskOf(c.line).toStdString(), c.mask) << c.line;
}

TEST(CodeScan, StringsAndContinuedStatementsGoOnOnTheNextLines)
{
    const struct
    {
        QStringList lines;
        QStringList masks;
    } cases[] = {
        {{QStringLiteral("X = 'one"), QStringLiteral("two' + 1"), QStringLiteral("* c")},
         {QStringLiteral("..o.ssss"), QStringLiteral("ssss.o.n"), QStringLiteral("ccc")}},
        // After ';' the statement goes on over blank lines, so a '*' there multiplies.
        {{QStringLiteral("X = 1 + ;"), QStringLiteral(""), QStringLiteral("  * 2"),
          QStringLiteral("* c")},
         {QStringLiteral("..o.n.o.o"), QString(), QStringLiteral("..o.n"), QStringLiteral("ccc")}},
    };
    for (const auto &c : cases) {
        CodeLineState state;
        for (int i = 0; i < c.lines.size(); ++i) {
            // Through the packed form, as the editor keeps it between lines.
            state = CodeLineState::unpack(state.pack());
            EXPECT_EQ(mask(c.lines[i], state).toStdString(), c.masks[i].toStdString())
                << c.lines[i].toStdString();
        }
    }
}

TEST(CodeScan, StatementLinesOfTheCompilerMapToEditorLines)
{
    // Statements: 1 on lines 1-3 (continued over a blank line), 2 on lines 4-5 (a string over
    // the line end), 3 on line 6.
    const QString text = QStringLiteral("A = 1 + ;\r\n\r\n  2\r\nB = 'x\ny'\rC = Q");
    EXPECT_EQ(gui::editorLineOfStatement(text, 1), 1);
    EXPECT_EQ(gui::editorLineOfStatement(text, 2), 4);
    EXPECT_EQ(gui::editorLineOfStatement(text, 3), 6);
    EXPECT_EQ(gui::editorLineOfStatement(text, 9), 6);
    EXPECT_EQ(gui::editorLineOfStatement(text, 0), 1);
}
