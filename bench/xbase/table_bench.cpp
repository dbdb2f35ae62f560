// Table engine figures through the public table API, on files in a temporary folder: appends
// (no tags, two tags, six tags), bulk tag builds, seeks, filtered natural scans, ordered walks,
// the per-employee scope-and-sum of a payroll, and the same table shared. One line per workload
// with the wall time, the processor time, the rate and values anyone can check against the row
// function below.
//
// Appends are measured on two paths: rows kept back and written together (write-behind, as
// bulk appends ask for it), and the ordinary path of the program's posts (each post written
// when it ends, no write batch), exclusive and shared. The ordinary path also gives its write
// system calls per row and, when strace is installed, all its system calls per row.
//
// Bulk builds are measured in two orders: in a fresh process, as the program's index tool, an
// index recovery and a restructuring build them (first, on memory nobody used before), and in
// this process after the appends (on memory the appends gave back).
//
// Usage: table_bench [rows ...]   (default: 100000 1000000)
//        table_bench --append-only MODE ROWS   (one ordinary append workload; for strace)
//        table_bench --build-only PATH TAG     (one bulk build in a fresh process; prints its
//                                               wall and processor seconds)
#include "cdx_testkit.h"

#include "xbase/environment.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

using namespace xbase;
namespace fs = std::filesystem;

namespace {

// ---- the rows: every value is a function of the row number i (1-based) ----

struct Row
{
    int64_t tn, vop, np, nc;
    std::string fio;
    int64_t smCents; // SM in kopecks
};

Row rowOf(int64_t i)
{
    static const char *surnames[] = {"Алёшин",  "воробьёв", "ЁЛКИНА",  "Журавлёва",
                                     "Королёв", "Семёнова", "фёдоров", "ЩЁголев"};
    static const char *initials[] = {"А.Б.", "Ё.В.", "и.и.", "Ю.Я."};
    Row r;
    r.tn = 1 + (7919 * i) % 10000;
    r.vop = 1 + (31 * i) % 400;
    r.np = 1 + (37 * i) % 99998;
    r.nc = 1 + i % 50;
    r.fio = std::string(surnames[i % 8]) + " " + initials[i % 4] + " " + std::to_string(r.tn);
    r.smCents = (102947 * i) % 1000000;
    if (i % 97 == 0)
        r.smCents = -r.smCents;
    return r;
}

std::string numdocOf(int64_t i)
{
    return std::to_string(i % 1000);
}

// str(n, width) of xBase: right-aligned.
std::string str(int64_t n, int width)
{
    std::string s = std::to_string(n);
    return std::string(size_t(std::max<int>(0, width - int(s.size()))), ' ') + s;
}

std::string zar1Key(int64_t i)
{
    Row r = rowOf(i);
    return str(r.tn, 6) + str(r.vop, 3) + str(r.np, 5) + numdocOf(i);
}

// The 15 fields of ZARVX and its six tags, as the engine's tests have them.
using cdxtest::zarvxFields;
using cdxtest::zarvxTags;

struct Fields
{
    int np, nc, vop, tn, fio, zt, den, chas, sm, iddoc, numdoc, datdoc;
    explicit Fields(const Table &t)
        : np(t.fieldIndex("NP")), nc(t.fieldIndex("NC")), vop(t.fieldIndex("VOP")),
          tn(t.fieldIndex("TN")), fio(t.fieldIndex("FIO")), zt(t.fieldIndex("ZT")),
          den(t.fieldIndex("DEN")), chas(t.fieldIndex("CHAS")), sm(t.fieldIndex("SM")),
          iddoc(t.fieldIndex("IDDOC")), numdoc(t.fieldIndex("NUMDOC")),
          datdoc(t.fieldIndex("DATDOC"))
    {
    }
};

constexpr int32_t kFirstDay = 2460311; // 1 January 2024

void fill(Table &t, const Fields &f, int64_t i)
{
    Row r = rowOf(i);
    t.setNumber(f.np, double(r.np));
    t.setNumber(f.nc, double(r.nc));
    t.setNumber(f.vop, double(r.vop));
    t.setNumber(f.tn, double(r.tn));
    t.setText(f.fio, r.fio);
    t.setText(f.zt, "З" + std::to_string(i % 100));
    t.setNumber(f.den, double(i % 31));
    t.setNumber(f.chas, double(i % 200) / 4);
    t.setNumber(f.sm, double(r.smCents) / 100);
    t.setText(f.iddoc, "Ведомость");
    t.setText(f.numdoc, numdocOf(i));
    t.setDate(f.datdoc, kFirstDay + int32_t(i % 365));
}

// ---- timing and output ----

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double cpuNow()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Timed
{
    double wall = 0, cpu = 0;
};

Timed timed(const std::function<void()> &fn)
{
    double w = now(), c = cpuNow();
    fn();
    return {now() - w, cpuNow() - c};
}

// Write system calls of this process so far (write, pwrite, pwritev: the kernel's syscw).
uint64_t writeCalls()
{
    std::ifstream io("/proc/self/io");
    std::string name;
    uint64_t value = 0;
    while (io >> name >> value)
        if (name == "syscw:")
            return value;
    return 0;
}

int failures = 0;

// One line: workload, rows, wall and processor time, the rate, the cross-check values and
// whether they are what the row function gives.
void report(const std::string &name, int64_t rows, const Timed &t, double units, const char *unit,
            const std::string &check, bool ok)
{
    double rate = units / t.wall;
    char rateText[64];
    if (std::string(unit) == "µs")
        std::snprintf(rateText, sizeof rateText, "%8.2f µs each ", t.wall * 1e6 / units);
    else if (rate >= 1e6)
        std::snprintf(rateText, sizeof rateText, "%7.2fM %s/s", rate / 1e6, unit);
    else
        std::snprintf(rateText, sizeof rateText, "%7.1fk %s/s", rate / 1e3, unit);
    std::printf("%-48s %8" PRId64 " %9.3f s %9.3f s cpu  %-22s %s%s\n", name.c_str(), rows, t.wall,
                t.cpu, rateText, check.c_str(), ok ? "" : "  MISMATCH");
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

std::string money(int64_t cents)
{
    char b[64];
    long long a = std::llabs(cents);
    std::snprintf(b, sizeof b, "%s%lld.%02lld", cents < 0 ? "-" : "", a / 100, a % 100);
    return b;
}

int64_t cents(double v)
{
    return std::llround(v * 100);
}

// ---- the tables ----

std::unique_ptr<Table> openTable(Environment &env, const std::string &path, bool exclusive)
{
    OpenOptions o;
    o.path = path;
    o.exclusive = exclusive;
    return env.open(o);
}

// A fresh ZARVX-shaped table with the first `tags` tags (built on no rows).
void createWithTags(Environment &env, const std::string &path, size_t tags)
{
    env.createTable(path + ".dbf", zarvxFields());
    auto t = openTable(env, path, true);
    for (size_t k = 0; k < tags; ++k)
        t->createTag(zarvxTags()[k].first, zarvxTags()[k].second);
    t->close();
}

// Appends rows 1..n (exclusive ones kept back and written together, unless `eachPost`); the
// time includes the close that writes what is kept back. `writes` (when given) gets the write
// system calls made meanwhile.
// A shared table's rows may go in write batches of `perBatch` rows (0: none).
Timed appendRows(Environment &env, const std::string &path, int64_t n, bool exclusive,
                 bool eachPost = false, int64_t perBatch = 0, uint64_t *writes = nullptr)
{
    auto t = openTable(env, path, exclusive);
    Fields f(*t);
    t->setWriteBehind(!eachPost);
    const uint64_t writesBefore = writeCalls();
    Timed tm = timed([&] {
        std::unique_ptr<Table::WriteBatch> batch;
        for (int64_t i = 1; i <= n; ++i) {
            if (perBatch && (i - 1) % perBatch == 0)
                batch = std::make_unique<Table::WriteBatch>(*t);
            t->append();
            fill(*t, f, i);
            t->post();
            if (batch && (i % perBatch == 0 || i == n)) {
                batch->finish();
                batch.reset();
            }
        }
        t->close();
    });
    if (writes)
        *writes = writeCalls() - writesBefore;
    return tm;
}

// Cross-check of an appended table: row count and the sum of SM in natural order.
std::pair<std::string, bool> checkAppended(Environment &env, const std::string &path, int64_t n)
{
    auto t = openTable(env, path, true);
    Fields f(*t);
    int64_t sum = 0, expected = 0, rows = 0;
    for (t->goTop(); !t->eof(); t->skip())
        sum += cents(t->number(f.sm)), ++rows;
    for (int64_t i = 1; i <= n; ++i)
        expected += rowOf(i).smCents;
    bool keysOk = true;
    for (const std::string &tag : t->tagNames()) { // each tag holds every row once
        t->setOrder(tag);
        keysOk = keysOk && t->countRows() == uint32_t(n);
    }
    return {"rows " + std::to_string(rows) + " sum(SM) " + money(sum) + " tags " +
                std::to_string(t->tagNames().size()),
            rows == n && sum == expected && keysOk};
}

// The rows seeks look for: spread over the table, the same for every run.
std::vector<int64_t> seekRows(int64_t n, int64_t count)
{
    std::vector<int64_t> rows;
    for (int64_t k = 0; k < count; ++k)
        rows.push_back(1 + (k * 2654435761LL) % n);
    return rows;
}

void seekWorkload(const std::string &name, Table &t, const std::vector<std::string> &keys,
                  int64_t n, int64_t expectFound)
{
    int64_t found = 0;
    uint64_t recnos = 0;
    Timed tm = timed([&] {
        for (const std::string &k : keys)
            if (t.seek(k)) {
                ++found;
                recnos += t.recno();
            }
    });
    report(name, n, tm, double(keys.size()), "µs",
           "found " + std::to_string(found) + " of " + std::to_string(keys.size()),
           found == expectFound);
}

// Walks the whole order; `readTn` sums TN on the way.
void walkWorkload(const std::string &name, Table &t, int64_t n, bool readTn, bool held)
{
    Fields f(t);
    int64_t keys = 0, tnSum = 0, expected = 0;
    Timed tm = timed([&] {
        std::unique_ptr<Table::ReadHold> hold;
        if (held)
            hold = std::make_unique<Table::ReadHold>(t);
        for (t.goTop(); !t.eof(); t.skip()) {
            ++keys;
            if (readTn)
                tnSum += int64_t(t.number(f.tn));
        }
    });
    bool ok = keys == n;
    std::string check = "keys " + std::to_string(keys);
    if (readTn) {
        for (int64_t i = 1; i <= n; ++i)
            expected += rowOf(i).tn;
        ok = ok && tnSum == expected;
        check += " sum(TN) " + std::to_string(tnSum);
    }
    report(name, n, tm, double(keys), readTn ? "rows" : "keys", check, ok);
}

std::string tagsText(size_t tags)
{
    return tags == 0 ? "no tags" : tags == 2 ? "ZAR_1+ZAR_2" : std::to_string(tags) + " tags";
}

std::string perRowText(uint64_t calls, int64_t rows, const char *what)
{
    char b[64];
    std::snprintf(b, sizeof b, " (%.2f %s/row)", double(calls) / double(rows), what);
    return b;
}

// One ordinary append workload alone, for strace: MODE "shared" appends ROWS rows to a fresh
// shared table with ZAR_1 and ZAR_2.
int appendOnly(const std::string &mode, int64_t rows)
{
    if (mode != "shared")
        return 2;
    std::string pattern = (fs::temp_directory_path() / "table_bench_trace.XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 2;
    const fs::path dir(pattern);
    {
        Environment env;
        const std::string path = (dir / "SHARED").string();
        createWithTags(env, path, 2);
        appendRows(env, path, rows, false);
    }
    fs::remove_all(dir);
    return 0;
}

// Runs `args` with its standard output into the file `out` (its errors into nothing); true when
// it exits with 0.
bool runCapturing(std::vector<std::string> args, const std::string &out)
{
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

std::string scratchFile(const char *what)
{
    return (fs::temp_directory_path() / (what + std::to_string(::getpid()))).string();
}

// One bulk build alone in this process, as a fresh process makes it: TAG (one of ZARVX's) on
// the exclusive table PATH; prints its wall and processor seconds.
int buildOnly(const std::string &path, const std::string &tag)
{
    for (const auto &[name, expression] : zarvxTags()) {
        if (name != tag)
            continue;
        Environment env;
        auto t = openTable(env, path, true);
        Timed tm = timed([&] { t->createTag(name, expression); });
        t->close();
        std::printf("%.6f %.6f\n", tm.wall, tm.cpu);
        return 0;
    }
    return 2;
}

// The system calls of `rows` ordinary appends of MODE, under strace -c; -1 when strace could
// not run.
int64_t tracedCalls(const std::string &self, const char *mode, int64_t rows)
{
    const std::string out = scratchFile("table_bench_strace.");
    const std::string quiet = scratchFile("table_bench_quiet.");
    const bool ran = runCapturing(
        {"strace", "-f", "-c", "-o", out, self, "--append-only", mode, std::to_string(rows)},
        quiet);
    fs::remove(quiet);
    if (!ran) {
        fs::remove(out);
        return -1;
    }
    // The last line: "100.00  seconds  usecs/call  calls  errors  total".
    std::ifstream in(out);
    std::string line, total;
    while (std::getline(in, line))
        if (line.find("total") != std::string::npos)
            total = line;
    fs::remove(out);
    double percent = 0, seconds = 0;
    long long usecs = 0, calls = -1;
    if (std::sscanf(total.c_str(), "%lf %lf %lld %lld", &percent, &seconds, &usecs, &calls) != 4)
        return -1;
    return calls;
}

// System calls per ordinary append of MODE: the difference between runs of 2,000 rows and of
// none, so that opening and creating the table do not count.
std::string syscallsPerRow(const std::string &self, const char *mode)
{
    const int64_t rows = 2000;
    const int64_t with = tracedCalls(self, mode, rows), without = tracedCalls(self, mode, 0);
    if (with < 0 || without < 0)
        return " (no strace: system calls not counted)";
    return perRowText(uint64_t(std::max<int64_t>(0, with - without)), rows, "system calls");
}

void runAll(const fs::path &dir, int64_t n, const std::string &self)
{
    Environment env;
    env.settings().hideDeleted = true; // as the program runs
    const std::string plain = (dir / "PLAIN").string();
    const std::string two = (dir / "TWO").string();
    const std::string six = (dir / "SIX").string();
    const std::string shared = (dir / "SHARED").string();

    // Appends.
    env.createTable(plain + ".dbf", zarvxFields());
    Timed tm = appendRows(env, plain, n, true);
    auto [check, ok] = checkAppended(env, plain, n);
    report("append, no tags, exclusive", n, tm, double(n), "rows", check, ok);

    createWithTags(env, two, 2);
    tm = appendRows(env, two, n, true);
    std::tie(check, ok) = checkAppended(env, two, n);
    report("append, ZAR_1+ZAR_2, exclusive", n, tm, double(n), "rows", check, ok);

    createWithTags(env, six, 6);
    tm = appendRows(env, six, n, true);
    std::tie(check, ok) = checkAppended(env, six, n);
    char perRow[64];
    std::snprintf(perRow, sizeof perRow, " (%.2f µs/row)", tm.wall * 1e6 / double(n));
    report("append, six tags, exclusive", n, tm, double(n), "rows", check + perRow, ok);
    // The ordinary path: every post is written when it ends.
    for (size_t tags : {size_t(0), size_t(2), size_t(6)}) {
        fs::remove(two + ".dbf");
        fs::remove(dir / "TWO.cdx");
        createWithTags(env, two, tags);
        uint64_t writes = 0;
        tm = appendRows(env, two, n, true, true, 0, &writes);
        std::tie(check, ok) = checkAppended(env, two, n);
        report(std::string("append, ") + tagsText(tags) + ", exclusive, each post", n, tm,
               double(n), "rows", check + perRowText(writes, n, "writes"), ok);
    }
    fs::remove(two + ".dbf");
    fs::remove(dir / "TWO.cdx");
    fs::remove(six + ".dbf");
    fs::remove(dir / "SIX.cdx");

    // Bulk builds on the table without tags: first each in a fresh process, on a copy, then
    // in this one.
    const std::string fresh = (dir / "FRESH").string();
    fs::copy_file(plain + ".dbf", fresh + ".dbf", fs::copy_options::overwrite_existing);
    for (int k = 0; k < 2; ++k) {
        const std::string &tag = zarvxTags()[size_t(k)].first;
        const std::string out = scratchFile("table_bench_build.");
        Timed built{-1, -1};
        if (runCapturing({self, "--build-only", fresh, tag}, out))
            std::ifstream(out) >> built.wall >> built.cpu;
        fs::remove(out);
        auto t = openTable(env, fresh, true);
        t->setOrder(tag);
        uint32_t keys = t->countRows();
        t->close();
        report("bulk build " + tag + ", fresh process", n, built, double(n), "keys",
               "keys " + std::to_string(keys), keys == uint32_t(n) && built.wall > 0);
    }
    fs::remove(fresh + ".dbf");
    fs::remove(dir / "FRESH.cdx");
    {
        auto t = openTable(env, plain, true);
        for (int k = 0; k < 2; ++k) {
            const auto &[tag, expr] = zarvxTags()[size_t(k)];
            tm = timed([&] { t->createTag(tag, expr); });
            t->setOrder(tag);
            uint32_t keys = t->countRows();
            report("bulk build " + tag, n, tm, double(n), "keys", "keys " + std::to_string(keys),
                   keys == uint32_t(n));
        }
        t->close();
    }

    // Reading, exclusive.
    const int64_t seeks = std::min<int64_t>(n, 100000);
    std::vector<std::string> full, partial, miss;
    for (int64_t i : seekRows(n, seeks)) {
        full.push_back(zar1Key(i));
        partial.push_back(str(rowOf(i).tn, 6));
        miss.push_back(str(rowOf(i).tn, 6) + "999"); // VOP never exceeds 400
    }
    {
        auto t = openTable(env, plain, true);
        Fields f(*t);
        t->setOrder("ZAR_1");
        seekWorkload("seek ZAR_1 full key", *t, full, n, seeks);
        seekWorkload("seek ZAR_1 partial (str(TN,6))", *t, partial, n, seeks);
        seekWorkload("seek ZAR_1 miss", *t, miss, n, 0);

        t->setOrder("");
        t->setFilter("NC = 7");
        int64_t count = 0, sum = 0, expectCount = 0, expectSum = 0;
        tm = timed([&] {
            for (t->goTop(); !t->eof(); t->skip())
                ++count, sum += cents(t->number(f.sm));
        });
        t->clearFilter();
        for (int64_t i = 1; i <= n; ++i)
            if (rowOf(i).nc == 7)
                ++expectCount, expectSum += rowOf(i).smCents;
        report("filtered natural scan NC = 7 (count, sum)", n, tm, double(n), "rows",
               "count " + std::to_string(count) + " sum(SM) " + money(sum),
               count == expectCount && sum == expectSum);

        // Two conditions, one of them on the money column.
        t->setFilter("VOP>300 .and. SM>1000");
        count = sum = expectCount = expectSum = 0;
        tm = timed([&] {
            for (t->goTop(); !t->eof(); t->skip())
                ++count, sum += cents(t->number(f.sm));
        });
        t->clearFilter();
        for (int64_t i = 1; i <= n; ++i)
            if (Row r = rowOf(i); r.vop > 300 && r.smCents > 100000)
                ++expectCount, expectSum += r.smCents;
        report("filtered natural scan VOP>300 .and. SM>1000", n, tm, double(n), "rows",
               "count " + std::to_string(count) + " sum(SM) " + money(sum),
               count == expectCount && sum == expectSum);

        t->setOrder("ZAR_2");
        env.settings().hideDeleted = false;
        walkWorkload("walk ZAR_2, no field read, deleted shown", *t, n, false, false);
        env.settings().hideDeleted = true;
        walkWorkload("walk ZAR_2, no field read, deleted hidden", *t, n, false, false);
        walkWorkload("walk ZAR_2 reading TN", *t, n, true, false);

        // Per employee: the scope of str(TN,6) on ZAR_1, held for reading, summing SM.
        t->setOrder("ZAR_1");
        const int64_t employees = 10000;
        int64_t rows = 0, total = 0, expectTotal = 0;
        tm = timed([&] {
            for (int64_t tn = 1; tn <= employees; ++tn) {
                std::string key = str(tn, 6);
                t->setScope(key, key);
                Table::ReadHold hold(*t);
                for (t->goTop(); !t->eof(); t->skip())
                    ++rows, total += cents(t->number(f.sm));
            }
        });
        t->clearScope();
        for (int64_t i = 1; i <= n; ++i)
            expectTotal += rowOf(i).smCents;
        report("per-employee scope str(TN,6), sum SM", n, tm, double(employees), "employees",
               "rows " + std::to_string(rows) + " sum(SM) " + money(total),
               rows == n && total == expectTotal);
        t->close();
    }

    // Shared.
    createWithTags(env, shared, 2);
    uint64_t writes = 0;
    tm = appendRows(env, shared, n, false, false, 0, &writes);
    std::tie(check, ok) = checkAppended(env, shared, n);
    report("shared: append, ZAR_1+ZAR_2", n, tm, double(n), "rows",
           check + perRowText(writes, n, "writes") + syscallsPerRow(self, "shared"), ok);
    fs::remove(shared + ".dbf");
    fs::remove(dir / "SHARED.cdx");
    createWithTags(env, shared, 2); // as a month calculation writes an employee's rows
    tm = appendRows(env, shared, n, false, false, 20);
    std::tie(check, ok) = checkAppended(env, shared, n);
    report("shared: append, ZAR_1+ZAR_2, 20 per write batch", n, tm, double(n), "rows", check, ok);
    fs::remove(shared + ".dbf");
    fs::remove(dir / "SHARED.cdx");
    {
        auto t = openTable(env, plain, false);
        t->setOrder("ZAR_1");
        seekWorkload("shared: seek ZAR_1 full key", *t, full, n, seeks);
        t->setOrder("ZAR_2");
        env.settings().hideDeleted = false;
        walkWorkload("shared: walk ZAR_2, deleted shown", *t, n, false, false);
        walkWorkload("shared: walk ZAR_2, deleted shown, held", *t, n, false, true);
        env.settings().hideDeleted = true;
        // A walk in an order unrelated to the file's, as a list in name order reads it.
        walkWorkload("shared: walk ZAR_2 reading TN", *t, n, true, false);
        walkWorkload("shared: walk ZAR_2 reading TN, held", *t, n, true, true);
        t->close();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == "--append-only")
        return appendOnly(argv[2], std::atoll(argv[3]));
    if (argc == 4 && std::string(argv[1]) == "--build-only")
        return buildOnly(argv[2], argv[3]);
    std::vector<int64_t> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoll(argv[i]));
    if (sizes.empty())
        sizes = {100000, 1000000};
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::error_code ec;
    const std::string self = fs::read_symlink("/proc/self/exe", ec).string(); // for strace
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/table_bench.XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    fs::path dir(pattern);
    int rc = 0;
    try {
        for (int64_t n : sizes) {
            std::printf("%-48s %8s %11s %15s  %-22s %s\n", "workload", "rows", "wall", "cpu",
                        "rate", "cross-check");
            runAll(dir, n, self);
            for (const auto &e : fs::directory_iterator(dir))
                fs::remove(e.path());
        }
    } catch (const Error &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        rc = 2;
    }
    fs::remove_all(dir);
    if (getloadavg(load, 3) == 3)
        std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return rc ? rc : failures ? 1 : 0;
}
