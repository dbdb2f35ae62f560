// The code editor of the algorithm language, on QScintilla: the language's colouring
// (code_lexer.h), line numbers, going to a line, compile errors shown at their line (a marker in
// the margin and the message under the line), search, and insertion at the caret for the
// formula reference. The text is a QString (Cyrillic in UTF-8 inside QScintilla); lines end in
// CR LF, as the stored definitions have them.
//
// Used by the definition editor's code pages, the record windows' button scripts and the form
// designer; the windows around it bring their own search dialog and status bar.
#pragma once

#include <QString>
#include <Qsci/qsciscintilla.h>

namespace lang {
class ESyntaxError;
}

namespace gui {

class CodeLexer;

class CodeEditor : public QsciScintilla
{
    Q_OBJECT
public:
    explicit CodeEditor(QWidget *parent = nullptr);

    // Replaces the text: line ends become CR LF, compile errors are cleared, the undo history
    // starts anew and the text counts as unmodified.
    void setCode(const QString &code);
    QString code() const { return text(); }

    // Puts the caret at the start of an editor line (from 1, clamped to the text), shows it and
    // takes the focus.
    void goToLine(int line);
    // Caret position from 1: line and column in characters.
    int caretLine() const;
    int caretColumn() const;

    // Shows a compile error at the line where the compiler's statement line begins (a
    // statement continued with ';' is one line for the compiler) and goes there. One error is
    // shown at a time.
    void showCompileError(int statementLine, const QString &message);
    void showCompileError(const lang::ESyntaxError &error);
    void clearCompileError();
    // Editor line (from 1) of the error shown, or 0.
    int compileErrorLine() const;

    // Finds the next hit from the caret (downwards, or upwards when `forward` is false) and
    // selects it; false when there is none.
    bool findText(const QString &what, bool caseSensitive, bool wholeWord, bool forward);
    // Replaces the selection by `text` (a name chosen in the formula reference) and puts the
    // caret after it.
    void insertAtCaret(const QString &text);

    CodeLexer *codeLexer() const { return lexer_; }

signals:
    // The caret moved: line and column from 1.
    void caretMoved(int line, int column);

private:
    CodeLexer *lexer_;
    int errorMarker_ = -1;
};

} // namespace gui
