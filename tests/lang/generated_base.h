// A base generated from the repository's empty base plus a fixture's own rows, written with the
// program's index tags, and a data module over a fresh copy of it with the language's work
// areas installed, opened as the program opens a base.
#pragma once

#include "../data/base_copies.h"
#include "data/data_module.h"
#include "data/index_marker.h"
#include "data/index_tags.h"
#include "lang/tables/base_work_areas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace langbase {

namespace fs = std::filesystem;

using Row = std::vector<std::pair<std::string, std::string>>;

// Adds rows to a table of the source, checked as the generator checks its own rows.
inline void addRows(mkbase::BaseSource &base, const std::string &folder, const std::string &table,
                    const std::vector<Row> &rows)
{
    for (mkbase::TableSpec &t : base.tables)
        if (t.folder == folder && t.name == table) {
            const size_t first = t.rows.size();
            for (const Row &values : rows)
                t.rows.push_back({values, "fixture"});
            mkbase::checkRows(t, first);
            return;
        }
    throw std::runtime_error("no table " + table);
}

// Writes the base with the tags the program builds, marked as indexed by the program itself,
// so that opening it does not rebuild the indexes.
inline void writeIndexedBase(const mkbase::BaseSource &source, const fs::path &out)
{
    mkbase::WriteOptions options;
    options.buildIndex = [](xbase::Table &table, const mkbase::TableSpec &tableSpec) {
        if (const data::TableTags *tags =
                data::FindTableTags(QString::fromStdString(tableSpec.name)))
            data::BuildTags(table, *tags, nullptr);
    };
    mkbase::writeBase(source, out, options);
    data::WriteOwnIndexMarker(QString::fromStdString(out.string()));
}

// A data module over a fresh copy of a generated base; the copy goes with the session.
class BaseCopy
{
public:
    BaseCopy(const fs::path &pristine, const std::string &prefix)
        : folder_(testbase::freshCopy(pristine, prefix))
    {
    }
    ~BaseCopy()
    {
        close();
        fs::remove_all(folder_);
    }
    BaseCopy(const BaseCopy &) = delete;
    BaseCopy &operator=(const BaseCopy &) = delete;

    // Opens the base (again) on a new data module: what a run of the program sees.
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
    fs::path file(const std::string &relative) const { return folder_ / relative; }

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

} // namespace langbase
