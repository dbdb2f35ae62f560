// A small base for the tests of the language over real tables: the empty base of the
// repository with a few employees, one pay row of the month and one of the archive, generated
// once per test program and copied for each test; a data module with the tables of the work
// areas open and the language's work areas installed.
#pragma once

#include "base_source.h"
#include "base_writer.h"
#include "data/data_module.h"
#include "data/index_marker.h"
#include "data/index_tags.h"
#include "lang/base_work_areas.h"
#include "lang_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace basetest {

namespace fs = std::filesystem;

using Row = std::vector<std::pair<std::string, std::string>>;

inline void addRows(mkbase::BaseSource &base, const std::string &table,
                    const std::vector<Row> &rows)
{
    for (mkbase::TableSpec &t : base.tables)
        if (t.folder == "DBF" && t.name == table) {
            const size_t first = t.rows.size();
            for (const Row &values : rows)
                t.rows.push_back({values, "fixture"});
            mkbase::checkRows(t, first);
            return;
        }
    throw std::runtime_error("no table " + table);
}

// Employees in an order other than their numbers, so that finding one needs the index.
inline mkbase::BaseSource fixtureSource()
{
    mkbase::BaseSource base = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
    addRows(base, "SPRRAB",
            {{{"TN", "105"},
              {"FAM", "Сидоров"},
              {"IMIA", "Пётр"},
              {"DATP", "2021-06-01"},
              {"OKLAD", "50000.5"},
              {"PROF", "T"}},
             {{"TN", "101"}, {"FAM", "Иванов"}, {"IMIA", "Иван"}, {"OKLAD", "30000"}},
             {{"TN", "102"},
              {"FAM", "Петрова"},
              {"IMIA", "Анна"},
              {"DATP", "15.03.2020"},
              {"OKLAD", "40000"}}});
    addRows(base, "ZARVX",
            {{{"NP", "99999"},
              {"TN", "101"},
              {"VOP", "110"},
              {"SM", "1000.50"},
              {"FIO", "Иванов Иван"}}});
    addRows(
        base, "ZARARC",
        {{{"MES", "202411"}, {"NP", "99999"}, {"TN", "101"}, {"VOP", "110"}, {"SM", "900.25"}}});
    return base;
}

inline void writeFixtureBase(const fs::path &out)
{
    mkbase::WriteOptions options;
    options.buildIndex = [](xbase::Table &table, const mkbase::TableSpec &tableSpec) {
        if (const data::TableTags *tags =
                data::FindTableTags(QString::fromStdString(tableSpec.name)))
            data::BuildTags(table, *tags, nullptr);
    };
    mkbase::writeBase(fixtureSource(), out, options);
    data::WriteOwnIndexMarker(QString::fromStdString(out.string()));
}

inline const fs::path &pristineBase()
{
    struct Generated
    {
        fs::path path = fs::temp_directory_path() / ("lang_base_" + std::to_string(::getpid()));
        Generated()
        {
            fs::remove_all(path);
            writeFixtureBase(path);
        }
        ~Generated() { fs::remove_all(path); }
    };
    static const Generated base;
    return base.path;
}

// The rows the source gives a table (the payment types of the empty base, for instance).
inline size_t sourceRows(const std::string &table)
{
    return fixtureSource().find("DBF", table)->rows.size();
}

// A data module over a fresh copy of the fixture base, opened as the program opens a base.
class BaseSession
{
public:
    BaseSession()
    {
        static int counter = 0;
        folder_ = fs::temp_directory_path() /
                  ("lang_base_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(folder_);
        fs::copy(pristineBase(), folder_, fs::copy_options::recursive);
        open();
    }
    ~BaseSession()
    {
        close();
        fs::remove_all(folder_);
    }

    // Opens the base (again) on a new data module: what a second run of the program sees.
    void open()
    {
        dm = std::make_unique<data::TDMform>(env, messenger, qpath());
        dm->SetBaseFolder(qpath());
        dm->InitJournals();
        dm->InitDbSet();
        ASSERT_TRUE(dm->OpenAll());
        ASSERT_TRUE(lang::OpenWorkAreaTables(*dm));
        areas = std::make_unique<lang::BaseWorkAreas>(*dm);
        lang::SetDefaultWorkAreas(areas.get());
    }
    void close()
    {
        lang::SetDefaultWorkAreas(nullptr);
        areas.reset();
        if (dm)
            dm->CloseAllFiles();
        dm.reset();
    }

    QString qpath() const { return QString::fromStdString(folder_.string()); }
    const fs::path &folder() const { return folder_; }

    // Compiles and runs a program against the base; the result as the calculator shows it, or
    // the error text.
    QString run(const QString &source, bool archive = false)
    {
        lang::TVars vars;
        return langtest::shown(langtest::compileAndRun(source, vars, areas.get(), archive));
    }

    // Stands SPRRAB on the employee, as the report runner does before each run.
    void standOn(int tn)
    {
        dm->SetOrder(dm->TableSR, QStringLiteral("SR_1"));
        ASSERT_TRUE(dm->TableSR->seek(QStringLiteral("%1").arg(tn, 6).toStdString()));
    }

    xbase::Environment env;
    common::RecordingMessenger messenger;
    std::unique_ptr<data::TDMform> dm;
    std::unique_ptr<lang::BaseWorkAreas> areas;

private:
    fs::path folder_;
};

} // namespace basetest
