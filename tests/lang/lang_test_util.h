// Helpers for the language tests: compile and run a program text against a fresh store, and an
// in-memory set of work areas.
#pragma once

#include "lang/analyzer.h"
#include "lang/lang_error.h"
#include "lang/tables/work_areas.h"
#include "lang/text_format.h"
#include "lang/value_display.h"
#include "lang/vars.h"

#include <QString>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace langtest {

// A table of named fields with one current record.
class FakeTable : public lang::FieldTable
{
public:
    explicit FakeTable(bool payMonth = false) : payMonth_(payMonth) {}
    bool isPayMonthTable() const override { return payMonth_; }
    lang::Value readField(std::string_view field) override
    {
        auto it = fields.find(std::string(field));
        if (it == fields.end())
            throw std::runtime_error("Field not found: " + std::string(field));
        ++reads;
        return it->second;
    }
    void writeField(std::string_view field, const lang::Value &value) override
    {
        auto it = fields.find(std::string(field));
        if (it == fields.end())
            throw std::runtime_error("Field not found: " + std::string(field));
        it->second = value;
    }
    std::map<std::string, lang::Value> fields;
    int reads = 0;

private:
    bool payMonth_;
};

class FakeAreas : public lang::WorkAreas
{
public:
    lang::FieldTable *tableForRead(std::string_view alias) override
    {
        if (auto *t = find(areas, alias))
            return t;
        return find(opened, alias);
    }
    lang::FieldTable *tableForWrite(std::string_view alias) override { return find(areas, alias); }
    lang::FieldTable *payMonthArchive() override { return archive; }
    void closeProgramResources() override
    {
        ++closes;
        opened.clear();
    }

    std::map<std::string, FakeTable *> areas;  // work areas and journals
    std::map<std::string, FakeTable *> opened; // tables opened by programs
    FakeTable *archive = nullptr;
    int closes = 0;

private:
    static FakeTable *find(const std::map<std::string, FakeTable *> &m, std::string_view alias)
    {
        auto it = m.find(std::string(alias));
        return it == m.end() ? nullptr : it->second;
    }
};

// Outcome of compiling and running one text.
struct Outcome
{
    bool compiled = false;
    bool ran = false;
    lang::Value value;
    QString error;      // compile or run error text
    QString errorClass; // run errors: the class name
    QString tokens;
    QString code;
};

// Compiles `source` against `vars` (made current) and runs it once.
inline Outcome compileAndRun(const QString &source, lang::TVars &vars,
                             lang::WorkAreas *areas = nullptr, bool archive = false)
{
    Outcome out;
    lang::CurrentVarsScope scope(&vars);
    lang::TLexicalAnalyzer analyzer;
    analyzer.setWorkAreas(areas);
    analyzer.setArchiveMode(archive);
    try {
        int n = analyzer.CompileText(source);
        out.compiled = true;
        out.tokens = analyzer.TokenDump();
        out.code = lang::Disassemble(analyzer.instructions(), &vars);
        lang::Program program;
        analyzer.CopyProgram(program);
        analyzer.RunProgram(n, program, out.value);
        out.ran = true;
    } catch (const lang::ERunError &e) {
        out.error = e.message();
        out.errorClass = QString::fromLatin1(e.className());
    } catch (const lang::Error &e) {
        out.error = e.message();
        out.tokens = analyzer.TokenDump();
    }
    return out;
}

inline Outcome compileAndRun(const QString &source)
{
    lang::TVars vars;
    return compileAndRun(source, vars);
}

// The value as the calculator shows it, or the error text.
inline QString shown(const Outcome &o)
{
    return o.ran ? lang::CalculatorText(o.value) : o.error;
}

} // namespace langtest
