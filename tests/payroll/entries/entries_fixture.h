// The base the pay-entries tests enter rows on: the repository's empty base with the pay month
// March 2025 and
//   1  Антонов, calculated (YES_RAS, NO_RAS true), cost code "E1", with rows of NP 99999 (110),
//      99998 (130) and 0 (type 555, which SPRVOP lacks);
//   2  Борисова, not calculated (YES_RAS false), with a row of NP 99999 an earlier run left;
//   12 Волков, calculated, without a cost code and without rows;
// payment type 120 with the cost code "Z120"; and a main calculation of two lines: a salary of
// 1000.00 (type 110) and a tenth of the accruals as tax (type 302).
#pragma once

#include "../../data/base_files_fixture.h"
#include "../closing/closing_fixture.h"

#include "lang/payroll/pay_main_calc.h"
#include "payroll/entries/pay_entries.h"

namespace entriestest {

namespace fs = std::filesystem;
using closingtest::rowsOf;
using closingtest::rowsWhere;
using closingtest::TableRow;
using langbase::Row;

inline const char *kMainCalculation = "ФОРМИРОВАТЬ(1000, 110)\r\n"
                                      "ФОРМИРОВАТЬ(СУММАНАЧ() * 0.1, 302)\r\n";

// A field of the rows of a table whose `keyField` is `key`.
inline void setWhere(mkbase::BaseSource &base, const std::string &table,
                     const std::string &keyField, const std::string &key, const std::string &field,
                     const std::string &value)
{
    for (mkbase::TableSpec &t : base.tables)
        if (t.folder == "DBF" && t.name == table)
            for (mkbase::RowSpec &r : t.rows)
                if (mkbase::valueOf(r, keyField) == key) {
                    bool set = false;
                    for (auto &[name, v] : r.values)
                        if (name == field) {
                            v = value;
                            set = true;
                        }
                    if (!set)
                        r.values.emplace_back(field, value);
                }
}

inline mkbase::BaseSource entriesSource()
{
    mkbase::BaseSource base = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
    closingtest::setEverywhere(base, "ZSETUP", "DT_C", "202503");
    closingtest::setEverywhere(base, "PARM", "DTTAR", "20250301");
    setWhere(base, "MASSOT", "ID_SYSTEM", "ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ", "FORMULA", kMainCalculation);
    setWhere(base, "SPRVOP", "VOP", "120", "ZT", "Z120");
    const auto person = [](const char *tn, const char *fam, const char *imia, const char *yes,
                           const char *no, const char *zt) {
        return Row{{"TN", tn}, {"FAM", fam},     {"IMIA", imia}, {"OTCH", "Ильич"}, {"NC", "5"},
                   {"ZT", zt}, {"YES_RAS", yes}, {"NO_RAS", no}, {"OKLAD", "1000"}};
    };
    langbase::addRows(base, "DBF", "SPRRAB",
                      {person("1", "Антонов", "Андрей", "T", "T", "E1"),
                       person("2", "Борисова", "Вера", "F", "T", ""),
                       person("12", "Волков", "Глеб", "T", "T", "")});
    langbase::addRows(base, "DBF", "SPRONE",
                      {{{"ID", "NC"}, {"NPP", "5"}, {"NAME", "Бухгалтерия"}}});
    const auto pay = [](const char *tn, const char *np, const char *vop, const char *sm) {
        return Row{{"TN", tn}, {"NP", np},  {"VOP", vop},
                   {"SM", sm}, {"NC", "5"}, {"DATTIME", "01.03.2025 10:00:00"}};
    };
    langbase::addRows(base, "DBF", "ZARVX",
                      {pay("1", "99999", "110", "1000"), pay("1", "99998", "130", "150"),
                       pay("1", "0", "555", "50"), pay("2", "99999", "110", "700")});
    return base;
}

inline void writeEntriesBase(const fs::path &out)
{
    langbase::writeIndexedBase(entriesSource(), out);
    for (const char *folder : {"WORK", "ARC", "BACK", "TXT"})
        fs::create_directories(out / folder);
}

inline const fs::path &pristineBase()
{
    static const testbase::GeneratedBase base("payroll_entries_base_", writeEntriesBase);
    return base.path();
}

inline const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("payroll_entries_demo_", basefiles::writeDemoBase);
    return base.path();
}

// A workstation on a fresh copy of a base with the main calculation compiled, and the entries of
// one employee over it.
class Session : public closingtest::BaseFolder
{
public:
    explicit Session(const fs::path &pristine = pristineBase())
        : closingtest::BaseFolder(pristine), station(qpath(), messenger)
    {
        EXPECT_TRUE(station.open()) << lastMessage();
        calc = std::make_unique<lang::MainCalculation>(station.dm());
        EXPECT_TRUE(calc->FindSystemAlgorithm(QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ")));
        EXPECT_TRUE(calc->CompileMainCalc()) << calc->StartupError().toStdString();
        entries = std::make_unique<payroll::PayEntries>(station.dm(), messenger, calc.get());
    }
    data::TDMform &dm() { return station.dm(); }
    // Opens the entries of the employee as the list window would.
    void open(int tn, int openMode = payroll::PayEntries::Browse, int recNo = 0)
    {
        ASSERT_TRUE(entries->open(QString::number(tn), recNo, openMode)) << lastMessage();
    }

    std::string lastMessage() const
    {
        return messenger.messages.empty() ? std::string()
                                          : messenger.messages.back().text.toStdString();
    }
    std::vector<QString> errors() const { return messenger.texts(common::MessageKind::Error); }

    // His rows as the table has them now (deleted ones left out).
    std::vector<TableRow> rowsOfEmployee(int tn)
    {
        return rowsWhere(rowsOf(path(), "DBF/ZARVX"), {{"TN", std::to_string(tn)}});
    }
    // NO_RAS of the employee as the table has it now.
    std::string calculatedMark(int tn)
    {
        const auto rows = rowsWhere(rowsOf(path(), "DBF/SPRRAB"), {{"TN", std::to_string(tn)}});
        return rows.size() == 1 ? rows[0].at("NO_RAS") : "?";
    }
    // The row of his with the given NP and type; -1 when none.
    int rowWith(int np, int vop)
    {
        for (int i = 0; i < entries->rowCount(); ++i) {
            const payroll::EntryRow r = entries->readRow(entries->recNoAt(i));
            if (r.np == np && r.fields.vop == QString::number(vop))
                return i;
        }
        return -1;
    }

    common::RecordingMessenger messenger;
    closingtest::Station station;
    std::unique_ptr<lang::MainCalculation> calc;
    std::unique_ptr<payroll::PayEntries> entries;
};

} // namespace entriestest
