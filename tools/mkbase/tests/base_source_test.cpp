// The repository's base source: every table the program opens, with the fields the start-up
// checks, the index tags and the month closing rely on, and the catalogue rows later
// subsystems need.
#include "base_source.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using mkbase::valueOf;
using mkbasetest::baseSource;

const mkbase::TableSpec &table(const std::string &folder, const std::string &name)
{
    const mkbase::TableSpec *t = baseSource().find(folder, name);
    if (!t)
        throw std::runtime_error("no table " + folder + "/" + name);
    return *t;
}

const mkbase::FieldSpec *field(const mkbase::TableSpec &t, const std::string &name)
{
    int i = t.fieldIndex(name);
    return i < 0 ? nullptr : &t.fields[i];
}

std::vector<const mkbase::RowSpec *> rowsWhere(const mkbase::TableSpec &t, const std::string &f,
                                               const std::string &v)
{
    std::vector<const mkbase::RowSpec *> out;
    for (const auto &r : t.rows)
        if (valueOf(r, f) == v)
            out.push_back(&r);
    return out;
}

// A field the program requires: present, same type, at least as wide, same decimals (a wider
// field is accepted by the start-up checks, a narrower one is not).
struct Required
{
    const char *table;
    const char *field;
    char type;
    int width;
    int decimals;
};

} // namespace

TEST(BaseSource, EveryTableOfTheProgramHasAStructure)
{
    const char *dbf[] = {"SPRRAB", "SPRFL",    "SPRVOP", "ZARVX",  "ZARVED", "ZARARC",  "ARCHIV",
                         "KADRS",  "MANTABLE", "VED",    "PARM",   "KALEN",  "HOLIDAY", "SPRONE",
                         "INFO",   "PS",       "SELECT", "IDCOMP", "JUROP",  "MASSOT",  "FORMS",
                         "STRUC",  "SYSFILE",  "USERS",  "ZSETUP"};
    for (const char *n : dbf)
        EXPECT_NE(baseSource().find("DBF", n), nullptr) << n;
    for (const char *n : {"REGIONS", "DISTRICT", "CITY", "VILLAGE", "STREET"})
        EXPECT_NE(baseSource().find("KLADR", n), nullptr) << n;
    const auto &setup = table("COMMONDB", "SETUP");
    EXPECT_EQ(setup.codePage, xbase::CodePage::Cp1251);
    EXPECT_EQ(table("DBF", "ZSETUP").codePage, xbase::CodePage::Cp866);
}

// Field lists the program rebuilds tables to: the order and widths are fixed.
TEST(BaseSource, RebuiltTablesHaveTheirExactLayouts)
{
    struct Layout
    {
        const char *table;
        size_t count;
        std::vector<std::string> first, last;
    } layouts[] = {
        {"ZSETUP", 71, {"NAME_OR", "DT_C", "FIO_RUKOV"}, {"VOP4", "TABDRAG", "PANELH"}},
        {"USERS", 11, {"ID", "NAME", "PAROL"}, {"VUF", "IDFORMS", "PARM"}},
        {"SYSFILE", 20, {"NPP", "IMREC", "TYPE"}, {"ACC", "PATH", "AUTHOR"}},
        {"STRUC", 42, {"FILE_COD", "NO_OT", "FIELD_COD"}, {"SHOW_TN", "LEN_PIX", "FIELD_OLD"}},
        {"MASSOT", 115, {"ID", "ID_OT", "ID_GR"}, {"PARENT", "IS_FOLDER", "NORAS"}},
        {"ZARVX", 15, {"NP", "NC", "VOP"}, {"DATTIME", "LABEL", "AUTHOR"}},
    };
    for (const Layout &l : layouts) {
        const auto &t = table("DBF", l.table);
        ASSERT_EQ(t.fields.size(), l.count) << l.table;
        for (size_t i = 0; i < l.first.size(); ++i) {
            EXPECT_EQ(t.fields[i].name, l.first[i]) << l.table;
            EXPECT_EQ(t.fields[l.count - l.first.size() + i].name, l.last[i]) << l.table;
        }
    }
    // Spot checks of widths and types along the lists.
    Required exact[] = {
        {"ZSETUP", "PATH", 'C', 250, 0},     {"ZSETUP", "COLORHINT", 'N', 15, 0},
        {"ZSETUP", "PANELH", 'N', 5, 0},     {"ZSETUP", "SOUNDOUT", 'C', 100, 0},
        {"SYSFILE", "NAME", 'C', 100, 0},    {"STRUC", "FIELD_MSG", 'C', 150, 0},
        {"MASSOT", "NAMEOT", 'C', 100, 0},   {"MASSOT", "FORMULA", 'M', 10, 0},
        {"MASSOT", "ID_SYSTEM", 'C', 30, 0}, {"ZARVX", "CHAS", 'N', 6, 2},
        {"ZARVX", "SM", 'N', 15, 2},         {"ZARVX", "FIO", 'C', 50, 0},
    };
    for (const Required &r : exact) {
        const auto *f = field(table("DBF", r.table), r.field);
        ASSERT_NE(f, nullptr) << r.table << "." << r.field;
        EXPECT_EQ(f->type, r.type) << r.field;
        EXPECT_EQ(f->width, r.width) << r.field;
        EXPECT_EQ(f->decimals, r.decimals) << r.field;
    }
    // Passwords are stored hashed, so the field is wider than the old plain-text one.
    EXPECT_GE(field(table("DBF", "USERS"), "PAROL")->width, 100);
}

TEST(BaseSource, FieldsTheStartUpChecksRequire)
{
    Required req[] = {
        {"SPRONE", "NAME", 'C', 100, 0},     {"SPRONE", "NPP", 'N', 10, 0},
        {"IDCOMP", "NUMBER", 'C', 10, 0},    {"USERS", "ID", 'N', 5, 0},
        {"USERS", "FLAGS", 'C', 30, 0},      {"USERS", "VUF", 'N', 1, 0},
        {"USERS", "IDFORMS", 'N', 5, 0},     {"FORMS", "ID1", 'C', 20, 0},
        {"FORMS", "COLORS", 'M', 10, 0},     {"FORMS", "PARMS", 'M', 10, 0},
        {"FORMS", "FORMULA", 'M', 10, 0},    {"PARM", "BANK", 'C', 30, 0},
        {"PARM", "RS", 'C', 20, 0},          {"PARM", "FULL_NAME1", 'C', 100, 0},
        {"PARM", "FULL_NAME2", 'C', 100, 0}, {"PARM", "SHORT_NAME", 'C', 30, 0},
        {"ZARVED", "MES", 'C', 6, 0},        {"SELECT", "ID", 'C', 10, 0},
        {"SELECT", "FKOR", 'L', 1, 0},       {"KADRS", "TARGET", 'C', 50, 0},
        {"KADRS", "FINANS", 'C', 50, 0},     {"KADRS", "DOC", 'C', 50, 0},
        {"SPRRAB", "LABEL", 'C', 50, 0},     {"SPRRAB", "YES_RAS", 'L', 1, 0},
        {"SPRRAB", "NO_RAS", 'L', 1, 0},     {"SPRRAB", "INDEKSR", 'N', 6, 0},
        {"SPRRAB", "INDEKSF", 'N', 6, 0},    {"SPRVOP", "VIP212", 'L', 1, 0},
        {"SPRVOP", "NOOBL1", 'L', 1, 0},     {"SPRVOP", "NOOBL3", 'L', 1, 0},
        {"SPRVOP", "LABEL", 'C', 50, 0},     {"SPRVOP", "NYEAR", 'L', 1, 0},
    };
    std::vector<Required> all(std::begin(req), std::end(req));
    for (const char *t : {"ZARVX", "ZARARC", "ZARVED"}) {
        all.push_back({t, "NP", 'N', 5, 0});
        all.push_back({t, "DEN", 'N', 3, 0});
        all.push_back({t, "IDDOC", 'C', 20, 0});
        all.push_back({t, "NUMDOC", 'C', 10, 0});
        all.push_back({t, "DATDOC", 'D', 8, 0});
        all.push_back({t, "DATTIME", 'C', 19, 0});
        all.push_back({t, "LABEL", 'C', 20, 0});
        all.push_back({t, "AUTHOR", 'C', 20, 0});
    }
    for (const char *t : {"SPRRAB", "SPRFL", "SPRVOP"}) {
        all.push_back({t, "COD", 'N', 10, 0});
        all.push_back({t, "PARENT", 'N', 10, 0});
        all.push_back({t, "IS_FOLDER", 'N', 1, 0});
    }
    for (const Required &r : all) {
        const auto *f = field(table("DBF", r.table), r.field);
        ASSERT_NE(f, nullptr) << r.table << "." << r.field;
        EXPECT_EQ(f->type, r.type) << r.table << "." << r.field;
        EXPECT_GE(f->width, r.width) << r.table << "." << r.field;
        EXPECT_EQ(f->decimals, r.decimals) << r.table << "." << r.field;
    }
}

// Every field named in a key expression of the tag builders exists, with the type the
// expression needs (str() of a number, dtos() of a date, text joined with +).
TEST(BaseSource, FieldsOfTheIndexKeys)
{
    struct Key
    {
        const char *folder, *table, *fields, *types;
    } keys[] = {
        {"DBF", "VED", "MES IDDOC NUMDOC DATDOC NP NAME", "CCCDNC"},
        {"DBF", "SYSFILE", "NAME", "C"},
        {"DBF", "MANTABLE", "NC DOLJ", "NN"},
        {"DBF", "KADRS", "DATP NUMP TN FIO PARENT", "DCNCC"},
        {"DBF", "PS", "ID1 ID2 TN", "CNN"},
        {"DBF", "HOLIDAY", "DAT", "D"},
        {"DBF", "KALEN", "NKAL MES", "NC"},
        {"DBF", "PARM", "DTTAR", "D"},
        {"DBF", "JUROP", "TN DAT TIME ID", "NDNN"},
        {"DBF", "INFO", "ID NUMBER NPP DAT", "CCND"},
        {"DBF", "JUR1", "TN FIO", "NC"},
        {"DBF", "SELECT", "ID NPP", "CN"},
        {"KLADR", "REGIONS", "KOD NAME", "CC"},
        {"KLADR", "DISTRICT", "CODE NAME", "CC"},
        {"KLADR", "CITY", "CODE NAME", "CC"},
        {"KLADR", "VILLAGE", "CODE NAME", "CC"},
        {"KLADR", "STREET", "CODE NAME", "CC"},
        {"DBF", "SPRONE", "ID NPP CODC NAME", "CNCC"},
        {"DBF", "STRUC", "FILE_COD FIELD_NUMB FIELD_NAME FIELD_MSG", "CNCC"},
        {"DBF", "SPRVOP", "VOP NAMEO COD PARENT IS_FOLDER", "NCNNN"},
        {"DBF", "ZARVX", "TN VOP NP NUMDOC FIO NC", "NNNCCN"},
        {"DBF", "ZARVED", "MES NP TN FIO", "CNNC"},
        {"DBF", "ZARARC", "TN MES VOP", "NCN"},
        {"DBF", "SPRRAB", "TN FAM COD PARENT IS_FOLDER", "NCNNN"},
        {"DBF", "SPRFL", "TN FAM COD PARENT IS_FOLDER", "NCNNN"},
        {"DBF", "ARCHIV", "TN MES", "NC"},
        {"DBF", "IDCOMP", "ID COMPUTER", "NC"},
        {"DBF", "MASSOT", "ID NPP NO_OT COD PARENT NAMEOT", "CNNNNC"},
    };
    for (const Key &k : keys) {
        const auto &t = table(k.folder, k.table);
        std::istringstream names(k.fields);
        std::string name;
        for (size_t i = 0; names >> name; ++i) {
            const auto *f = field(t, name);
            ASSERT_NE(f, nullptr) << k.table << "." << name;
            EXPECT_EQ(f->type, k.types[i]) << k.table << "." << name;
        }
    }
    // Keys built to fixed widths: a book code padded to 15, a personnel number in 6.
    EXPECT_EQ(field(table("DBF", "SPRONE"), "ID")->width, 15);
    EXPECT_EQ(field(table("DBF", "KALEN"), "MES")->width, 8);
    EXPECT_EQ(field(table("DBF", "SPRRAB"), "TN")->width, 6);
}

// The month closing builds its new pay-month table with the fields of ZARVX; the archive
// tables carry the month and the same fields.
TEST(BaseSource, PayTablesShareTheirLayout)
{
    const auto &zar = table("DBF", "ZARVX");
    for (const char *name : {"ZARVED", "ZARARC"}) {
        const auto &t = table("DBF", name);
        ASSERT_EQ(t.fields.size(), zar.fields.size() + 1) << name;
        EXPECT_EQ(t.fields[0].name, "MES");
        for (size_t i = 0; i < zar.fields.size(); ++i) {
            EXPECT_EQ(t.fields[i + 1].name, zar.fields[i].name) << name;
            EXPECT_EQ(t.fields[i + 1].type, zar.fields[i].type) << name;
            EXPECT_EQ(t.fields[i + 1].width, zar.fields[i].width) << name;
            EXPECT_EQ(t.fields[i + 1].decimals, zar.fields[i].decimals) << name;
        }
    }
}

// The field dictionary matches each configurable table field for field, so the object
// editor finds nothing to restructure and the start-up check finds every employee field.
TEST(BaseSource, DictionaryMatchesTheConfigurableTables)
{
    const auto &struc = table("DBF", "STRUC");
    std::map<std::string, std::string> expected = {
        {"SR", "SPRRAB"},  {"PSR", "SPRFL"},   {"VOP", "SPRVOP"}, {"ZAR", "ZARVX"},
        {"ARC", "ARCHIV"}, {"KADRS", "KADRS"}, {"PRM", "PARM"},   {"JUR1", "JUR1"}};
    for (const auto &[kind, name] : expected) {
        const auto &t = table("DBF", name);
        EXPECT_EQ(t.strucKind, kind);
        auto rows = rowsWhere(struc, "FILE_COD", kind);
        ASSERT_EQ(rows.size(), t.fields.size()) << kind;
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto &f = t.fields[i];
            EXPECT_EQ(valueOf(*rows[i], "FIELD_NAME"), f.name);
            EXPECT_EQ(valueOf(*rows[i], "FIELD_NUMB"), std::to_string(i + 1));
            EXPECT_EQ(valueOf(*rows[i], "FIELD_TYPE"), std::string(1, f.type));
            EXPECT_EQ(valueOf(*rows[i], "FIELD_LEN"), std::to_string(f.width));
            EXPECT_EQ(valueOf(*rows[i], "FIELD_DEC"), std::to_string(f.decimals));
            EXPECT_FALSE(valueOf(*rows[i], "FIELD_MSG").empty()) << kind << "." << f.name;
        }
    }
    // Employee fields copied to the archive exist in the archive with the same type.
    const auto &archiv = table("DBF", "ARCHIV");
    for (const auto *r : rowsWhere(struc, "FILE_COD", "SR")) {
        if (valueOf(*r, "ARCHIV") != "T")
            continue;
        const auto *f = field(archiv, valueOf(*r, "FIELD_NAME"));
        ASSERT_NE(f, nullptr) << valueOf(*r, "FIELD_NAME");
        EXPECT_EQ(std::string(1, f->type), valueOf(*r, "FIELD_TYPE"));
        EXPECT_EQ(std::to_string(f->width), valueOf(*r, "FIELD_LEN"));
    }
}

// The employee's two addresses: the nine parts in the order of the address window (postal
// index, region, district, city, settlement, street, house, block, flat), then the address as
// one line. The archive list shows only archived fields.
TEST(BaseSource, EmployeeAddressesAndArchiveColumns)
{
    const auto &sprrab = table("DBF", "SPRRAB");
    const char *parts[] = {"INDEKS", "RESP",  "RAYON", "CITY", "COUNTRY",
                           "STREET", "HOUSE", "BULK",  "FLAT"};
    for (const auto &[suffix, line] : {std::pair{"R", "ADDRES"}, std::pair{"F", "ADDRESF"}}) {
        int previous = -1;
        for (const char *part : parts) {
            const std::string name = std::string(part) + suffix;
            const int i = sprrab.fieldIndex(name);
            ASSERT_GE(i, 0) << name;
            if (previous >= 0)
                EXPECT_EQ(i, previous + 1) << name;
            EXPECT_EQ(sprrab.fields[i].type, part == parts[0] ? 'N' : 'C') << name;
            previous = i;
        }
        EXPECT_EQ(sprrab.fieldIndex(line), previous + 1) << line;
    }
    for (const char *name : {"KOLIJD", "KOLIJDINV", "ONEPAR"})
        EXPECT_NE(field(sprrab, name), nullptr) << name;

    const auto &archiv = table("DBF", "ARCHIV");
    std::set<std::string> shown;
    for (const auto *r : rowsWhere(table("DBF", "STRUC"), "FILE_COD", "SR"))
        if (valueOf(*r, "SHOW_ARC") == "T") {
            EXPECT_EQ(valueOf(*r, "ARCHIV"), "T") << valueOf(*r, "FIELD_NAME");
            EXPECT_NE(field(archiv, valueOf(*r, "FIELD_NAME")), nullptr);
            shown.insert(valueOf(*r, "FIELD_NAME"));
        }
    EXPECT_EQ(shown,
              (std::set<std::string>{"NC", "DOLJ", "OKLAD", "DEN", "CHAS", "PREM", "CHILDS"}));
}

TEST(BaseSource, CatalogueRows)
{
    const auto &sys = table("DBF", "SYSFILE");
    for (const char *book : {"NC", "DOLJ", "ZT"}) {
        auto rows = rowsWhere(sys, "IMREC", book);
        ASSERT_EQ(rows.size(), 1u) << book;
        EXPECT_EQ(valueOf(*rows[0], "TYPE"), "ENU");
        EXPECT_TRUE(valueOf(*rows[0], "TYPE_KEY") == "N" || valueOf(*rows[0], "TYPE_KEY") == "C");
    }
    std::set<std::string> orderKinds;
    for (const auto *r : rowsWhere(sys, "TYPE", "KADRS"))
        orderKinds.insert(valueOf(*r, "IMREC"));
    EXPECT_EQ(orderKinds, (std::set<std::string>{"ПРИЕМ", "УВОЛЬНЕНИЕ", "ОТПУСК", "КОМАНДИРОВКА",
                                                 "ПЕРЕВОД", "ПО ПРЕДПРИЯТИЮ", "ШТАТ"}));
    // Each journal has its table and a dictionary under its own code.
    for (const auto *r : rowsWhere(sys, "TYPE", "JUR")) {
        std::string name = "JUR" + valueOf(*r, "NUM");
        const auto *t = baseSource().find("DBF", name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->strucKind, valueOf(*r, "IMREC"));
    }
    std::set<std::string> groups;
    for (const auto *r : rowsWhere(sys, "TYPE", "ENU"))
        groups.insert(valueOf(*r, "GROUP"));
    EXPECT_EQ(groups.size(), 3u); // one book in each menu group
}

TEST(BaseSource, DefaultSettingsAndPaymentTypes)
{
    const auto &zsetup = table("DBF", "ZSETUP");
    ASSERT_EQ(zsetup.rows.size(), 1u);
    const auto &row = zsetup.rows[0];
    EXPECT_EQ(valueOf(row, "NAME_OR"), "ООО \"Рога и копыта\"");
    EXPECT_EQ(valueOf(row, "DT_C").size(), 6u);
    const auto &vop = table("DBF", "SPRVOP");
    std::map<std::string, std::string> accrual = {
        {"299", "T"}, {"325", "F"}, {"296", "T"}, {"100", "T"}};
    for (const char *setting : {"VOP1", "VOP2", "VOP3", "VOP4"}) {
        std::string code = valueOf(row, setting);
        auto types = rowsWhere(vop, "VOP", code);
        ASSERT_EQ(types.size(), 1u) << setting << " " << code;
        EXPECT_FALSE(valueOf(*types[0], "NAMEO").empty());
        EXPECT_EQ(valueOf(*types[0], "PVP"), accrual[code]) << code;
    }
    const auto &parm = table("DBF", "PARM");
    ASSERT_EQ(parm.rows.size(), 1u);
    // The parameters row belongs to the pay month of the settings.
    EXPECT_EQ(valueOf(parm.rows[0], "DTTAR").substr(0, 6), valueOf(row, "DT_C"));
    EXPECT_TRUE(table("DBF", "USERS").rows.empty());      // "supervisor" is made at first start
    EXPECT_TRUE(table("COMMONDB", "SETUP").rows.empty()); // its path is the machine's
}

// Calendar 1 against the published totals of the five-day week: working days and hours.
TEST(BaseSource, CalendarOneYears)
{
    const auto &kalen = table("DBF", "KALEN");
    std::map<std::string, double> own;
    double dayLength = -1;
    for (const auto &r : kalen.rows) {
        ASSERT_EQ(valueOf(r, "NKAL"), "1");
        if (valueOf(r, "MES") == "--------")
            dayLength = std::stod(valueOf(r, "CHAS"));
        else
            own[valueOf(r, "MES")] = std::stod(valueOf(r, "CHAS"));
    }
    ASSERT_EQ(dayLength, 8);
    struct Year
    {
        int year, days;
        double hours;
        int firstWeekday; // of 1 January, 0 = Monday
    } years[] = {{2025, 247, 1972, 2}, {2026, 247, 1972, 3}, {2027, 247, 1972, 4}};
    for (const Year &y : years) {
        int days = 0;
        double hours = 0;
        int weekday = y.firstWeekday;
        static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= len[m - 1]; ++d, weekday = (weekday + 1) % 7) {
                std::string key = std::to_string(y.year * 10000 + m * 100 + d);
                double h = own.count(key) ? own[key] : (weekday < 5 ? dayLength : 0);
                hours += h;
                days += h > 0;
            }
        EXPECT_EQ(days, y.days) << y.year;
        EXPECT_EQ(hours, y.hours) << y.year;
    }
    const auto &holiday = table("DBF", "HOLIDAY");
    for (const char *year : {"2025", "2026", "2027"}) {
        int n = 0;
        for (const auto &r : holiday.rows)
            n += valueOf(r, "DAT").rfind(year, 0) == 0 && !valueOf(r, "NAME").empty();
        EXPECT_EQ(n, 14) << year; // Art. 112: 1-8 January, 23.02, 8.03, 1.05, 9.05, 12.06, 4.11
    }
}

TEST(BaseSource, SystemAlgorithmsCarryTheirPrograms)
{
    const auto &massot = table("DBF", "MASSOT");
    for (const char *id : {"ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ", "ЗАВЕРШИТЬМЕСЯЦ"}) {
        auto rows = rowsWhere(massot, "ID_SYSTEM", id);
        ASSERT_EQ(rows.size(), 1u) << id;
        EXPECT_EQ(valueOf(*rows[0], "ID"), "RAS");
        EXPECT_EQ(valueOf(*rows[0], "FORMULA").rfind("* ", 0), 0u) << "program text from its file";
    }
}

TEST(BaseSource, RegionsOfTheAddressClassifier)
{
    const auto &regions = table("KLADR", "REGIONS");
    EXPECT_GE(regions.rows.size(), 85u);
    std::set<std::string> codes;
    for (const auto &r : regions.rows) {
        EXPECT_EQ(valueOf(r, "KOD").size(), 2u);
        EXPECT_TRUE(codes.insert(valueOf(r, "KOD")).second) << valueOf(r, "KOD");
    }
    EXPECT_EQ(valueOf(*rowsWhere(regions, "KOD", "77")[0], "NAME"), "МОСКВА Г");
}

// base/README.md has one row for each table of the base, and no row for a table it lacks.
TEST(BaseSource, ReadmeListsEveryTable)
{
    std::ifstream in(MARDIAN_SOURCE_DIR "/base/README.md");
    std::set<std::string> listed;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0)
            inSection = line == "## Tables of the base";
        else if (inSection && line.rfind("| `", 0) == 0) {
            std::string name = line.substr(3, line.find('`', 3) - 3);
            listed.insert(name.find('/') == std::string::npos ? "DBF/" + name : name);
        }
    }
    std::set<std::string> tables;
    for (const auto &t : baseSource().tables)
        tables.insert(t.folder + "/" + t.name);
    EXPECT_EQ(listed, tables);
}
