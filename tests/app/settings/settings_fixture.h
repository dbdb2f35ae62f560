// A copy of the empty base with its own base list (COMMONDB beside its tables, the base being
// its own program folder), the pay month January 2025, and readers of the settings row and of
// the list's first row as stored.
#pragma once

#include "../base_fixture.h"

#include "../../xbase/table_process.h"
#include "app/program_shell.h"
#include "app/settings/settings_form.h"
#include "common/dates.h"
#include "data/base_list.h"

namespace settingstest {

namespace fs = std::filesystem;

class SettingsBaseTest : public apptest::BaseTest
{
protected:
    SettingsBaseTest()
    {
        common::SetPayMonthProvider([] { return QStringLiteral("202501"); });
        EXPECT_TRUE(data::PrepareBaseList(dm).ok);
    }
    ~SettingsBaseTest() override { common::SetPayMonthProvider({}); }

    // A field of the first settings row as the table holds it (trimmed).
    QString stored(const char *field)
    {
        xbase::Table &t = open(dm.TableSet, QStringLiteral("ZSETUP"));
        t.goTop();
        return QString::fromStdString(t.text(t.fieldIndex(field))).trimmed();
    }
    void setStored(const char *field, const std::string &value)
    {
        xbase::Table &t = open(dm.TableSet, QStringLiteral("ZSETUP"));
        t.goTop();
        t.edit();
        t.setText(t.fieldIndex(field), value);
        t.post();
    }

    // A field of the base list's first row.
    QString listField(const char *field)
    {
        data::TableObject object(QStringLiteral("TableList"));
        app::BaseListEditor list(dm, object);
        EXPECT_TRUE(list.open());
        xbase::Table &t = *object.get();
        t.goTop();
        return QString::fromStdString(t.text(t.fieldIndex(field))).trimmed();
    }
    void setListField(const char *field, const QString &value)
    {
        data::TableObject object(QStringLiteral("TableList"));
        app::BaseListEditor list(dm, object);
        ASSERT_TRUE(list.open());
        xbase::Table &t = *object.get();
        t.goTop();
        t.edit();
        t.setText(t.fieldIndex(field), value.toStdString());
        t.post();
    }
    // Registers another base in the list.
    uint32_t addBase(const QString &name)
    {
        data::TableObject object(QStringLiteral("TableList"));
        app::BaseListEditor list(dm, object);
        EXPECT_TRUE(list.open());
        return list.add(name, qpath() + QStringLiteral("/") + name);
    }

    std::string settingsPath() const { return inFolder("DBF", "ZSETUP.DBF"); }
    std::string listPath() const { return inFolder("COMMONDB", "SETUP.DBF"); }
    // The file of that name in any case.
    std::string inFolder(const char *folder, const QString &name) const
    {
        for (const auto &entry : fs::directory_iterator(file(folder)))
            if (QString::fromStdString(entry.path().filename().string()).toUpper() == name)
                return entry.path().string();
        return {};
    }

    app::BaseShellSettings shell{dm};
};

// A second workstation holding record 1 of a table locked.
class RecordHolder : public tabletest::HelperProcess
{
public:
    bool hold(const std::string &path)
    {
        return ask("open " + path + " shared") == "ok" && ask("lock 1") == "ok";
    }
};

} // namespace settingstest
