// Writes the seed inputs of the engine's fuzz targets: for fuzz_table, small tables made by
// the engine itself (with memos, several tags, deleted rows, a descending tag), each as the
// one-piece input that target reads; for fuzz_expr, the key expressions of the base's tables
// and a few conditions.
//   fuzz_xbase_seeds TABLE_CORPUS EXPR_CORPUS
#include "fuzz_files.h"

#include "xbase/table.h"

#include <cstdio>
#include <filesystem>

namespace {

using namespace xbase;

std::string tableSeed(const std::string &dir, int rows, bool memo, bool descending)
{
    const std::string path = dir + "/S";
    Environment env;
    std::vector<FieldInfo> fields = {{"TN", 'N', 0, 6, 0},
                                     {"FIO", 'C', 0, 30, 0},
                                     {"DATP", 'D', 0, 8, 0},
                                     {"SM", 'N', 0, 12, 2},
                                     {"OK", 'L', 0, 1, 0}};
    if (memo)
        fields.push_back({"MSG", 'M', 0, 10, 0});
    env.createTable(path + ".dbf", fields);
    OpenOptions o;
    o.path = path;
    o.exclusive = true;
    auto t = env.open(o);
    const char *names[] = {"Иванов", "петров", "Ёлкин", "", "Smith"};
    for (int i = 0; i < rows; ++i) {
        t->append();
        t->setNumber(0, (i * 37) % 1000);
        t->setText(1, names[i % 5]);
        t->setDate(2, i % 3 ? 2460000 + i : 0);
        t->setNumber(3, i * 1.5);
        t->setLogical(4, i % 2);
        if (memo)
            t->setText(5, std::string(size_t(i % 4) * 30, 'x') + "\r\nзаметка");
        t->post();
        if (i % 7 == 3)
            t->remove();
    }
    t->createTag("T1", "str(TN,6)+dtos(DATP)");
    t->createTag("T2", "upper(FIO)", descending);
    t->createTag("T3", "SM");
    t->close();
    fuzzfiles::TableFiles f;
    f.dbf = fuzzfiles::readFile(path + ".dbf");
    if (memo)
        f.fpt = fuzzfiles::readFile(path + ".fpt");
    f.cdx = fuzzfiles::readFile(path + ".cdx");
    std::filesystem::remove(path + ".dbf");
    std::filesystem::remove(path + ".fpt");
    std::filesystem::remove(path + ".cdx");
    return fuzzfiles::join(f);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: fuzz_xbase_seeds TABLE_CORPUS EXPR_CORPUS\n", stderr);
        return 2;
    }
    const std::string tables = argv[1], exprs = argv[2];
    std::filesystem::create_directories(tables);
    std::filesystem::create_directories(exprs);
    int n = 0;
    for (auto [rows, memo, descending] :
         {std::tuple{0, false, false}, {3, true, false}, {12, true, true}, {40, false, true}})
        fuzzfiles::writeFile(tables + "/seed" + std::to_string(n++),
                             tableSeed(tables, rows, memo, descending));
    const char *expressions[] = {
        "str(TN,6)+str(VOP,3)+str(NP,5)+NUMDOC",
        "upper(NAME)+dtos(DAT)",
        "dtos(DAT)+PadL(alltrim(NAME),10,\"0\")",
        "left(dtos(DAT),4)+str(CNT,5)",
        "str(NUM,12,2)",
        "NUM*2-CNT",
        "DAT+30",
        "FLAG .and. NUM > 0",
        "iif(FLAG, NAME, \"нет\")",
        "substr(NAME,2,3)+trim(NOTE)",
        "val(NAME)+len(NOTE)",
        "ctod(\"01.02.2025\")",
        "NAME = \"Ив\"",
        "upper(left(NAME,10))",
        "str(2-CNT,1)",
        "alltrim(str(NUM))",
        "recno()",
        "deleted()",
    };
    for (const char *e : expressions)
        fuzzfiles::writeFile(exprs + "/seed" + std::to_string(n++), e);
    return 0;
}
