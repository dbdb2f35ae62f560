// Runs the same small programs in the algorithm language's interpreter and in Lua 5.4
// (`lua5.4` on the PATH) and prints the time of each and their ratio. Each side is timed
// inside its own process, compile and start-up excluded; the best of several runs counts.
// Target: no slower than 3 times Lua on each program.
#include "lang/analyzer.h"
#include "lang/lang_error.h"
#include "lang/value_display.h"
#include "lang/vars.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

struct Case
{
    const char *name;
    const char *ours;
    const char *lua; // body of a function returning the result
};

const Case kCases[] = {
    {"counting loop with arithmetic",
     "S = 0\nFOR I = 1 TO 2000000\n S = S + I * 2 - 1\nENDFOR\nRETURN S",
     "local S = 0 for I = 1, 2000000 do S = S + I * 2 - 1 end return S"},
    {"string building",
     "N = 0\nFOR K = 1 TO 2000\n S = ''\n FOR I = 1 TO 100\n  S = S + 'ab'\n ENDFOR\n"
     " N = N + LEN(S)\nENDFOR\nRETURN N",
     "local N = 0 for K = 1, 2000 do local S = '' for I = 1, 100 do S = S .. 'ab' end "
     "N = N + #S end return N"},
    {"nested FOR with comparisons",
     "C = 0\nFOR I = 1 TO 800\n FOR J = 1 TO 800\n  IF I < J AND (I + J) > 800\n"
     "   C = C + 1\n  ENDIF\n ENDFOR\nENDFOR\nRETURN C",
     "local C = 0 for I = 1, 800 do for J = 1, 800 do if I < J and (I + J) > 800 then "
     "C = C + 1 end end end return C"},
    {"function-call loop",
     "S = 0\nFOR I = 1 TO 1000000\n S = S + ABS(I - 500) + INT(I / 3)\nENDFOR\nRETURN S",
     "local abs, floor = math.abs, math.floor local S = 0 for I = 1, 1000000 do "
     "S = S + abs(I - 500) + floor(I / 3) end return S"},
};

constexpr int kRuns = 5;

double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Best time in seconds; `shown` gets the result.
double runOurs(const Case &c, std::string &shown)
{
    lang::TVars vars;
    lang::CurrentVarsScope scope(&vars);
    lang::TLexicalAnalyzer analyzer;
    int n = analyzer.CompileText(QString::fromUtf8(c.ours));
    lang::Program program;
    analyzer.CopyProgram(program);
    double best = 1e9;
    for (int r = 0; r < kRuns; ++r) {
        lang::Value result;
        double t0 = now();
        analyzer.RunProgram(n, program, result);
        best = std::min(best, now() - t0);
        shown = lang::CalculatorText(result, 0).remove(' ').toStdString();
    }
    return best;
}

double runLua(const Case &c, std::string &shown)
{
    std::string script = "local function f() ";
    script += c.lua;
    script += " end local best, r = 1e9 for k = 1, " + std::to_string(kRuns) +
              " do local t0 = os.clock() r = f() local t = os.clock() - t0 "
              "if t < best then best = t end end "
              "print(string.format('%.6f %d', best, math.floor(r)))";
    std::string command = "lua5.4 -e \"" + script + "\"";
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return -1;
    char buf[256] = {};
    double t = -1;
    long long value = 0;
    if (std::fgets(buf, sizeof buf, p) && std::sscanf(buf, "%lf %lld", &t, &value) == 2)
        shown = std::to_string(value);
    pclose(p);
    return t;
}

} // namespace

int main()
{
    std::printf("%-32s %12s %12s %8s  %s\n", "program", "ours, ms", "Lua 5.4, ms", "ratio",
                "results");
    bool allWithin = true;
    for (const Case &c : kCases) {
        std::string ours, lua;
        double tOurs = 0;
        try {
            tOurs = runOurs(c, ours);
        } catch (const lang::Error &e) {
            std::printf("%s: %s\n", c.name, e.message().toUtf8().constData());
            return 1;
        }
        double tLua = runLua(c, lua);
        if (tLua <= 0) {
            std::printf("%-32s %12.2f %12s\n", c.name, tOurs * 1e3, "no lua5.4");
            continue;
        }
        double ratio = tOurs / tLua;
        allWithin = allWithin && ratio <= 3.0;
        std::printf("%-32s %12.2f %12.2f %8.2f  %s / %s\n", c.name, tOurs * 1e3, tLua * 1e3, ratio,
                    ours.c_str(), lua.c_str());
    }
    std::printf("target: ratio <= 3 on each: %s\n", allWithin ? "met" : "NOT met");
    return 0;
}
