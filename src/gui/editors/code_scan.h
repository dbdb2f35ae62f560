// Colouring of the algorithm language, line by line, for the code editor. The rules are the
// lexer's (lang/lexer.cpp): a '*' that starts a statement, "//" and "&&" begin comments; strings
// in '…' or "…" may run over line ends; {dd.mm.yyyy} is a date; a name followed by '(' is a
// function of the standard or the payroll table (abbreviations as the compiler finds them);
// keywords and their abbreviations come from lang/keywords.h; ';' at the end of a line
// continues the statement. Nothing here fails: text the compiler would refuse keeps the default
// style, and the compiler says what is wrong.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace gui {

// Style numbers the editor's lexer hands to the editor; tests read them back.
enum class CodeStyle : int
{
    Default = 0, // names, fields, blanks and anything else
    Comment = 1,
    Keyword = 2, // statement and operator words, .AND. .OR. .T. .F. and their Russian forms
    Function = 3,
    String = 4,
    Number = 5,
    Date = 6,
    Operator = 7,
};

// A run of characters (QChar offsets within the line) in one style.
struct CodeRun
{
    int start = 0;
    int length = 0;
    CodeStyle style = CodeStyle::Default;
    bool operator==(const CodeRun &) const = default;
};

// What one line hands to the next.
struct CodeLineState
{
    char16_t quote = 0;     // a string opened on an earlier line is still open: its quote
    bool continued = false; // the line ended with ';': the statement goes on
    bool tokens = false;    // the statement has tokens already, so a '*' multiplies

    // Packed into the editor's per-line state and back.
    int pack() const;
    static CodeLineState unpack(int packed);
    // The line end that brought this state ended a statement line of the compiler.
    bool endsStatement() const { return quote == 0 && !continued; }
};

// Styles one line (without its line end) that starts in `state`, and leaves in `state` what the
// line hands on. The runs cover the line without gaps.
std::vector<CodeRun> scanCodeLine(QStringView line, CodeLineState &state);

// Splits a text into lines at CR LF, CR or LF, as the compiler counts them.
QStringList codeLines(const QString &text);

// The editor line (from 1) on which the compiler's line `statementLine` begins: the compiler
// counts statements split by ';' over several lines as one line, and does not count line ends
// inside strings. A line past the end gives the last line.
int editorLineOfStatement(const QString &text, int statementLine);

} // namespace gui
