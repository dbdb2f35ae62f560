#include "gui/editors/code_editor.h"

#include "gui/editors/code_lexer.h"
#include "gui/editors/code_scan.h"
#include "lang/lang_error.h"

namespace gui {

namespace {

// Style of the message under an error line: past the lexer's styles.
constexpr int kErrorStyle = 40;
constexpr int kLineNumberMargin = 0;
constexpr int kMarkerMargin = 1;

} // namespace

CodeEditor::CodeEditor(QWidget *parent) : QsciScintilla(parent), lexer_(new CodeLexer(this))
{
    setUtf8(true);
    setEolMode(EolWindows);
    setLexer(lexer_);
    setIndentationsUseTabs(false);
    setTabWidth(4);
    setAutoIndent(true);

    setMarginType(kLineNumberMargin, NumberMargin);
    setMarginLineNumbers(kLineNumberMargin, true);
    setMarginsFont(CodeLexer::codeFont());
    setMarginWidth(kLineNumberMargin, QStringLiteral("00000"));
    setMarginType(kMarkerMargin, SymbolMargin);
    setMarginWidth(kMarkerMargin, 14);
    setMarginSensitivity(kMarkerMargin, false);
    errorMarker_ = markerDefine(RightTriangle);
    setMarkerBackgroundColor(QColor(0xd0, 0x20, 0x20), errorMarker_);
    setMarkerForegroundColor(QColor(0x80, 0x00, 0x00), errorMarker_);
    setMarginMarkerMask(kMarkerMargin, 1 << errorMarker_);

    SendScintilla(SCI_STYLESETFORE, kErrorStyle, QColor(0x90, 0x00, 0x00));
    SendScintilla(SCI_STYLESETBACK, kErrorStyle, QColor(0xff, 0xe8, 0xe8));
    setAnnotationDisplay(AnnotationBoxed);
    // A horizontal scroll bar only when a line is wider than the window.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);

    connect(this, &QsciScintilla::cursorPositionChanged, this,
            [this](int line, int index) { emit caretMoved(line + 1, index + 1); });
}

void CodeEditor::setCode(const QString &code)
{
    clearCompileError();
    setText(code);
    convertEols(EolWindows);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    setModified(false);
    setCursorPosition(0, 0);
}

void CodeEditor::goToLine(int line)
{
    const int last = std::max(1, lines());
    const int target = std::clamp(line, 1, last) - 1;
    setCursorPosition(target, 0);
    ensureLineVisible(target);
    setFocus();
}

int CodeEditor::caretLine() const
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    return line + 1;
}

int CodeEditor::caretColumn() const
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    return index + 1;
}

void CodeEditor::showCompileError(int statementLine, const QString &message)
{
    clearCompileError();
    const int line = editorLineOfStatement(text(), std::max(1, statementLine));
    markerAdd(line - 1, errorMarker_);
    annotate(line - 1, message.trimmed(), kErrorStyle);
    goToLine(line);
}

void CodeEditor::showCompileError(const lang::ESyntaxError &error)
{
    showCompileError(error.line(), error.message());
}

void CodeEditor::clearCompileError()
{
    markerDeleteAll(errorMarker_);
    clearAnnotations();
}

int CodeEditor::compileErrorLine() const
{
    const int line = markerFindNext(0, 1 << errorMarker_);
    return line < 0 ? 0 : line + 1;
}

bool CodeEditor::findText(const QString &what, bool caseSensitive, bool wholeWord, bool forward)
{
    if (what.isEmpty())
        return false;
    int line = 0, index = 0;
    // Backwards the search starts before the current hit, forwards after it.
    if (!forward && hasSelectedText()) {
        int l2, i2;
        getSelection(&line, &index, &l2, &i2);
    } else {
        getCursorPosition(&line, &index);
    }
    return findFirst(what, false, caseSensitive, wholeWord, false, forward, line, index);
}

void CodeEditor::insertAtCaret(const QString &text)
{
    if (hasSelectedText())
        removeSelectedText();
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    insert(text);
    // The caret goes after the inserted text: count its lines and the length of its last one.
    const QStringList parts = codeLines(text);
    const int lastLine = line + int(parts.size()) - 1;
    const int lastIndex = int(parts.last().size()) + (parts.size() == 1 ? index : 0);
    setCursorPosition(lastLine, lastIndex);
}

} // namespace gui
