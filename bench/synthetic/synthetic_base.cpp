// Repeating the demonstration employees with their archive rows.
#include "synthetic_base.h"

#include "base_writer.h"
#include "demo_source.h"

#include "data/data_module.h"
#include "data/index_marker.h"
#include "data/index_tags.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace payrollbench {
namespace {

using mkbase::RowSpec;
using mkbase::TableSpec;

// The payment type of the month's payout by the bank.
constexpr int kPayoutVop = mkbase::demo::VopPayout;

std::string *valueSlot(RowSpec &row, const std::string &field)
{
    for (auto &[name, v] : row.values)
        if (name == field)
            return &v;
    return nullptr;
}

std::string fieldValue(const RowSpec &row, const std::string &field)
{
    for (const auto &[name, v] : row.values)
        if (name == field)
            return v;
    return {};
}

int tnOf(const RowSpec &row)
{
    const std::string v = fieldValue(row, "TN");
    return v.empty() ? 0 : std::stoi(v);
}

void setValue(RowSpec &row, const std::string &field, const std::string &value)
{
    if (std::string *slot = valueSlot(row, field))
        *slot = value;
    else
        row.values.emplace_back(field, value);
}

TableSpec &tableOf(mkbase::BaseSource &base, const std::string &name)
{
    if (const TableSpec *t = base.find("DBF", name))
        return const_cast<TableSpec &>(*t);
    throw mkbase::SourceError("в исходниках базы нет таблицы " + name);
}

// An employee who is calculated (not a group, with the calculation mark).
bool isCalculated(const RowSpec &r)
{
    const std::string folder = fieldValue(r, "IS_FOLDER");
    return tnOf(r) > 0 && (folder.empty() || std::stod(folder) == 0) &&
           fieldValue(r, "YES_RAS") == "T";
}

// The rows of one table keyed by the model employee they belong to; those rows leave the table.
std::map<int, std::vector<RowSpec>> takeRowsOf(TableSpec &table,
                                               const std::map<int, RowSpec> &models)
{
    std::map<int, std::vector<RowSpec>> byTn;
    std::vector<RowSpec> kept;
    for (RowSpec &r : table.rows) {
        if (models.count(tnOf(r)))
            byTn[tnOf(r)].push_back(std::move(r));
        else
            kept.push_back(std::move(r));
    }
    table.rows = std::move(kept);
    return byTn;
}

// Splits the payout of each closed month into bank payments, so that the month has about
// `rowsPerMonth` archive rows as in a base where pay is transferred in parts. Every sum over the
// month stays what it was: the parts add up to the payout to the kopeck.
void splitPayouts(std::vector<RowSpec> &zararc, int rowsPerMonth)
{
    std::map<std::string, int> rowsInMonth;
    for (const RowSpec &r : zararc)
        ++rowsInMonth[fieldValue(r, "MES")];
    std::vector<RowSpec> out;
    for (RowSpec &r : zararc) {
        const int parts = rowsPerMonth - rowsInMonth[fieldValue(r, "MES")] + 1;
        if (fieldValue(r, "VOP") != std::to_string(kPayoutVop) || parts < 2) {
            out.push_back(std::move(r));
            continue;
        }
        const long long total = std::llround(std::stod(fieldValue(r, "SM")) * 100);
        for (int k = 0; k < parts; ++k) {
            const long long kopecks = k + 1 < parts ? total / parts : total - total / parts * k;
            RowSpec part = r;
            char sm[40];
            std::snprintf(sm, sizeof sm, "%lld.%02lld", kopecks / 100, kopecks % 100);
            setValue(part, "SM", sm);
            setValue(part, "NP", std::to_string(k + 1));
            out.push_back(std::move(part));
        }
    }
    zararc = std::move(out);
}

std::string fullName(const RowSpec &r)
{
    std::string name;
    for (const char *f : {"FAM", "IMIA", "OTCH"})
        if (std::string part = fieldValue(r, f); !part.empty())
            name += (name.empty() ? "" : " ") + part;
    return name;
}

} // namespace

mkbase::BaseSource demoSource(const std::filesystem::path &baseRoot)
{
    mkbase::BaseSource base = mkbase::loadBaseSource(baseRoot);
    mkbase::addDemoRows(base, baseRoot / "demo");
    return base;
}

SyntheticSource syntheticSource(const std::filesystem::path &baseRoot, int employees,
                                int rowsPerMonth)
{
    mkbase::BaseSource base = demoSource(baseRoot);

    // The demo employees become models: they and their rows leave the base, copies come back.
    TableSpec &sprrab = tableOf(base, "SPRRAB");
    std::map<int, RowSpec> models;
    std::vector<RowSpec> others;
    for (RowSpec &r : sprrab.rows) {
        if (isCalculated(r))
            models.emplace(tnOf(r), std::move(r));
        else
            others.push_back(std::move(r));
    }
    if (models.empty())
        throw mkbase::SourceError("в демонстрационной базе нет сотрудников для расчета");
    sprrab.rows = std::move(others);

    struct Dependent
    {
        TableSpec *table;
        std::map<int, std::vector<RowSpec>> rows;
    };
    std::vector<Dependent> dependents;
    for (const char *name : {"ARCHIV", "ZARARC", "ZARVX"}) {
        TableSpec &t = tableOf(base, name);
        dependents.push_back({&t, takeRowsOf(t, models)});
    }
    for (auto &[tn, rows] : dependents[1].rows)
        splitPayouts(rows, rowsPerMonth);

    std::vector<const RowSpec *> order;
    for (const auto &[tn, row] : models)
        order.push_back(&row);
    for (int i = 0; i < employees; ++i) {
        const RowSpec &model = *order[i % order.size()];
        const int modelTn = tnOf(model);
        const std::string tn = std::to_string(kFirstTn + i);
        RowSpec employee = model;
        setValue(employee, "TN", tn);
        // The copy number keeps names apart; the surname field has room for it.
        const std::string fam =
            fieldValue(model, "FAM") + "-" + std::to_string(i / order.size() + 1);
        setValue(employee, "FAM", fam);
        const std::string fio = fullName(employee);
        sprrab.rows.push_back(std::move(employee));
        for (Dependent &d : dependents) {
            auto it = d.rows.find(modelTn);
            if (it == d.rows.end())
                continue;
            for (RowSpec r : it->second) {
                setValue(r, "TN", tn);
                if (valueSlot(r, "FIO"))
                    setValue(r, "FIO", fio);
                d.table->rows.push_back(std::move(r));
            }
        }
    }
    std::vector<int> modelTns;
    for (const RowSpec *model : order)
        modelTns.push_back(tnOf(*model));
    return {std::move(base), int(order.size()), std::move(modelTns)};
}

bool writeSyntheticBase(const mkbase::BaseSource &source, const std::filesystem::path &outDir)
{
    mkbase::WriteOptions options;
    options.buildIndex = [](xbase::Table &table, const mkbase::TableSpec &tableSpec) {
        if (const data::TableTags *tags =
                data::FindTableTags(QString::fromStdString(tableSpec.name)))
            data::BuildTags(table, *tags, nullptr);
    };
    mkbase::writeBase(source, outDir, options);
    return data::WriteOwnIndexMarker(QString::fromStdString(outDir.string()));
}

GeneratedBase::GeneratedBase(int &argc, char **argv, const std::string &name,
                             const std::filesystem::path &baseRoot, int employees)
{
    std::string kept;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--base" && i + 1 < argc)
            kept = argv[++i];
        else
            argv[out++] = argv[i];
    }
    argc = out;
    temporary_ = kept.empty();
    path_ = temporary_
                ? std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))
                : std::filesystem::path(kept);
    if (!temporary_ && std::filesystem::exists(path_ / "DBF" / "SPRRAB.dbf"))
        return;
    std::filesystem::remove_all(path_);
    std::fprintf(stderr, "generating the base in %s...\n", path_.c_str());
    if (!writeSyntheticBase(syntheticSource(baseRoot, employees).source, path_))
        throw std::runtime_error("the base's index marker cannot be written");
}

GeneratedBase::~GeneratedBase()
{
    if (temporary_) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

int runForSizes(int argc, char **argv, const std::function<bool(int employees)> &benchmark)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {1000, 10000};
    bool ok = true;
    for (int n : sizes) {
        try {
            ok = benchmark(n) && ok;
        } catch (const std::exception &e) {
            std::printf("N=%d: %s\n", n, e.what());
            ok = false;
        }
        std::fflush(stdout);
    }
    return ok ? 0 : 1;
}

int payRegisterRecNo(data::TDMform &dm)
{
    xbase::Table &ot = *dm.TableOt.get();
    for (ot.goTop(); !ot.eof(); ot.skip())
        if (QString::fromStdString(ot.text(ot.fieldIndex("NAMEOT"))).trimmed() ==
                QStringLiteral("Расчетная ведомость") &&
            QString::fromStdString(ot.text(ot.fieldIndex("ID_OT"))).trimmed() == "SR")
            return int(ot.recno());
    return 0;
}

} // namespace payrollbench
