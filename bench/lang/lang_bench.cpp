// Runs the same programs in the algorithm language's interpreter and in Lua 5.4 (`lua5.4` on the
// PATH; bench/setup installs it) and prints the time of each and their ratio. Both sides are
// timed by the processor time of their own process, compile and start-up excluded; the best of
// several runs counts. Each program returns a checksum; the two sides must return the same one,
// else the benchmark says so and exits with 1.
//
// Besides four loops that exercise the interpreter, three programs are written the way pay
// programs are written: payslip arithmetic with money rounding and a DO CASE, text work, and
// month variables taken from a list with SUBNUM. The Lua side rounds money as a careful Lua
// program would (floor of x * 10^d + 0.5 with a small margin); on these inputs no amount lies
// on a half kopeck, so both roundings agree.
//
// Target: no slower than 2 times Lua on each program.
#include "lang/analyzer.h"
#include "lang/lang_error.h"
#include "lang/vars.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

struct Case
{
    const char *name;
    const char *ours;
    const char *lua; // body of a function returning the checksum; kLuaHelpers are in scope
};

// Money rounding and SUBNUM for the Lua side.
const char *const kLuaHelpers = R"(
local floor, find, sub = math.floor, string.find, string.sub
local function round(x, d)
  local m = 10 ^ d
  local y = x * m
  if y >= 0 then y = floor(y + 0.5 + 1e-9) else y = -floor(-y + 0.5 + 1e-9) end
  return y / m
end
local function subnum(s, n, sep)
  local start = 1
  for k = 1, n - 1 do
    local p = find(s, sep, start, true)
    if not p then return '' end
    start = p + 1
  end
  local p = find(s, sep, start, true)
  return sub(s, start, (p or #s + 1) - 1)
end
)";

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
     "local abs = math.abs local S = 0 for I = 1, 1000000 do "
     "S = S + abs(I - 500) + floor(I / 3) end return S"},
    {"payslip arithmetic",
     R"(S = 0
FOR I = 1 TO 200000
 M = MOD(I, 12) + 1
 DO CASE
 CASE M = 1
  NORM = 17
 CASE M = 2
  NORM = 20
 CASE M = 3
  NORM = 21
 CASE M = 4
  NORM = 22
 CASE M = 5
  NORM = 19
 CASE M = 6
  NORM = 21
 CASE M = 7
  NORM = 23
 CASE M = 8
  NORM = 21
 CASE M = 9
  NORM = 22
 CASE M = 10
  NORM = 23
 CASE M = 11
  NORM = 19
 CASE M = 12
  NORM = 22
 ENDCASE
 RATE = 20000 + MOD(I * 37, 50000)
 DAYS = MIN(NORM, 1 + MOD(I, 23))
 PAY = ROUND(RATE * DAYS / NORM, 2)
 BONUS = IIF(MOD(I, 3) = 0, ROUND(PAY * 15 / 100, 2), 0)
 TAX = ROUND(MAX(PAY + BONUS - 1400, 0) * 13 / 100, 0)
 NET = PAY + BONUS - TAX
 IF NET > 50000
  NET = NET - ROUND(NET * 2 / 100, 2)
 ENDIF
 S = S + NET
ENDFOR
RETURN S)",
     R"(local max, min = math.max, math.min
local S = 0
for I = 1, 200000 do
  local M = I % 12 + 1
  local NORM
  if M == 1 then NORM = 17
  elseif M == 2 then NORM = 20
  elseif M == 3 then NORM = 21
  elseif M == 4 then NORM = 22
  elseif M == 5 then NORM = 19
  elseif M == 6 then NORM = 21
  elseif M == 7 then NORM = 23
  elseif M == 8 then NORM = 21
  elseif M == 9 then NORM = 22
  elseif M == 10 then NORM = 23
  elseif M == 11 then NORM = 19
  elseif M == 12 then NORM = 22
  end
  local RATE = 20000 + (I * 37) % 50000
  local DAYS = min(NORM, 1 + I % 23)
  local PAY = round(RATE * DAYS / NORM, 2)
  local BONUS = (I % 3 == 0) and round(PAY * 15 / 100, 2) or 0
  local TAX = round(max(PAY + BONUS - 1400, 0) * 13 / 100, 0)
  local NET = PAY + BONUS - TAX
  if NET > 50000 then NET = NET - round(NET * 2 / 100, 2) end
  S = S + NET
end
return S)"},
    {"text work",
     R"(N = 0
FOR I = 1 TO 150000
 S = ALLTRIM(STR(I * 7, 10))
 T = PADL(S, 12, '0')
 U = PADR(S, 8, '*')
 P = AT('5', T, 1)
 X = SUBSTR(T, 5, 4)
 F = ALLTRIM(STR(I * 7.25, 12, 2))
 W = STRTRAN(U, '*', '-')
 N = N + VAL(X) + VAL(F) + P + LEN(W)
ENDFOR
RETURN N)",
     R"(local format, rep, match, gsub = string.format, string.rep, string.match, string.gsub
local N = 0
for I = 1, 150000 do
  local S = match(format('%10d', I * 7), '^%s*(.-)%s*$')
  local T = rep('0', 12 - #S) .. S
  local U = S .. rep('*', 8 - #S)
  local P = find(T, '5', 1, true) or 0
  local X = sub(T, 5, 8)
  local F = match(format('%12.2f', I * 7.25), '^%s*(.-)%s*$')
  local W = (gsub(U, '%*', '-'))
  N = N + tonumber(X) + tonumber(F) + P + #W
end
return N)"},
    {"month variables",
     R"(L = '31,28,31,30,31,30,31,31,30,31,30,31'
S = 0
FOR I = 1 TO 400000
 D = VAL(SUBNUM(L, MOD(I, 12) + 1))
 S = S + ROUND(I * 1000 / D, 2)
ENDFOR
RETURN S)",
     R"(local L = '31,28,31,30,31,30,31,31,30,31,30,31'
local S = 0
for I = 1, 400000 do
  local D = tonumber(subnum(L, I % 12 + 1, ','))
  S = S + round(I * 1000 / D, 2)
end
return S)"},
};

constexpr int kRuns = 5;

// Processor time of this process: the machine may be busy with other work, and Lua's os.clock()
// is the same clock.
double cpuNow()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Best time in seconds; `checksum` gets the result.
double runOurs(const Case &c, double &checksum)
{
    lang::TVars vars;
    lang::CurrentVarsScope scope(&vars);
    lang::TLexicalAnalyzer analyzer;
    const int n = analyzer.CompileText(QString::fromUtf8(c.ours));
    lang::Program program;
    analyzer.CopyProgram(program);
    double best = 1e9;
    for (int r = 0; r < kRuns; ++r) {
        lang::Value result;
        const double t0 = cpuNow();
        analyzer.RunProgram(n, program, result);
        best = std::min(best, cpuNow() - t0);
        checksum = result.toNumber();
    }
    return best;
}

// Best time in seconds, or a negative number when Lua cannot be run.
double runLua(const Case &c, double &checksum)
{
    std::string script = kLuaHelpers;
    script += "local function f() ";
    script += c.lua;
    script += "\nend local best, r = 1e9 for k = 1, " + std::to_string(kRuns) +
              " do local t0 = os.clock() r = f() local t = os.clock() - t0 "
              "if t < best then best = t end end "
              "print(string.format('%.6f %.17g', best, r))";
    const std::string path = "/tmp/lang_bench_" + std::to_string(::getpid()) + ".lua";
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        return -1;
    std::fputs(script.c_str(), f);
    std::fclose(f);
    FILE *p = popen(("lua5.4 " + path + " 2>&1").c_str(), "r");
    double t = -1;
    if (p) {
        char buf[512] = {};
        if (std::fgets(buf, sizeof buf, p) && std::sscanf(buf, "%lf %lf", &t, &checksum) != 2) {
            std::printf("Lua: %s", buf);
            t = -1;
        }
        pclose(p);
    }
    std::remove(path.c_str());
    return t;
}

} // namespace

int main()
{
    if (std::system("lua5.4 -v > /dev/null 2>&1") != 0) {
        std::printf("lua5.4 is not installed: run bench/setup\n");
        return 1;
    }
    std::printf("%-32s %10s %12s %7s  %s\n", "program", "ours, ms", "Lua 5.4, ms", "ratio",
                "checksum");
    bool allWithin = true, allEqual = true;
    for (const Case &c : kCases) {
        double ours = 0, lua = 0, tOurs = 0;
        try {
            tOurs = runOurs(c, ours);
        } catch (const lang::Error &e) {
            std::printf("%s: %s\n", c.name, e.message().toUtf8().constData());
            return 1;
        }
        const double tLua = runLua(c, lua);
        if (tLua <= 0) {
            std::printf("%s: Lua did not run the program\n", c.name);
            return 1;
        }
        const double ratio = tOurs / tLua;
        allWithin = allWithin && ratio <= 2.0;
        std::printf("%-32s %10.2f %12.2f %7.2f  %.17g", c.name, tOurs * 1e3, tLua * 1e3, ratio,
                    ours);
        if (ours != lua) {
            std::printf("  CHECKSUMS DIFFER: Lua gives %.17g", lua);
            allEqual = false;
        }
        std::printf("\n");
    }
    std::printf("target: ratio <= 2 on each: %s\n", allWithin ? "met" : "NOT met");
    if (!allEqual) {
        std::printf("FAILED: the two sides computed different checksums\n");
        return 1;
    }
    return 0;
}
