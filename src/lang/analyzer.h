// The compiler and interpreter of the algorithm language.
//
// Calling protocol, followed by every caller:
//   1. create a TVars, add the predefined variables, make it current (CurrentVarsScope);
//   2. create a TLexicalAnalyzer; set the message prefix and archive mode as needed (a runner
//      puts its report workspace in place with lang::ReportTablesScope);
//   3. n = CompileText(text); CopyProgram(program) (a Program holds the instructions);
//   4. RunProgram(n, program, result) as often as needed, with that store current (or an
//      ordered copy of it);
//   5. free the analyzer and the store.
//
// Compiling is three passes: the lexer (names resolved at once, variables created, jump and
// label tokens inserted, block nesting checked), a shunting-yard pass with the language's own
// priorities (comparisons bind tightest: «A+B>C» is A + (B > C)), and code generation into
// three-address instructions (oper_info.h). Errors raise ESyntaxError.
#pragma once

#include "lang/lexeme.h"
#include "lang/oper_info.h"
#include "lang/program.h"
#include "lang/value.h"

#include <QString>

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace lang {

class TVars;
class WorkAreas;

struct TSetup
{
    std::string dateStyle = "GERMAN";
    int16_t decimals = 2;
    int16_t hours = 12;
    bool switches[5] = {false, false, false, false, false};
};

class TLexicalAnalyzer
{
public:
    // A new analyzer: current work area "SR"; the tables and files that earlier programs opened
    // are closed and their lists emptied (through the work areas); the list of report tables
    // is emptied.
    TLexicalAnalyzer();
    virtual ~TLexicalAnalyzer();
    TLexicalAnalyzer(const TLexicalAnalyzer &) = delete;
    TLexicalAnalyzer &operator=(const TLexicalAnalyzer &) = delete;

    // Compiles the whole text against CurrentVars; returns the instruction count. Called once
    // per analyzer. Line ends: CR, LF or CR LF; TAB is a blank.
    int CompileText(const QString &source);
    int CompileTextBytes(std::string_view cp1251Source);
    // Copies the instructions into the program; returns the count.
    int CopyProgram(Program &program) const;
    // Runs instructions 0..count-1 against CurrentVars (which must be the store the program was
    // compiled with, or an ordered copy). Throws ESyntaxError or ERunError.
    void RunProgram(int count, Program &program, Value &result);
    // The same against an explicit store.
    void RunProgram(int count, Program &program, TVars &vars, Value &result);

    // Settings.
    void setMessagePrefix(const QString &prefix) { prefix_ = prefix; }
    const QString &messagePrefix() const { return prefix_; }
    void setArchiveMode(bool on) { archiveMode_ = on; }
    bool archiveMode() const { return archiveMode_; }
    void setWorkAreas(WorkAreas *areas) { workAreas_ = areas; }
    WorkAreas *workAreas() const { return workAreas_; }
    // The flag polled on backward jumps and while compiling; the process-wide cancelFlag() by
    // default.
    void setCancelFlag(std::atomic<bool> *flag) { cancel_ = flag; }
    TSetup &setup() { return setup_; }
    void setLineOffset(int offset) { lineOffset_ = offset; }

    const QString &lastError() const { return lastError_; }
    // Sets the last error text (tag, " ", prefix, " .Строка ", line, ", ", message) and throws
    // ESyntaxError with it.
    [[noreturn]] void RaiseSyntaxError(const QString &message, int line, const QString &tag);
    // A compile of a long text lets the host's events through (the poll hook) and stops with a
    // compile error when a stop was requested.
    void CheckCompileStop(int line);

    // The compiled forms, for tests and the developer's tool.
    const std::vector<TLexeme> &lexemes() const { return lexemes_; }
    const std::vector<TOperInfo> &instructions() const { return code_; }
    // Token texts joined by blanks; strings in double quotes, end of line "~".
    QString TokenDump() const;

private:
    friend class Lexer;
    friend class Parser;
    friend class Interpreter;

    std::vector<TLexeme> lexemes_;
    std::vector<TOperInfo> code_;
    std::vector<int> codeLines_; // source line of each instruction
    TVars *compileVars_ = nullptr;
    bool compiled_ = false;

    QString prefix_;
    QString lastError_;
    bool archiveMode_ = false;
    WorkAreas *workAreas_ = nullptr;
    std::atomic<bool> *cancel_ = nullptr;
    TSetup setup_;
    int lineOffset_ = 0;
};

} // namespace lang
