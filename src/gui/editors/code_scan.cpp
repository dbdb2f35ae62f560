#include "gui/editors/code_scan.h"

#include "lang/function_table.h"
#include "lang/keywords.h"
#include "lang/text_format.h"

#include <QRegularExpression>

namespace gui {

namespace {

// Letters of names: A..Z, a..z, А..я; Ё and ё are not letters, as in the language.
bool isLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0x0410 && u <= 0x044F);
}
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
bool isNameChar(QChar c)
{
    return isLetter(c) || isDigit(c) || c == u'_';
}
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The upper-cased CP1251 bytes the language's tables hold.
std::string upperName(QStringView name)
{
    return lang::upperCp1251(lang::toCp1251(name.toString()));
}

bool isFunction(const std::string &name)
{
    return lang::FindStdFunction(name) >= 0 || lang::FindUserFunction(name) >= 0;
}

class LineScanner
{
public:
    LineScanner(QStringView line, CodeLineState &state) : s_(line), st_(state) {}

    std::vector<CodeRun> run()
    {
        if (st_.quote)
            continueString();
        while (p_ < s_.size())
            scanItem();
        return std::move(runs_);
    }

private:
    QChar at(qsizetype i) const { return i < s_.size() ? s_[i] : QChar(); }

    void put(qsizetype end, CodeStyle style)
    {
        if (end <= p_)
            return;
        if (!runs_.empty() && runs_.back().style == style)
            runs_.back().length += int(end - p_);
        else
            runs_.push_back({int(p_), int(end - p_), style});
        p_ = end;
    }
    void token(qsizetype end, CodeStyle style)
    {
        put(end, style);
        st_.tokens = true;
    }
    qsizetype skipBlanks(qsizetype i) const
    {
        while (i < s_.size() && isBlank(s_[i]))
            ++i;
        return i;
    }
    qsizetype nameEnd(qsizetype i) const
    {
        while (i < s_.size() && isNameChar(s_[i]))
            ++i;
        return i;
    }
    // A word after DO or SET: its first character and the letters after it.
    qsizetype wordEnd(qsizetype i) const
    {
        if (i >= s_.size())
            return i;
        ++i;
        while (i < s_.size() && isLetter(s_[i]))
            ++i;
        return i;
    }

    void continueString()
    {
        const qsizetype close = s_.indexOf(QChar(st_.quote), p_);
        if (close < 0) {
            put(s_.size(), CodeStyle::String);
            return;
        }
        st_.quote = 0;
        token(close + 1, CodeStyle::String);
    }

    void toLineEnd(CodeStyle style) { put(s_.size(), style); }

    void scanItem()
    {
        const QChar c = s_[p_];
        const QChar next = at(p_ + 1);
        if (isBlank(c)) {
            put(skipBlanks(p_), CodeStyle::Default);
        } else if (c == u'"' || c == u'\'') {
            st_.quote = c.unicode();
            put(p_ + 1, CodeStyle::String);
            continueString();
        } else if (c == u'{') {
            scanDate();
        } else if (c == u'.') {
            scanDotWord();
        } else if (isDigit(c)) {
            scanNumber();
        } else if (isLetter(c) || c == u'_') {
            scanName();
        } else if (c == u';') {
            put(p_ + 1, CodeStyle::Operator);
            // Only blanks after it: the statement goes on on the next line.
            if (skipBlanks(p_) == s_.size())
                st_.continued = true;
        } else if (c == u'*' && !st_.tokens) {
            toLineEnd(CodeStyle::Comment);
        } else if ((c == u'/' && next == u'/') || (c == u'&' && next == u'&')) {
            toLineEnd(CodeStyle::Comment);
        } else if (QStringView(u"+-*/^%<>=!(),").contains(c)) {
            const bool pair = (c == u'*' && next == u'*') || (c == u'!' && next == u'=') ||
                              (c == u'<' && (next == u'=' || next == u'>')) ||
                              (c == u'>' && next == u'=');
            token(p_ + (pair ? 2 : 1), CodeStyle::Operator);
        } else {
            put(p_ + 1, CodeStyle::Default); // the compiler refuses it and says where
        }
    }

    void scanDate()
    {
        qsizetype i = p_ + 1;
        while (i < s_.size() && (s_[i] == u' ' || s_[i] == u'.' || isDigit(s_[i])))
            ++i;
        // The character after the digits (normally '}') belongs to the date whatever it is.
        token(std::min(i + 1, s_.size()), CodeStyle::Date);
    }

    void scanDotWord()
    {
        qsizetype i = p_;
        while (i < s_.size() && (s_[i] == u'.' || isLetter(s_[i])))
            ++i;
        const QString word = s_.mid(p_, i - p_).toString().toUpper();
        static const QStringList known = {QStringLiteral(".AND."), QStringLiteral(".OR."),
                                          QStringLiteral(".T."),   QStringLiteral(".F."),
                                          QStringLiteral(".И."),   QStringLiteral(".ИЛИ.")};
        token(i, known.contains(word) ? CodeStyle::Keyword : CodeStyle::Default);
    }

    void scanNumber()
    {
        qsizetype i = p_;
        while (i < s_.size() && isDigit(s_[i]))
            ++i;
        if (at(i) == u'.' && isDigit(at(i + 1))) {
            ++i;
            while (i < s_.size() && isDigit(s_[i]))
                ++i;
        }
        token(i, CodeStyle::Number);
    }

    void scanName()
    {
        const qsizetype end = nameEnd(p_ + 1);
        const std::string name = upperName(s_.mid(p_, end - p_));
        const qsizetype after = skipBlanks(end);
        const QChar next = at(after);
        // ALIAS.FIELD and ALIAS->FIELD; a keyword set apart by blanks stays one («IF .T.»).
        const bool keywordBeforeDot = after > end && lang::IsKeyword(name);
        if ((next == u'.' && !keywordBeforeDot) || (next == u'-' && at(after + 1) == u'>')) {
            const qsizetype field = after + (next == u'.' ? 1 : 2);
            token(nameEnd(std::min(field + 1, s_.size())), CodeStyle::Default);
        } else if (next == u'(') {
            token(end, lang::IsKeywordBeforeParen(name) ? CodeStyle::Keyword
                       : isFunction(name)               ? CodeStyle::Function
                                                        : CodeStyle::Default);
        } else if (name == "DO") {
            token(end, CodeStyle::Keyword);
            scanWordAfter(
                [](const std::string &w) { return w == "CASE" || lang::Abbreviates(w, "WHILE"); });
        } else if (name == "SET") {
            token(end, CodeStyle::Keyword);
            if (scanWordAfter([](const std::string &w) { return lang::FindSetOption(w); }))
                scanSetTo();
        } else {
            token(end, lang::IsKeyword(name) ? CodeStyle::Keyword : CodeStyle::Default);
        }
    }

    // The word after DO or SET is a keyword when `known` says so.
    template <typename Known> bool scanWordAfter(Known known)
    {
        put(skipBlanks(p_), CodeStyle::Default);
        const qsizetype end = wordEnd(p_);
        const bool ok = end > p_ && known(upperName(s_.mid(p_, end - p_)));
        token(end, ok ? CodeStyle::Keyword : CodeStyle::Default);
        return ok;
    }

    void scanSetTo()
    {
        const qsizetype to = skipBlanks(p_);
        if (s_.mid(to, 2).compare(u"TO", Qt::CaseInsensitive) == 0 && !isNameChar(at(to + 2))) {
            put(to, CodeStyle::Default);
            token(to + 2, CodeStyle::Keyword);
        }
    }

    QStringView s_;
    CodeLineState &st_;
    qsizetype p_ = 0;
    std::vector<CodeRun> runs_;
};

} // namespace

int CodeLineState::pack() const
{
    return int(quote) | (continued ? 1 << 16 : 0) | (tokens ? 1 << 17 : 0);
}

CodeLineState CodeLineState::unpack(int packed)
{
    CodeLineState s;
    s.quote = char16_t(packed & 0xFFFF);
    s.continued = packed & (1 << 16);
    s.tokens = packed & (1 << 17);
    return s;
}

std::vector<CodeRun> scanCodeLine(QStringView line, CodeLineState &state)
{
    // A statement that went on from the line before keeps its tokens; a new one has none yet.
    if (state.endsStatement())
        state.tokens = false;
    const bool continued = state.continued;
    state.continued = false;
    std::vector<CodeRun> runs = LineScanner(line, state).run();
    // The continuation skips blank lines too.
    if (continued && line.trimmed().isEmpty())
        state.continued = true;
    return runs;
}

QStringList codeLines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

int editorLineOfStatement(const QString &text, int statementLine)
{
    const QStringList lines = codeLines(text);
    CodeLineState state;
    int statement = 1;
    for (int i = 0; i < lines.size(); ++i) {
        if (statement >= statementLine)
            return i + 1;
        scanCodeLine(lines[i], state);
        if (state.endsStatement())
            ++statement;
    }
    return int(lines.size());
}

} // namespace gui
