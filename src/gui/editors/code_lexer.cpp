#include "gui/editors/code_lexer.h"

#include <Qsci/qsciscintilla.h>

namespace gui {

namespace {

// Bytes of the UTF-8 form of each character up to `i`: QScintilla styles bytes.
std::vector<int> utf8Offsets(const QString &line)
{
    std::vector<int> out(size_t(line.size()) + 1, 0);
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t u = line[i].unicode();
        int bytes = u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        if (QChar::isHighSurrogate(u) || QChar::isLowSurrogate(u))
            bytes = 2; // a pair makes four
        out[size_t(i) + 1] = out[size_t(i)] + bytes;
    }
    return out;
}

} // namespace

CodeLexer::CodeLexer(QObject *parent) : QsciLexerCustom(parent)
{
    setDefaultFont(codeFont());
}

QFont CodeLexer::codeFont()
{
    QFont f(QStringLiteral("Courier New"), 10);
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

const char *CodeLexer::language() const
{
    return "Algorithm";
}

QString CodeLexer::description(int style) const
{
    switch (CodeStyle(style)) {
    case CodeStyle::Default:
        return QStringLiteral("Текст");
    case CodeStyle::Comment:
        return QStringLiteral("Комментарий");
    case CodeStyle::Keyword:
        return QStringLiteral("Ключевое слово");
    case CodeStyle::Function:
        return QStringLiteral("Функция");
    case CodeStyle::String:
        return QStringLiteral("Строка");
    case CodeStyle::Number:
        return QStringLiteral("Число");
    case CodeStyle::Date:
        return QStringLiteral("Дата");
    case CodeStyle::Operator:
        return QStringLiteral("Знак операции");
    }
    return QString(); // not a style of ours: QScintilla asks until it gets an empty text
}

QColor CodeLexer::defaultColor(int style) const
{
    switch (CodeStyle(style)) {
    case CodeStyle::Comment:
        return QColor(0x00, 0x80, 0x00);
    case CodeStyle::Keyword:
        return QColor(0x00, 0x00, 0x80);
    case CodeStyle::Function:
        return QColor(0x00, 0x66, 0xcc);
    case CodeStyle::String:
        return QColor(0xa0, 0x10, 0x10);
    case CodeStyle::Number:
    case CodeStyle::Date:
        return QColor(0x80, 0x00, 0x80);
    case CodeStyle::Operator:
    case CodeStyle::Default:
        break;
    }
    return QColor(Qt::black);
}

QFont CodeLexer::defaultFont(int style) const
{
    QFont f = codeFont();
    if (CodeStyle(style) == CodeStyle::Keyword)
        f.setBold(true);
    if (CodeStyle(style) == CodeStyle::Comment)
        f.setItalic(true);
    return f;
}

void CodeLexer::styleText(int start, int end)
{
    QsciScintilla *ed = editor();
    if (!ed)
        return;
    const int first = int(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start));
    const int last = int(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, end));
    for (int line = first; line <= last; ++line)
        styleLine(line);
}

void CodeLexer::styleLine(int line)
{
    QsciScintilla *ed = editor();
    const int begin = int(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line));
    const int textEnd = int(ed->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line));
    const int next = int(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line + 1));
    const int lineEnd = next > textEnd ? next : textEnd; // the last line has no line end

    CodeLineState state;
    if (line > 0)
        state = CodeLineState::unpack(
            int(ed->SendScintilla(QsciScintilla::SCI_GETLINESTATE, line - 1)));
    const QString text = ed->text(begin, textEnd);
    const std::vector<CodeRun> runs = scanCodeLine(text, state);
    const std::vector<int> bytes = utf8Offsets(text);

    startStyling(begin);
    int styled = 0;
    for (const CodeRun &r : runs) {
        const int from = std::min(bytes[size_t(r.start)], textEnd - begin);
        const int to = std::min(bytes[size_t(r.start + r.length)], textEnd - begin);
        if (from > styled) // never expected: the runs cover the line
            setStyling(from - styled, int(CodeStyle::Default));
        setStyling(to - from, int(r.style));
        styled = to;
    }
    const CodeStyle eol = state.quote ? CodeStyle::String : CodeStyle::Default;
    setStyling(lineEnd - begin - styled, int(eol));
    ed->SendScintilla(QsciScintilla::SCI_SETLINESTATE, line, state.pack());
}

} // namespace gui
