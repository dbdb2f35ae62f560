// A fresh copy of the empty base for the tests of the operator's side of the main window: the
// base generator writes it once per test program, each test gets its own copy and a data module
// on it with a recording messenger.
#pragma once

#include "data/data_module.h"

#include "../data/base_copies.h"
#include "xbase/table.h"

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <map>
#include <string>

namespace apptest {

namespace fs = std::filesystem;

inline const fs::path &pristineBase()
{
    static const testbase::GeneratedBase base("app_test_base_", testbase::writeEmptyBase);
    return base.path();
}

class BaseTest : public ::testing::Test
{
protected:
    BaseTest() { dm.SetBaseFolder(qpath()); }
    ~BaseTest() override
    {
        dm.CloseAllFiles();
        fs::remove_all(folder_);
    }

    QString qpath() const { return QString::fromStdString(folder_.string()); }
    fs::path file(const std::string &relative) const { return folder_ / relative; }

    // Appends one row through the data module's scratch object; values are texts in the
    // field's form (numbers as digits, logicals T/F); memo fields take their text.
    void appendRow(const QString &table, const std::map<std::string, std::string> &values)
    {
        data::OpenRequest r;
        r.folder = QStringLiteral("DBF\\");
        r.name = table;
        ASSERT_TRUE(dm.OpenApDBF(dm.TableWork, r).ok()) << table.toStdString();
        xbase::Table &t = *dm.TableWork.get();
        t.append();
        for (const auto &[name, value] : values) {
            const int i = t.fieldIndex(name);
            ASSERT_GE(i, 0) << name;
            if (t.fields()[size_t(i)].type == 'M')
                t.setMemoBytes(i, value); // ASCII texts only: the memo keeps raw bytes
            else
                t.setText(i, value);
        }
        t.post();
        dm.CloseTable(dm.TableWork);
    }

    // Opens a table of the base on one of the module's objects.
    xbase::Table &open(data::TableObject &object, const QString &name, const QString &tag = {})
    {
        data::OpenRequest r;
        r.folder = QStringLiteral("DBF\\");
        r.name = name;
        r.tag = tag;
        EXPECT_TRUE(dm.OpenApDBF(object, r).ok()) << name.toStdString();
        return *object.get();
    }

    // A new copy of the base; the data module below is made on it.
    fs::path folder_ = testbase::freshCopy(pristineBase(), "app_test_");
    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm{env, messenger, qpath()};
};

} // namespace apptest
