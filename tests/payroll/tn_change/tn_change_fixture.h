// The base the personnel-number tests renumber: the repository's empty base with
//   the employees 1 (Антонов, the one renumbered), 2 and 4, and a group row (TN 0);
//   rows of 1 and 2 in every table that keys rows by personnel number (pay month, archive,
//   orders, journal 1, statement lines, saved parameters, operations journal, rich-text rows);
//   orphan rows of numbers nobody has: 6 in the archive, 7 in the orders, and 9 deleted from
//   the directory;
//   a rich-text row of payment type 1 (its NUMBER is the type's code, not a personnel number);
//   journal 2 declared in SYSFILE without its file.
// A workstation on a fresh copy of it is opened as the program opens a base.
#pragma once

#include "../closing/closing_fixture.h"

#include "payroll/tn_change/tn_change.h"
#include "payroll/tn_change/tn_tables.h"

namespace tntest {

namespace fs = std::filesystem;
using closingtest::rowsOf;
using closingtest::rowsWhere;
using closingtest::TableRow;
using langbase::Row;

inline mkbase::BaseSource tnSource()
{
    mkbase::BaseSource base = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
    closingtest::setEverywhere(base, "ZSETUP", "DT_C", "202503");
    closingtest::setEverywhere(base, "PARM", "DTTAR", "20250301");
    const auto person = [](const char *tn, const char *fam, const char *imia) {
        return Row{{"TN", tn},           {"FAM", fam}, {"IMIA", imia},
                   {"OTCH", "Петрович"}, {"NC", "5"},  {"OKLAD", "30000"}};
    };
    langbase::addRows(base, "DBF", "SPRRAB",
                      {{{"TN", "0"}, {"FAM", "Цех"}, {"IS_FOLDER", "1"}, {"COD", "1"}},
                       person("1", "Антонов", "Андрей"),
                       person("2", "Борисов", "Борис"),
                       person("4", "Григорьев", "Глеб")});
    langbase::addRows(base, "DBF", "ZARVX",
                      {{{"TN", "1"}, {"NP", "99999"}, {"VOP", "110"}, {"SM", "30000"}},
                       {{"TN", "1"}, {"NP", "0"}, {"VOP", "120"}, {"SM", "1000"}},
                       {{"TN", "2"}, {"NP", "99999"}, {"VOP", "110"}, {"SM", "30000"}}});
    langbase::addRows(base, "DBF", "ZARARC",
                      {{{"MES", "202501"}, {"TN", "1"}, {"VOP", "110"}, {"SM", "29000"}},
                       {{"MES", "202502"}, {"TN", "1"}, {"VOP", "110"}, {"SM", "29500"}},
                       {{"MES", "202502"}, {"TN", "2"}, {"VOP", "110"}, {"SM", "30000"}},
                       {{"MES", "202502"}, {"TN", "1"}, {"VOP", "302"}, {"SM", "3835"}}});
    langbase::addRows(base, "DBF", "ARCHIV",
                      {{{"TN", "1"}, {"MES", "202501"}, {"FAM", "Антонов"}},
                       {{"TN", "1"}, {"MES", "202502"}, {"FAM", "Антонов"}},
                       {{"TN", "2"}, {"MES", "202502"}, {"FAM", "Борисов"}},
                       {{"TN", "6"}, {"MES", "202402"}, {"FAM", "Уволенный"}}});
    langbase::addRows(base, "DBF", "KADRS",
                      {{{"ID", "ПРИЕМ"}, {"NUMP", "1"}, {"DATP", "2024-01-10"}, {"TN", "1"}},
                       {{"ID", "ПРИЕМ"}, {"NUMP", "2"}, {"DATP", "2024-02-10"}, {"TN", "2"}},
                       {{"ID", "УВОЛЬНЕНИЕ"}, {"NUMP", "3"}, {"DATP", "2024-03-10"}, {"TN", "7"}},
                       {{"ID", "ОТПУСК"}, {"NUMP", "4"}, {"DATP", "2024-07-01"}, {"TN", "1"}}});
    langbase::addRows(base, "DBF", "JUR1",
                      {{{"TN", "1"}, {"FIO", "Антонов Андрей Петрович"}, {"NUMDOC", "17"}},
                       {{"TN", "2"}, {"FIO", "Борисов Борис Петрович"}, {"NUMDOC", "18"}}});
    langbase::addRows(
        base, "DBF", "ZARVED",
        {{{"MES", "202504"}, {"TN", "1"}, {"NP", "5"}, {"VOP", "310"}, {"SM", "100"}},
         {{"MES", "202504"}, {"TN", "2"}, {"NP", "5"}, {"VOP", "310"}, {"SM", "200"}},
         {{"MES", "202505"}, {"TN", "1"}, {"NP", "6"}, {"VOP", "310"}, {"SM", "300"}}});
    langbase::addRows(
        base, "DBF", "PS",
        {{{"ID1", "o"}, {"ID2", "3"}, {"TN", "1"}}, {{"ID1", "o"}, {"ID2", "3"}, {"TN", "2"}}});
    langbase::addRows(base, "DBF", "JUROP",
                      {{{"ID", "1"}, {"TN", "1"}, {"DAT", "2025-03-02"}, {"MSG", "расчет"}},
                       {{"ID", "1"}, {"TN", "2"}, {"DAT", "2025-03-02"}, {"MSG", "расчет"}}});
    langbase::addRows(base, "DBF", "INFO",
                      {{{"ID", "SR"}, {"NUMBER", "                   1"}, {"NPP", "1"}},
                       {{"ID", "SR"}, {"NUMBER", "                   1"}, {"NPP", "2"}},
                       {{"ID", "SR"}, {"NUMBER", "                   2"}, {"NPP", "1"}},
                       {{"ID", "VOP"}, {"NUMBER", "                   1"}, {"NPP", "1"}}});
    langbase::addRows(base, "DBF", "SYSFILE",
                      {{{"NPP", "30"},
                        {"IMREC", "JUR2"},
                        {"TYPE", "JUR"},
                        {"NUM", "2"},
                        {"NAME", "Журнал без файла"}}});
    return base;
}

// An employee deleted from the directory: his row is there with its delete mark.
inline void addDeletedEmployee(const fs::path &base, int tn)
{
    xbase::Environment env;
    xbase::OpenOptions o;
    o.path = xbase::Environment::tablePath((base / "DBF/SPRRAB").string());
    o.exclusive = true;
    auto t = env.open(o);
    t->append();
    t->setNumber(t->fieldIndex("TN"), tn);
    t->setText(t->fieldIndex("FAM"), "Удаленный");
    t->post();
    t->remove();
    t->close();
}

inline void writeTnBase(const fs::path &out)
{
    langbase::writeIndexedBase(tnSource(), out);
    addDeletedEmployee(out, 9);
    for (const char *folder : {"WORK", "ARC", "BACK", "TXT"})
        fs::create_directories(out / folder);
}

inline const fs::path &pristineBase()
{
    static const testbase::GeneratedBase base("payroll_tn_base_", writeTnBase);
    return base.path();
}

// The tables whose rows carry the employee's number, and the field that does.
struct Keyed
{
    const char *table;
    const char *field;
};
inline const std::vector<Keyed> &keyedTables()
{
    static const std::vector<Keyed> tables = {
        {"ZARVX", "TN"},  {"ZARARC", "TN"}, {"ARCHIV", "TN"}, {"KADRS", "TN"},  {"JUR1", "TN"},
        {"ZARVED", "TN"}, {"PS", "TN"},     {"JUROP", "TN"},  {"SPRRAB", "TN"}, {"INFO", "NUMBER"}};
    return tables;
}

// Every table of DBF as rows, by upper-case file name.
inline std::map<std::string, std::vector<TableRow>> readBase(const fs::path &base)
{
    std::map<std::string, std::vector<TableRow>> out;
    for (const auto &e : fs::directory_iterator(base / "DBF")) {
        std::string ext = e.path().extension().string();
        for (char &c : ext)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (ext != ".DBF")
            continue;
        std::string name = e.path().stem().string();
        for (char &c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        out[name] = rowsOf(base, "DBF/" + e.path().filename().string());
    }
    return out;
}

// The rows as they must be after `from` became `to`: the keyed tables' rows of the employee
// (INFO: his rows of kind SR) carry the new number; nothing else differs.
inline std::map<std::string, std::vector<TableRow>>
renumbered(std::map<std::string, std::vector<TableRow>> rows, int from, int to)
{
    for (const Keyed &k : keyedTables())
        for (TableRow &r : rows[k.table]) {
            if (std::string(k.table) == "INFO" && r["ID"] != "SR")
                continue;
            if (r[k.field] == std::to_string(from))
                r[k.field] = std::to_string(to);
        }
    return rows;
}

// A workstation on a fresh copy of the base, and the logic over it.
class Session : public closingtest::BaseFolder
{
public:
    explicit Session(const fs::path &pristine = pristineBase())
        : closingtest::BaseFolder(pristine), station(qpath(), messenger)
    {
        payroll::RegisterTnChangeFinisher();
        EXPECT_TRUE(station.open()) << lastMessage();
        logic = std::make_unique<payroll::TnChange>(station.dm(), messenger);
    }

    data::TDMform &dm() { return station.dm(); }

    std::string lastMessage() const
    {
        return messenger.messages.empty() ? std::string()
                                          : messenger.messages.back().text.toStdString();
    }
    std::vector<QString> errors() const { return messenger.texts(common::MessageKind::Error); }

    common::RecordingMessenger messenger;
    closingtest::Station station;
    std::unique_ptr<payroll::TnChange> logic;
};

} // namespace tntest
