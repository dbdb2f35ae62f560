// The record window's tests work on the demonstration base: written once per test program,
// copied for each test, with a data module on the copy and the fake host of the window layer
// (its recording messenger is the data module's too). The record window is provided on the
// host's Services, and windows are opened through that entry, as every caller opens them.
#pragma once

#include "lists/record/record_services.h"
#include "lists/record/record_window.h"

#include "data/data_module.h"
#include "data/forms_store.h"
#include "data/lookups.h"
#include "fake_window_host.h"
#include "gui/services.h"

#include "../../common/qstring_printer.h"
#include "../../data/base_copies.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <map>
#include <string>

namespace liststest {

namespace fs = std::filesystem;

inline const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("lists_demo_base_", testbase::writeDemoBase);
    return base.path();
}

class RecordTest : public ::testing::Test
{
protected:
    RecordTest()
    {
        dm.SetBaseFolder(qpath());
        host.dm = &dm;
        host.folder = qpath();
        host.services().provide(lists::RecordWindowHandlers(host));
    }
    ~RecordTest() override
    {
        // Windows closed by a test go first; the ones still open after.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (gui::ChildWindow *w : host.childWindows())
            delete w;
        dm.CloseAllFiles();
        fs::remove_all(folder_);
    }

    QString qpath() const { return QString::fromStdString(folder_.string()); }
    fs::path file(const std::string &relative) const { return folder_ / relative; }

    common::RecordingMessenger &messages() { return host.messages; }

    // The control of the element of that name, of the class the test expects.
    template <class T> T *control(lists::RecordWindow *w, const char *name)
    {
        auto *c = qobject_cast<T *>(w->control(QString::fromLatin1(name)));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // The common FORM of a kind and sub-kind becomes `text`.
    void describe(const QString &kind, const QString &subKind, const QString &text)
    {
        data::FormsStore store(dm, host.user);
        ASSERT_TRUE(store.writeMemo({kind, subKind, 0}, data::FormsMemo::Form, text).written);
    }

    // Opens the record window as a list does: the hand-over fields, then the Services entry.
    lists::RecordWindow *open(const QString &kind, const QString &subKind, char mode, int recNo)
    {
        dm.EditKind = kind;
        dm.EditId1 = subKind;
        const gui::ServiceAnswer answer =
            host.services().OpenRecordWindow({kind, subKind, QLatin1Char(mode), 0, recNo});
        EXPECT_EQ(answer, gui::ServiceAnswer::Done);
        const QList<gui::ChildWindow *> open = host.childWindows();
        return open.isEmpty() ? nullptr : qobject_cast<lists::RecordWindow *>(open.last());
    }

    // Opens a table of the base on a cursor of the test's own.
    bool openTable(data::TableObject &t, const QString &table)
    {
        data::OpenRequest r;
        r.folder = QStringLiteral("DBF\\");
        r.name = table;
        return dm.OpenApDBF(t, r).ok();
    }

    // The record number of the row where the condition first holds.
    uint32_t rowWhere(const QString &table, const std::string &condition)
    {
        data::TableObject t(QStringLiteral("probe"));
        EXPECT_TRUE(openTable(t, table));
        const uint32_t recNo = t.isOpen() ? t->locate(condition) : 0;
        dm.CloseTable(t);
        return recNo;
    }

    // Appends one row; values are texts in the field's form (dates dd.mm.yyyy, logicals T/F).
    uint32_t appendRow(const QString &table, const std::map<std::string, std::string> &values)
    {
        data::TableObject t(QStringLiteral("writer"));
        EXPECT_TRUE(openTable(t, table));
        t->append();
        for (const auto &[name, value] : values)
            t->setText(t->fieldIndex(name), value);
        t->post();
        const uint32_t recNo = t->recno();
        dm.CloseTable(t);
        return recNo;
    }

    // A field of a row as the table holds it, and a field written as another program would.
    std::string fieldOf(const QString &table, uint32_t recNo, const char *field)
    {
        data::TableObject t(QStringLiteral("probe"));
        EXPECT_TRUE(openTable(t, table));
        t->goTo(recNo);
        const std::string value = t->text(t->fieldIndex(field));
        dm.CloseTable(t);
        return value;
    }
    void setField(const QString &table, uint32_t recNo, const char *field, const std::string &v)
    {
        data::TableObject t(QStringLiteral("writer"));
        ASSERT_TRUE(openTable(t, table));
        t->goTo(recNo);
        t->edit();
        t->setText(t->fieldIndex(field), v);
        t->post();
        dm.CloseTable(t);
    }

    // Puts TableSR on the employee, as the employee list leaves it.
    void standOnEmployee(qint64 tn) { ASSERT_TRUE(data::FindSR(dm, tn)); }

    fs::path folder_ = testbase::freshCopy(demoBase(), "lists_test_");
    xbase::Environment env;
    gui::FakeWindowHost host;
    data::TDMform dm{env, host.messages, qpath()};
};

} // namespace liststest
