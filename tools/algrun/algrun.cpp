// algrun FILE [--base DIR] [--tn N] [--disasm]
//
// Compiles a program of the algorithm language (UTF-8 or CP1251 text), prints its instructions
// when asked, runs it and prints the result as the formula calculator shows it, or the compile or
// run-time error text. Exit status 0 for a result, 1 for an error. Ctrl+C stops a running
// program through the language's cancel flag.
//
// With --base the program runs against that base folder (made the current folder), its fields
// and table functions reaching the base's tables; --tn makes that employee the current row of
// SPRRAB. The data module's messages go to standard error.
#include "base_session.h"

#include "data/run_lock.h"

#include "lang/analyzer.h"
#include "lang/lang_error.h"
#include "lang/run_state.h"
#include "lang/text_format.h"
#include "lang/value_display.h"
#include "lang/vars.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

void usage()
{
    std::fputs("usage: algrun FILE [--base DIR] [--tn N] [--disasm]\n", stderr);
}

void onInterrupt(int)
{
    lang::requestCancel();
}

// UTF-8 when the bytes are valid UTF-8, else the Windows Cyrillic code page.
QString decodeSource(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    return lang::fromCp1251(std::string_view(bytes.constData(), size_t(bytes.size())));
}

void printLine(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
}

struct Options
{
    QString file;
    QString base;
    QString tn;
    bool disasm = false;
};

bool parseArgs(int argc, char **argv, Options &o)
{
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--disasm") == 0)
            o.disasm = true;
        else if (std::strcmp(a, "--base") == 0 && i + 1 < argc)
            o.base = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(a, "--tn") == 0 && i + 1 < argc)
            o.tn = QString::fromLocal8Bit(argv[++i]);
        else if (a[0] == '-' || !o.file.isEmpty())
            return false;
        else
            o.file = QString::fromLocal8Bit(a);
    }
    return !o.file.isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    Options opt;
    if (!parseArgs(argc, argv, opt)) {
        usage();
        return 1;
    }
    if (!opt.tn.isEmpty() && opt.base.isEmpty()) {
        usage();
        return 1;
    }
    QFile file(opt.file);
    if (!file.open(QIODevice::ReadOnly)) {
        printLine(QStringLiteral("Не могу открыть файл ") + opt.file);
        return 1;
    }
    const QString source = decodeSource(file.readAll());
    // The base makes its folder current: the program file was read before.
    BaseSession base;
    if (!opt.base.isEmpty()) {
        QString error;
        if (!base.open(opt.base, opt.tn, error)) {
            printLine(error);
            return 1;
        }
    }
    std::signal(SIGINT, onInterrupt);
    // One run at a time, as in the program.
    data::RunLock run(QStringLiteral("algrun"));

    lang::TVars vars;
    lang::CurrentVarsScope scope(&vars);
    lang::TLexicalAnalyzer analyzer;
    try {
        const int count = analyzer.CompileText(source);
        lang::Program program;
        analyzer.CopyProgram(program);
        if (opt.disasm)
            std::fputs(lang::Disassemble(program.ops, &vars).toUtf8().constData(), stdout);
        lang::Value result;
        analyzer.RunProgram(count, program, result);
        printLine(lang::CalculatorText(result));
        return 0;
    } catch (const lang::Error &e) {
        printLine(e.message());
        return 1;
    }
}
