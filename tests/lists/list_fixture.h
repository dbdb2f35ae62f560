// Fixtures of the list tests: a fresh copy of the empty base with a data module on it, rows the
// tests write into its tables, layouts and colour rules written into FORMS, a second
// workstation process, and reading a model's rows and cells by field name.
#pragma once

#include "lists/model/list_model.h"

#include "../data/base_copies.h"
#include "../xbase/child_process.h"
#include "common/dates.h"
#include "common/messenger.h"
#include "data/data_module.h"
#include "data/forms_store.h"
#include "data/user_info.h"
#include "xbase/table.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace liststest {

namespace fs = std::filesystem;

// Field values as text in the form the engine's setText takes (numbers as digits, dates as
// dd.mm.yyyy, logicals as T or F).
using Row = std::vector<std::pair<std::string, std::string>>;

inline const fs::path &emptyBase()
{
    static const testbase::GeneratedBase base("lists_test_base_", testbase::writeEmptyBase);
    return base.path();
}

// A second workstation (list_station.cpp): one command line in, one answer line out.
class Station : public testproc::LineSession
{
public:
    Station() : LineSession(MARDIAN_BINARY_DIR "/bin/lists_station") {}
};

class ListTest : public ::testing::Test
{
protected:
    ListTest() : folder(testbase::freshCopy(emptyBase(), "lists_test_"))
    {
        dm.SetBaseFolder(QString::fromStdString(folder.string()));
        common::SetPayMonthProvider([] { return QStringLiteral("200503"); });
    }
    ~ListTest() override
    {
        common::SetPayMonthProvider({});
        dm.CloseAllFiles();
        fs::remove_all(folder);
    }

    // The table's path without extension: opened so, it keeps its index current.
    std::string table(const std::string &name) const { return (folder / "DBF" / name).string(); }

    // Appends rows through an exclusive cursor; their record numbers.
    std::vector<uint32_t> append(const std::string &name, const std::vector<Row> &rows)
    {
        xbase::OpenOptions o;
        o.path = table(name);
        o.exclusive = true;
        auto t = env.open(o);
        std::vector<uint32_t> recNos;
        for (const Row &row : rows) {
            t->append();
            for (const auto &[field, value] : row) {
                const int i = t->fieldIndex(field);
                EXPECT_GE(i, 0) << name << " has no field " << field;
                t->setText(i, value);
            }
            t->post();
            recNos.push_back(t->recno());
        }
        t->close();
        return recNos;
    }

    // Sets a logical field of the settings' one row (ZSETUP).
    void setSetting(const char *field, bool value)
    {
        xbase::OpenOptions o;
        o.path = table("ZSETUP");
        o.exclusive = true;
        auto t = env.open(o);
        t->goTop();
        t->edit();
        t->setLogical(t->fieldIndex(field), value);
        t->post();
        t->close();
    }

    void remove(const std::string &name, uint32_t recNo)
    {
        xbase::OpenOptions o;
        o.path = table(name);
        o.exclusive = true;
        auto t = env.open(o);
        t->goTo(recNo);
        t->remove();
        t->close();
    }

    // Replaces a memo of the common FORMS row of a kind.
    void writeForms(const QString &kind, data::FormsMemo memo, const QString &text,
                    const QString &subKind = {})
    {
        data::FormsStore store(dm, user);
        ASSERT_TRUE(store.writeMemo({kind, subKind, 0}, memo, text).written);
    }

    // The base comes without index files: the opener builds each table's when it first opens.
    void indexAll()
    {
        const std::pair<const char *, const char *> tables[] = {
            {"SPRRAB", "SR_1"}, {"SPRVOP", "SVOP_1"}, {"ZARVX", "ZAR_1"},
            {"ZARVED", "ved1"}, {"VED", "ved1"},      {"ZARARC", "NK_1"},
            {"KADRS", "KD1"},   {"JUR1", "JUR1"},     {"SPRONE", "ONE_1"}};
        for (const auto &[name, tag] : tables) {
            data::TableObject t(QStringLiteral("indexing"));
            data::OpenRequest r;
            r.folder = QStringLiteral("DBF\\");
            r.name = QString::fromLatin1(name);
            r.tag = QString::fromLatin1(tag);
            ASSERT_TRUE(dm.OpenApDBF(t, r).ok()) << name;
            dm.CloseTable(t);
        }
    }

    // Sets the times of a table's files an hour back, as if nobody had written for a while.
    void age(const std::string &name)
    {
        for (const char *ext : {".dbf", ".cdx", ".fpt"}) {
            const fs::path p = table(name) + ext;
            if (fs::exists(p))
                fs::last_write_time(p, fs::last_write_time(p) - std::chrono::hours(1));
        }
    }

    static std::vector<uint32_t> recNos(const lists::ListModel &m)
    {
        std::vector<uint32_t> out;
        for (int r = 0; r < m.rowCount(); ++r)
            out.push_back(m.recNoAt(r));
        return out;
    }

    static int columnOf(const lists::ListModel &m, const QString &field)
    {
        const auto &plans = m.columnPlans();
        for (size_t c = 0; c < plans.size(); ++c)
            if (plans[c].field.compare(field, Qt::CaseInsensitive) == 0 &&
                plans[c].display != lists::CellDisplay::Code)
                return int(c);
        return -1;
    }

    static QVariant cell(const lists::ListModel &m, int row, const QString &field,
                         int role = Qt::DisplayRole)
    {
        const int column = columnOf(m, field);
        EXPECT_GE(column, 0) << "no column " << field.toStdString();
        return m.data(m.index(row, column), role);
    }
    static QString text(const lists::ListModel &m, int row, const QString &field)
    {
        return cell(m, row, field).toString();
    }

    fs::path folder;
    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm{env, messenger, QString()};
    data::UserInfo user; // operator 0: the common FORMS rows, no own copies
};

} // namespace liststest
