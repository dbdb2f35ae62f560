// Tables written by the engine read back identically by independent readers from Debian:
// python3-dbfread and the Perl XBase module (libdbd-xbase-perl). Skipped when a reader is not
// installed.
#include "table_testkit.h"

#include "xbase/dbf_format.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace xbase;
using tabletest::ScratchDir;

namespace {

std::string run(const std::string &command)
{
    std::string out;
    FILE *p = ::popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    ::pclose(p);
    return out;
}

bool hasPythonDbfread()
{
    return run("/usr/bin/python3 -c 'import dbfread; print(1)' 2>/dev/null") == "1\n";
}

bool hasPerlXbase()
{
    return run("perl -MXBase -e 'print 1' 2>/dev/null") == "1";
}

struct Row
{
    bool deleted;
    const char *fam;
    double sum;
    int32_t date;
    bool flag;
    const char *note;
};

const Row kRows[] = {
    {false, "Ёлкин Пётр", 1234.565, 2460341, true, "первая строка\nвторая"},
    {true, "Удалённый", -0.005, 0, false, ""},
    {false, "Smith", 0, 2451545, false, "memo with 0x1A \x1A inside"},
    {false, "", 99999999.99, 0, true, ""},
};

// Writes kRows into a table in `dir` with the given code page; returns its path.
std::string writeFixture(const ScratchDir &dir, CodePage cp)
{
    Environment env;
    std::string path = dir.file(cp == CodePage::Cp866 ? "CROSS866.DBF" : "CROSS1251.DBF");
    env.createTable(path, tabletest::allKindsFields(), cp);
    OpenOptions o;
    o.path = path;
    o.codePage = cp;
    auto t = env.open(o);
    for (const Row &r : kRows) {
        t->append();
        t->setText(0, r.fam);
        t->setNumber(1, r.sum);
        t->setDate(2, r.date);
        t->setLogical(3, r.flag);
        t->setText(4, r.note);
        t->post();
        if (r.deleted)
            t->remove();
    }
    return path;
}

// What a reader must print for kRows: deleted mark, FAM, SUM as stored, date YYYYMMDD, T/F, memo.
std::string expected()
{
    std::string out;
    for (const Row &r : kRows) {
        std::string sum = formatNumber(r.sum, 12, 2);
        sum.erase(0, sum.find_first_not_of(' '));
        out += std::string(r.deleted ? "*" : "-") + "|" + r.fam + "|" + sum + "|" +
               (r.date ? formatDbfDate(r.date) : "") + "|" + (r.flag ? "T" : "F") + "|" + r.note +
               "~";
    }
    return out;
}

} // namespace

TEST(CrossCheck, PythonDbfreadReadsWhatTheEngineWrites)
{
    if (!hasPythonDbfread())
        GTEST_FAIL() << "python3-dbfread is not installed (scripts/packages.txt lists it)";
    ScratchDir dir;
    for (CodePage cp : {CodePage::Cp866, CodePage::Cp1251}) {
        std::string path = writeFixture(dir, cp);
        std::string script =
            "import dbfread, sys\n"
            "t = dbfread.DBF(sys.argv[1], encoding=sys.argv[2])\n"
            "assert [f.name for f in t.fields] == ['FAM','SUM','D','F','NOTE'], t.fields\n"
            "recs = [(False, r) for r in dbfread.DBF(sys.argv[1], encoding=sys.argv[2])]\n"
            "dels = [(True, r) for r in dbfread.DBF(sys.argv[1], encoding=sys.argv[2]).deleted]\n"
            "out = ''\n"
            "live = iter(recs); dead = iter(dels)\n"
            "for mark in sys.argv[3]:\n"
            "    d, r = next(dead) if mark == '*' else next(live)\n"
            "    s = '%.2f' % r['SUM'] if r['SUM'] is not None else ''\n"
            "    dt = r['D'].strftime('%Y%m%d') if r['D'] else ''\n"
            "    out += ('*' if d else '-') + '|' + r['FAM'] + '|' + s + '|' + dt + '|' + "
            "('T' if r['F'] else 'F') + '|' + (r['NOTE'] or '') + '~'\n"
            "sys.stdout.buffer.write(out.encode('utf-8'))\n";
        tabletest::writeAll(dir.file("read.py"), script);
        std::string marks;
        for (const Row &r : kRows)
            marks += r.deleted ? '*' : '-';
        std::string got = run("/usr/bin/python3 " + dir.file("read.py") + " " + path + " " +
                              (cp == CodePage::Cp866 ? "cp866" : "cp1251") + " '" + marks + "'");
        EXPECT_EQ(got, expected()) << (cp == CodePage::Cp866 ? "CP866" : "CP1251");
    }
}

TEST(CrossCheck, PerlXbaseReadsWhatTheEngineWrites)
{
    if (!hasPerlXbase())
        GTEST_FAIL() << "libdbd-xbase-perl is not installed (scripts/packages.txt lists it)";
    ScratchDir dir;
    std::string path = writeFixture(dir, CodePage::Cp866);
    std::string script = "use XBase; my $t = XBase->new(shift) or die XBase->errstr;\n"
                         "die 'fields' unless join(',', $t->field_names) eq 'FAM,SUM,D,F,NOTE';\n"
                         "for my $i (0 .. $t->last_record) {\n"
                         "  my ($del, $fam, $sum, $d, $f, $note) = $t->get_record($i);\n"
                         "  $fam =~ s/ +$//; $sum = defined $sum ? sprintf('%.2f', $sum) : '';\n"
                         "  print(($del ? '*' : '-'), '|', $fam, '|', $sum, '|', ($d // ''), '|',"
                         "        ($f ? 'T' : 'F'), '|', ($note // ''), '~');\n"
                         "}\n";
    tabletest::writeAll(dir.file("read.pl"), script);
    std::string got = run("perl " + dir.file("read.pl") + " " + path);
    EXPECT_EQ(toUtf8(got, CodePage::Cp866), expected());
}
