// The object windows' tests work on copies of the demonstration base, with a data module on the
// copy and the fake host of the window layer (its recording messenger is the data module's too).
#pragma once

#include "lists/objects/admin_window.h"
#include "lists/objects/object_window.h"

#include "data/data_module.h"
#include "fake_window_host.h"
#include "xbase/table.h"

#include "../../common/qstring_printer.h"
#include "../../data/base_copies.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <map>
#include <string>

namespace objectstest {

namespace fs = std::filesystem;

inline const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("objects_demo_base_", testbase::writeDemoBase);
    return base.path();
}

class ObjectTest : public ::testing::Test
{
protected:
    ObjectTest()
    {
        dm.SetBaseFolder(qpath());
        host.dm = &dm;
        host.folder = qpath();
        env.settings().lockWaitMs = 100;
    }
    ~ObjectTest() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (gui::ChildWindow *w : host.childWindows())
            delete w;
        dm.CloseAllFiles();
        fs::remove_all(folder_);
    }

    QString qpath() const { return QString::fromStdString(folder_.string()); }
    std::string table(const char *name) const { return (folder_ / "DBF" / name).string(); }
    common::RecordingMessenger &messages() { return host.messages; }

    // A table of the copy on a cursor of the test's own.
    std::unique_ptr<xbase::Table> open(const char *name)
    {
        xbase::OpenOptions o;
        o.path = table(name);
        return env.open(o);
    }

    // Appends one row; values are texts in the field's form (logicals T/F).
    uint32_t append(const char *name, const std::map<std::string, std::string> &values)
    {
        auto t = open(name);
        t->append();
        for (const auto &[field, value] : values)
            t->setText(t->fieldIndex(field), value);
        t->post();
        return t->recno();
    }

    // The text of a field of a row, trimmed.
    std::string field(const char *name, uint32_t recNo, const char *fieldName)
    {
        auto t = open(name);
        t->goTo(recNo);
        std::string text = t->text(t->fieldIndex(fieldName));
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    // The record number of the SYSFILE row of the object.
    uint32_t catalogueRow(const std::string &imrec)
    {
        auto t = open("SYSFILE");
        for (uint32_t r = 1; r <= t->recCount(); ++r) {
            t->goTo(r);
            std::string id = t->text(t->fieldIndex("IMREC"));
            id.erase(id.find_last_not_of(' ') + 1);
            if (id == imrec)
                return r;
        }
        return 0;
    }

    // Opens the object editor as the administration window does.
    lists::ObjectWindow *editor(const lists::EditorArguments &a)
    {
        lists::ObjectWindow *w = lists::ObjectWindow::Execute(host, a);
        EXPECT_NE(w, nullptr);
        return w;
    }

    fs::path folder_ = testbase::freshCopy(demoBase(), "objects_test_");
    xbase::Environment env;
    gui::FakeWindowHost host;
    data::TDMform dm{env, host.messages, qpath()};
};

} // namespace objectstest
