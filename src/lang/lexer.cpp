#include "lang/lexer.h"

#include "lang/analyzer.h"
#include "lang/function_table.h"
#include "lang/keywords.h"
#include "lang/text_format.h"
#include "lang/vars.h"

namespace lang {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}
bool isNameChar(char c)
{
    auto u = static_cast<unsigned char>(c);
    return isNameLetter(u) || isDigit(u) || c == '_';
}
bool isRelational(uint8_t k)
{
    return k <= Tok::NotEqual;
}
bool isArithmetic(uint8_t k)
{
    return k >= Tok::Plus && k <= Tok::Percent;
}
bool completesPrimary(uint8_t k)
{
    return k == Tok::Variable || k == Tok::Field || k == Tok::Number || k == Tok::String ||
           k == Tok::Date || k == Tok::Logical || k == Tok::RParen;
}

constexpr int kMaxCaseLevels = 10;

} // namespace

Lexer::Lexer(TLexicalAnalyzer &analyzer, std::string_view source, TVars &vars)
    : a_(analyzer), src_(source), vars_(vars)
{
}

void Lexer::fail(const char *utf8Message, const char *tag)
{
    failText(QString::fromUtf8(utf8Message), tag);
}

void Lexer::failText(const QString &message, const char *tag)
{
    a_.RaiseSyntaxError(message, line_, QString::fromLatin1(tag));
}

void Lexer::skipBlanks()
{
    while (!atEnd(pos_) && isBlank(src_[pos_]))
        ++pos_;
}

void Lexer::run()
{
    while (!atEnd(pos_))
        scanToken();
    if (!unaryWraps_.empty())
        fail("Ошибка в выражении", "Lex");
}

void Lexer::scanToken()
{
    const char c = src_[pos_];
    const int position = int(pos_) + 1;
    const char next = at(pos_ + 1);
    switch (c) {
    case '\r':
    case '\n':
        endOfLine();
        return;
    case ' ':
    case '\t':
        ++pos_;
        return;
    case '!':
        if (next == '=') {
            pos_ += 2;
            add(Tok::NotEqual, position, 0, "<>");
        } else {
            ++pos_;
            add(Tok::StdCall, position, kNotRow, "not");
        }
        return;
    case '"':
    case '\'':
        scanString(c);
        return;
    case '{':
        scanDate();
        return;
    case '.':
        scanDotWord();
        return;
    case ';':
        // The statement goes on on the next line; the line counter stays.
        ++pos_;
        while (!atEnd(pos_) && (src_[pos_] == '\r' || src_[pos_] == '\n' || isBlank(src_[pos_])))
            ++pos_;
        return;
    case '%':
        ++pos_;
        add(Tok::Percent, position, 0, "%");
        return;
    case ',':
        ++pos_;
        add(Tok::Comma, position, 0, ",");
        return;
    case ')':
        ++pos_;
        add(Tok::RParen, position, 0, ")");
        return;
    case '^':
        ++pos_;
        add(Tok::Power, position, 0, "^");
        return;
    case '(':
        ++pos_;
        add(Tok::LParen, position, 0, "(");
        return;
    case '*':
        if (tokensOnLine_ == 0) {
            while (!atEnd(pos_) && !isLineEnd(pos_))
                ++pos_;
        } else if (next == '*') {
            pos_ += 2;
            add(Tok::Power, position, 0, "^");
        } else {
            ++pos_;
            add(Tok::Times, position, 0, "*");
        }
        return;
    case '/':
        if (next == '/') {
            while (!atEnd(pos_) && !isLineEnd(pos_))
                ++pos_;
        } else {
            ++pos_;
            add(Tok::Divide, position, 0, "/");
        }
        return;
    case '&':
        if (next != '&')
            fail("Ошибка в выражении", "Com");
        while (!atEnd(pos_) && !isLineEnd(pos_))
            ++pos_;
        return;
    case '+':
    case '-':
        scanSign(c);
        return;
    case '<':
        if (next == '=' || next == '>') {
            pos_ += 2;
            add(next == '=' ? Tok::LessEqual : Tok::NotEqual, position, 0,
                next == '=' ? "<=" : "<>");
        } else {
            ++pos_;
            add(Tok::Less, position, 0, "<");
        }
        return;
    case '>':
        if (next == '=') {
            pos_ += 2;
            add(Tok::GreaterEqual, position, 0, ">=");
        } else {
            ++pos_;
            add(Tok::Greater, position, 0, ">");
        }
        return;
    case '=':
        ++pos_;
        if (tokensOnLine_ == 0)
            add(Tok::Assign, position, 0, ":=");
        else
            add(Tok::Equal, position, 0, "=");
        return;
    default:
        break;
    }
    auto u = static_cast<unsigned char>(c);
    if (isDigit(u)) {
        scanNumber("");
    } else if (isNameLetter(u) || c == '_') {
        scanName();
    } else {
        fail("Ошибка в выражении", "Lex");
    }
}

void Lexer::endOfLine()
{
    const int position = int(pos_) + 1;
    if (!unaryWraps_.empty())
        fail("Ошибка в выражении", "Lex");
    if (forOnLine_ && !stepOnLine_) {
        add(Tok::Step, position, 0, "step");
        add(Tok::Number, position, 0, "1");
    }
    add(Tok::EndOfLine, position, 0, "~");
    ++line_;
    if (src_[pos_] == '\r' && at(pos_ + 1) == '\n')
        ++pos_;
    ++pos_;
    tokensOnLine_ = 0;
    forOnLine_ = false;
    stepOnLine_ = false;
}

void Lexer::add(uint8_t kind, int position, int index, std::string text)
{
    TLexeme t;
    t.kind = kind;
    t.position = position;
    t.index = index;
    t.text = std::move(text);
    addToken(std::move(t));
}

void Lexer::addToken(TLexeme t)
{
    const uint8_t kind = t.kind;
    t.line = line_;
    checkNesting(t);
    a_.lexemes_.push_back(std::move(t));
    ++tokensOnLine_;
    checkSize();
    if (kind == Tok::For)
        forOnLine_ = true;
    if (kind == Tok::Step)
        stepOnLine_ = true;
    closeUnaryWraps(kind);
}

// One statement's tokens and parentheses are bounded, so a text of a million terms is refused
// as soon as it passes the bound instead of taking memory for each of them; a long text lets
// the host's events through and can be stopped.
void Lexer::checkSize()
{
    if (tokensOnLine_ > kMaxStatementTokens || parenDepth_ > kMaxExpressionDepth)
        a_.RaiseSyntaxError(QStringLiteral("Выражение слишком длинное: строка %1").arg(line_),
                            line_, QStringLiteral("Lex"));
    if ((a_.lexemes_.size() & 4095) == 0)
        a_.CheckCompileStop(line_);
}

void Lexer::closeUnaryWraps(uint8_t kind)
{
    if (kind == Tok::LParen)
        ++parenDepth_;
    else if (kind == Tok::RParen)
        --parenDepth_;
    bool complete = completesPrimary(kind);
    while (complete && !unaryWraps_.empty() && unaryWraps_.back() == parenDepth_) {
        unaryWraps_.pop_back();
        TLexeme close;
        close.kind = Tok::RParen;
        close.line = line_;
        close.position = int(pos_) + 1;
        close.text = ")";
        a_.lexemes_.push_back(std::move(close));
        ++tokensOnLine_;
        checkSize();
        --parenDepth_;
    }
}

void Lexer::checkNesting(TLexeme &t)
{
    static const char *kIf = "Несоответствие If..Else..EndIf";
    static const char *kCase = "Несоответствие Do Case....EndCase";
    static const char *kFor = "Ошибка в операторе For..to..[step]";
    switch (t.kind) {
    case Tok::If:
        ++ifs_;
        lastOpenLine_[0] = line_;
        break;
    case Tok::Else:
        if (++elses_ > ifs_)
            fail(kIf);
        break;
    case Tok::EndIf:
        if (++endIfs_ > ifs_)
            fail(kIf);
        break;
    case Tok::DoCase:
        if (caseLevel_ >= kMaxCaseLevels)
            fail("Вложенность Do Case больше 10");
        ++doCases_;
        ++caseLevel_;
        caseCounts_[caseLevel_] = 0;
        t.index = caseLevel_;
        lastOpenLine_[1] = line_;
        break;
    case Tok::Case:
        if (doCases_ == 0)
            fail(kCase);
        ++caseCounts_[caseLevel_];
        t.index = ++caseNumber_;
        break;
    case Tok::EndCase:
        if (doCases_ == 0 || ++endCases_ > doCases_)
            fail(kCase);
        t.index = caseLevel_;
        caseCounts_[caseLevel_] = 0;
        --caseLevel_;
        if (endCases_ == doCases_)
            doCases_ = endCases_ = 0;
        break;
    case Tok::Loop:
        if (doWhiles_ == 0 && fors_ == 0)
            fail("Оператор Loop вне цикла");
        break;
    case Tok::Exit:
        if (doWhiles_ == 0 && fors_ == 0)
            fail("Оператор Exit вне цикла");
        break;
    case Tok::DoWhile:
        ++doWhiles_;
        lastOpenLine_[2] = line_;
        break;
    case Tok::EndDo:
        if (doWhiles_ == 0)
            fail("Оператор EndDo вне цикла");
        if (++endDos_ == doWhiles_)
            doWhiles_ = endDos_ = 0;
        break;
    case Tok::For:
        ++fors_;
        lastOpenLine_[3] = line_;
        break;
    case Tok::To:
        if (fors_ == 0)
            fail(kFor);
        ++tos_;
        break;
    case Tok::Step:
        if (fors_ == 0 || ++steps_ > tos_)
            fail(kFor);
        break;
    case Tok::EndFor:
        if (fors_ == 0)
            fail("Оператор EndFor вне цикла");
        if (++endFors_ == fors_)
            fors_ = tos_ = steps_ = endFors_ = 0;
        break;
    default:
        break;
    }
}

void Lexer::checkBlocksClosed()
{
    auto failAt = [this](int line, const char *message) {
        a_.RaiseSyntaxError(QString::fromUtf8(message), line, QString());
    };
    if (ifs_ > endIfs_)
        failAt(lastOpenLine_[0], "Несоответствие If..Else..EndIf");
    if (doCases_ > endCases_)
        failAt(lastOpenLine_[1], "Несоответствие Do Case....EndCase");
    if (doWhiles_ > endDos_)
        failAt(lastOpenLine_[2], "Оператор EndDo вне цикла");
    if (fors_ > endFors_)
        failAt(lastOpenLine_[3], "Оператор EndFor вне цикла");
}

void Lexer::scanString(char quote)
{
    const int position = int(pos_) + 1;
    size_t end = src_.find(quote, pos_ + 1);
    if (end == std::string_view::npos)
        fail("Ошибка в выражении", "Lex");
    std::string text(src_.substr(pos_ + 1, end - pos_ - 1));
    pos_ = end + 1;
    add(Tok::String, position, 0, std::move(text));
}

void Lexer::scanDate()
{
    const int position = int(pos_) + 1;
    ++pos_;
    std::string text;
    while (!atEnd(pos_) &&
           (src_[pos_] == ' ' || src_[pos_] == '.' || isDigit((unsigned char)src_[pos_])))
        text.push_back(src_[pos_++]);
    // The closing brace (or whatever stands there) is skipped, but never a line end.
    if (!atEnd(pos_) && !isLineEnd(pos_))
        ++pos_;
    size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    std::string trimmed = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
    add(Tok::Date, position, 0, trimmed == ".." ? std::string("31.12.1899") : text);
}

void Lexer::scanNumber(std::string sign)
{
    const int position = int(pos_) + 1;
    std::string text = std::move(sign);
    while (isDigit((unsigned char)at(pos_)))
        text.push_back(src_[pos_++]);
    if (at(pos_) == '.' && isDigit((unsigned char)at(pos_ + 1))) {
        text.push_back(src_[pos_++]);
        while (isDigit((unsigned char)at(pos_)))
            text.push_back(src_[pos_++]);
    }
    add(Tok::Number, position, 0, std::move(text));
}

void Lexer::scanDotWord()
{
    const int position = int(pos_) + 1;
    std::string word;
    while (!atEnd(pos_) && (src_[pos_] == '.' || isNameLetter((unsigned char)src_[pos_])))
        word.push_back(src_[pos_++]);
    word = upperCp1251(word);
    const std::string andRu = toCp1251(QStringLiteral(".И."));
    const std::string orRu = toCp1251(QStringLiteral(".ИЛИ."));
    if (word == ".AND." || word == andRu)
        add(Tok::And, position, 0, "and");
    else if (word == ".OR." || word == orRu)
        add(Tok::Or, position, 0, "or");
    else if (word == ".T.")
        add(Tok::Logical, position, 0, "t");
    else if (word == ".F.")
        add(Tok::Logical, position, 0, "f");
    else
        fail("Ошибка в выражении", "Log");
}

bool Lexer::lastAdmitsUnaryPrimary() const
{
    uint8_t k = a_.lexemes_.back().kind;
    return isRelational(k) || isArithmetic(k) || k == Tok::Return || k == Tok::If ||
           k == Tok::Case || k == Tok::To || k == Tok::Step || k == Tok::With;
}

bool Lexer::lastAdmitsZeroSign() const
{
    uint8_t k = a_.lexemes_.back().kind;
    return k == Tok::LParen || k == Tok::Comma || k == Tok::Assign;
}

void Lexer::scanSign(char sign)
{
    const int position = int(pos_) + 1;
    const char *signText = sign == '-' ? "-" : "+";
    const uint8_t signKind = sign == '-' ? Tok::Minus : Tok::Plus;
    if (tokensOnLine_ == 0 || lastAdmitsZeroSign()) {
        // «-X» at the start of a statement, after '(', ',' or ":=" is «0 - X».
        add(Tok::Number, position, 0, "0");
    } else if (lastAdmitsUnaryPrimary()) {
        ++pos_;
        skipBlanks();
        if (isDigit((unsigned char)at(pos_))) {
            scanNumber(sign == '-' ? "-" : "");
            return;
        }
        add(Tok::LParen, position, 0, "(");
        add(Tok::Number, position, 0, "0");
        add(signKind, position, 0, signText);
        unaryWraps_.push_back(parenDepth_);
        return;
    }
    ++pos_;
    add(signKind, position, 0, signText);
}

void Lexer::scanName()
{
    const int position = int(pos_) + 1;
    size_t start = pos_++;
    while (!atEnd(pos_) && isNameChar(src_[pos_]))
        ++pos_;
    std::string name = upperCp1251(src_.substr(start, pos_ - start));
    const size_t nameEnd = pos_;
    skipBlanks();
    // A name followed by '.' is a field («X .AND. Y» reads the field X.AND), except a keyword
    // set apart by blanks: «IF .T.», «CASE .F.», «RETURN .T.».
    const bool keywordBeforeDot = pos_ > nameEnd && IsKeyword(name);
    if ((at(pos_) == '.' && !keywordBeforeDot) || (at(pos_) == '-' && at(pos_ + 1) == '>'))
        scanField(name, position);
    else if (at(pos_) != '(' || IsKeywordBeforeParen(name))
        scanKeywordOrVariable(name, position);
    else
        addFunction(name, position);
}

void Lexer::scanField(const std::string &alias, int position)
{
    pos_ += at(pos_) == '.' ? 1 : 2;
    size_t start = pos_;
    if (!atEnd(pos_) && !isLineEnd(pos_))
        ++pos_;
    while (!atEnd(pos_) && isNameChar(src_[pos_]))
        ++pos_;
    std::string field(src_.substr(start, pos_ - start));
    TLexeme t;
    t.kind = Tok::Field;
    t.position = position;
    t.text = alias + "." + field;
    t.alias = alias;
    t.field = upperCp1251(field);
    addToken(std::move(t));
}

void Lexer::addCase(int position)
{
    if (caseLevel_ > 0 && caseCounts_[caseLevel_] > 0) {
        add(Tok::CaseJump, position, 0, "GoTo");
        add(Tok::CaseLabel, position, 0, "Label");
    }
    add(Tok::Case, position, 0, "case");
}

void Lexer::scanKeywordOrVariable(const std::string &name, int position)
{
    struct Word
    {
        const char *name;
        uint8_t kind;
        const char *text;
        bool abbreviable;
    };
    static const Word kWords[] = {
        {"OR", Tok::Or, "or", false},
        {"XOR", Tok::Xor, "xor", false},
        {"AND", Tok::And, "and", false},
        {"FOR", Tok::For, "for", false},
        {"STEP", Tok::Step, "step", false},
        {"ENDFOR", Tok::EndFor, "endfor", false},
        {"IF", Tok::If, "if", false},
        {"ELSE", Tok::Else, "else", false},
        {"LOOP", Tok::Loop, "loop", false},
        {"EXIT", Tok::Exit, "exit", false},
        {"ENDIF", Tok::EndIf, "endif", true},
        {"ENDCASE", Tok::EndCase, "endcase", true},
        {"ENDDO", Tok::EndDo, "enddo", true},
        {"RETURN", Tok::Return, "return", true},
        {"REPLACE", Tok::Replace, "replace", true},
        {"WITH", Tok::With, "with", true},
    };
    if (name == "NOT") {
        add(Tok::StdCall, position, kNotRow, "not");
    } else if (name == "DO") {
        scanDo(position);
    } else if (name == "SET") {
        scanSet(position);
    } else if (name == "TO") {
        add(Tok::ForHead, position, 0, "LabelFor");
        add(Tok::To, position, 0, "to");
    } else if (name == "CASE") {
        addCase(position);
    } else if (Abbreviates(name, "OTHERWISE")) {
        add(Tok::CaseJump, position, 0, "GoTo");
        add(Tok::CaseLabel, position, 0, "Label");
    } else {
        for (const Word &w : kWords) {
            if (w.abbreviable ? Abbreviates(name, w.name) : name == w.name) {
                add(w.kind, position, 0, w.text);
                return;
            }
        }
        addVariable(name, position);
    }
}

void Lexer::addFunction(const std::string &name, int position)
{
    int row = FindStdFunction(name);
    if (row >= 0) {
        add(Tok::StdCall, position, row, name);
        return;
    }
    row = FindUserFunction(name);
    if (row >= 0) {
        add(Tok::PayrollCall, position, row, name);
        return;
    }
    failText(QStringLiteral("Функция \"%1\" не определена").arg(fromCp1251(name)));
}

void Lexer::addVariable(const std::string &name, int position)
{
    int index = vars_.IndexOfBytes(name);
    if (index >= 0) {
        bool first = tokensOnLine_ == 0;
        add(Tok::Variable, position, index, name);
        if (first && at(pos_) == '=') {
            add(Tok::Assign, int(pos_) + 1, 1, ":=");
            ++pos_;
        }
    }
    // «X = 1» at the start of a statement creates X; so does the variable of a FOR.
    if (at(pos_) == '=' && (tokensOnLine_ == 0 || forOnLine_)) {
        index = vars_.SetVarBytes(name, Value::logical(false));
        add(Tok::Variable, position, index, name);
        add(Tok::Assign, int(pos_) + 1, 1, ":=");
        ++pos_;
        return;
    }
    if (index < 0)
        failText(QStringLiteral("Неизвестная переменная \"%1\"").arg(fromCp1251(name)));
}

void Lexer::scanDo(int position)
{
    skipBlanks();
    std::string word;
    if (!atEnd(pos_) && !isLineEnd(pos_)) {
        word.push_back(src_[pos_++]);
        while (!atEnd(pos_) && isNameLetter((unsigned char)src_[pos_]))
            word.push_back(src_[pos_++]);
    }
    word = upperCp1251(word);
    if (word == "CASE") {
        add(Tok::DoCase, position, 0, "DoCase");
    } else if (Abbreviates(word, "WHILE")) {
        add(Tok::WhileHead, position, 0, "LabelWhile");
        add(Tok::DoWhile, position, 0, "DoWhile");
    } else {
        failText(QStringLiteral("Оператор \"%1\" не определен").arg(fromCp1251(word)));
    }
}

void Lexer::scanSet(int position)
{
    skipBlanks();
    std::string word;
    if (!atEnd(pos_) && !isLineEnd(pos_)) {
        word.push_back(src_[pos_++]);
        while (!atEnd(pos_) && isNameLetter((unsigned char)src_[pos_]))
            word.push_back(src_[pos_++]);
    }
    word = upperCp1251(word);
    const char *option = FindSetOption(word);
    if (!option)
        failText(
            QStringLiteral("Оператор \"%1\" для оператора Set не определен").arg(fromCp1251(word)));
    skipBlanks();
    if ((at(pos_) == 'T' || at(pos_) == 't') && (at(pos_ + 1) == 'O' || at(pos_ + 1) == 'o') &&
        !isNameChar(at(pos_ + 2)))
        pos_ += 2;
    add(Tok::Set, position, 0, option);
}

} // namespace lang
