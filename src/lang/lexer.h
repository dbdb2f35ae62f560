// The first pass of the compiler: source text (CP1251) to tokens. Names are resolved at once
// (keyword, function, field, variable), variables that a statement assigns are created in the
// store, jump and label tokens are inserted, and the nesting of blocks is checked as tokens are
// made; the first error raises ESyntaxError.
#pragma once

#include "lang/lexeme.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace lang {

class TLexicalAnalyzer;
class TVars;

class Lexer
{
public:
    Lexer(TLexicalAnalyzer &analyzer, std::string_view source, TVars &vars);
    void run();
    // After the whole text: a block still open is an error with the block's message.
    void checkBlocksClosed();

private:
    char at(size_t p) const { return p < src_.size() ? src_[p] : '\0'; }
    bool atEnd(size_t p) const { return p >= src_.size(); }
    bool isLineEnd(size_t p) const { return !atEnd(p) && (src_[p] == '\r' || src_[p] == '\n'); }
    void skipBlanks();
    [[noreturn]] void fail(const char *utf8Message, const char *tag = "");
    [[noreturn]] void failText(const QString &message, const char *tag = "");

    void scanToken();
    void endOfLine();
    void add(uint8_t kind, int position, int index, std::string text);
    void addToken(TLexeme token);
    void checkSize();
    void checkNesting(TLexeme &token);
    void closeUnaryWraps(uint8_t kind);
    void scanString(char quote);
    void scanDate();
    void scanNumber(std::string sign);
    void scanDotWord();
    void scanSign(char sign);
    void scanName();
    void scanField(const std::string &alias, int position);
    void scanKeywordOrVariable(const std::string &name, int position);
    void scanDo(int position);
    void scanSet(int position);
    void addCase(int position);
    void addFunction(const std::string &name, int position);
    void addVariable(const std::string &name, int position);
    bool lastAdmitsUnaryPrimary() const;
    bool lastAdmitsZeroSign() const;

    TLexicalAnalyzer &a_;
    std::string_view src_;
    TVars &vars_;
    size_t pos_ = 0;
    int line_ = 1;
    int tokensOnLine_ = 0;
    bool forOnLine_ = false;
    bool stepOnLine_ = false;

    // Nesting counters.
    int ifs_ = 0, elses_ = 0, endIfs_ = 0;
    int doCases_ = 0, endCases_ = 0, caseLevel_ = 0, caseNumber_ = 0;
    int caseCounts_[11] = {};
    int doWhiles_ = 0, endDos_ = 0;
    int fors_ = 0, tos_ = 0, steps_ = 0, endFors_ = 0;
    int lastOpenLine_[4] = {}; // line of the latest IF, DO CASE, DO WHILE, FOR

    // A sign after an operator or a statement word negates the following primary: the lexer
    // writes "( 0 - primary )" and closes the parenthesis once the primary is complete.
    int parenDepth_ = 0;
    std::vector<int> unaryWraps_;
};

} // namespace lang
