// A fresh data root (as $MARDIAN_HOME) with the empty base to install from, a data module on it
// with a recording messenger, and small readers of the base list and the settings.
#pragma once

#include "../base_fixture.h"

#include "app/startup/base_list_editor.h"
#include "common/paths.h"
#include "data/base_list.h"
#include "platform/settings_store.h"

#include <QDir>
#include <QTemporaryDir>

namespace roadtest {

inline QString text(const xbase::Table &t, const char *field)
{
    return QString::fromStdString(t.text(t.fieldIndex(field))).trimmed();
}

class DataRootTest : public ::testing::Test
{
protected:
    DataRootTest() = default;
    ~DataRootTest() override
    {
        dm.CloseAllFiles();
        qunsetenv("MARDIAN_HOME");
    }

    QString root() const { return home; }
    QString rootWithSlash() const { return root() + QLatin1Char('/'); }
    static QString emptyBase() { return QString::fromStdString(apptest::pristineBase().string()); }

    // The entries of the base list, with FLAGS and ACTIVE of each.
    struct ListRow
    {
        QString id, name, path, flags, active;
    };
    std::vector<ListRow> listRows()
    {
        data::TableObject object(QStringLiteral("TableList"));
        app::BaseListEditor list(dm, object);
        EXPECT_TRUE(list.open());
        std::vector<ListRow> out;
        xbase::Table &t = *object.get();
        for (t.goTop(); !t.eof(); t.skip())
            out.push_back({text(t, "ID"), text(t, "NAME"), text(t, "PATH"), text(t, "FLAGS"),
                           text(t, "ACTIVE")});
        return out;
    }

    // Rewrites a field of the list's first row.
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

    // The program's data root, as the program finds it.
    static QString makeHome(const QTemporaryDir &dir)
    {
        qputenv("MARDIAN_HOME", QDir(dir.path()).filePath("home").toUtf8());
        QDir().mkpath(common::DataRoot());
        return common::DataRoot();
    }

    QTemporaryDir dir;
    QString home = makeHome(dir);
    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm{env, messenger, home};
    platform::SettingsStore store{QDir(dir.path()).filePath("Talvec.conf")};
};

} // namespace roadtest
