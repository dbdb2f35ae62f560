#include "lang/analyzer.h"

#include "lang/lang_error.h"
#include "lang/lexer.h"
#include "lang/parser.h"
#include "lang/payroll/report_tables.h"
#include "lang/run_state.h"
#include "lang/tables/dbf_pf_list.h"
#include "lang/tables/work_areas.h"
#include "lang/text_format.h"
#include "lang/vars.h"

namespace lang {

TLexicalAnalyzer::TLexicalAnalyzer() : workAreas_(DefaultWorkAreas())
{
    languageState().currentWorkArea = "SR";
    // Every program starts with an empty PF list, whatever analyzer ran before at this address.
    programPfList(this).clear();
    ClearReportTables();
    if (workAreas_)
        workAreas_->closeProgramResources();
}

TLexicalAnalyzer::~TLexicalAnalyzer() = default;

void TLexicalAnalyzer::RaiseSyntaxError(const QString &message, int line, const QString &tag)
{
    lastError_ = tag + QStringLiteral(" ") + prefix_ + QStringLiteral(" .Строка ") +
                 QString::number(line) + QStringLiteral(", ") + message;
    throw ESyntaxError(lastError_, line);
}

int TLexicalAnalyzer::CompileText(const QString &source)
{
    bool ok = true;
    int bad = 0;
    std::string bytes = toCp1251(source, &ok, &bad);
    if (!ok) {
        // A character the Windows Cyrillic code page cannot hold: report its line.
        int line = 1;
        for (int i = 0; i < bad; ++i) {
            if (source[i] == u'\n' ||
                (source[i] == u'\r' && (i + 1 >= source.size() || source[i + 1] != u'\n')))
                ++line;
        }
        RaiseSyntaxError(QStringLiteral("Ошибка в выражении"), line, QStringLiteral("Lex"));
    }
    return CompileTextBytes(bytes);
}

int TLexicalAnalyzer::CompileTextBytes(std::string_view cp1251Source)
{
    lexemes_.clear();
    code_.clear();
    codeLines_.clear();
    compiled_ = false;
    if (!CurrentVars)
        RaiseSyntaxError(QStringLiteral("Не задан набор переменных программы"), 0, QString());
    compileVars_ = CurrentVars;
    // A stop left from an earlier run does not stop this compile (as it would not stop a run).
    if (!cancel_ && !RunInProgress())
        cancelFlag().store(false, std::memory_order_relaxed);
    Lexer lexer(*this, cp1251Source, *compileVars_);
    lexer.run();
    lexer.checkBlocksClosed();
    Parser parser(*this, *compileVars_);
    parser.toPostfix();
    parser.generate();
    parser.checkOpenJumps();
    compiled_ = true;
    return int(code_.size());
}

void TLexicalAnalyzer::CheckCompileStop(int line)
{
    pollTick();
    if ((cancel_ ? cancel_ : &cancelFlag())->load(std::memory_order_relaxed))
        RaiseSyntaxError(QStringLiteral("Компиляция программы прервана"), line,
                         QStringLiteral("EAbort"));
}

int TLexicalAnalyzer::CopyProgram(Program &program) const
{
    program.ops = code_;
    program.reset();
    return int(code_.size());
}

QString TLexicalAnalyzer::TokenDump() const
{
    QString out;
    for (const TLexeme &t : lexemes_) {
        if (!out.isEmpty())
            out += ' ';
        if (t.kind == Tok::String)
            out += '"' + fromCp1251(t.text) + '"';
        else if (t.kind == Tok::Date)
            out += '{' + fromCp1251(t.text) + '}';
        else
            out += fromCp1251(t.text);
    }
    return out;
}

} // namespace lang
