// Workbooks for the filler's tests, made by the tests themselves with libxlsxwriter (a real
// writer's shape of the package), and the package read back: its entries and its cells.
#pragma once

#include "platform/zip_archive.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <xlsxwriter.h>

#include <functional>
#include <map>
#include <sys/fsuid.h>
#include <unistd.h>

namespace xlsxtest {

// Writes a workbook at `path`; `build` adds its sheets.
inline void makeWorkbook(const QString &path, const std::function<void(lxw_workbook *)> &build)
{
    QDir().mkpath(QFileInfo(path).path());
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    ASSERT_NE(wb, nullptr);
    build(wb);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

// Every entry of a package by name.
inline std::map<QString, QByteArray> entries(const QString &path)
{
    std::map<QString, QByteArray> out;
    platform::ZipReader r;
    if (!r.open(path)) {
        ADD_FAILURE() << r.error().toStdString();
        return out;
    }
    for (size_t i = 0; i < r.entries().size(); ++i) {
        QByteArray data;
        EXPECT_TRUE(r.read(int(i), data));
        out[r.entries()[i].name] = data;
    }
    return out;
}

// Rewrites a package through `change`, which may add, drop or alter entries.
inline void rewrite(const QString &path,
                    const std::function<void(std::vector<platform::ZipMemoryEntry> &)> &change)
{
    std::vector<platform::ZipMemoryEntry> list;
    for (auto &[name, data] : entries(path))
        list.push_back({name, data});
    change(list);
    platform::ZipWriteOptions options;
    options.replaceExisting = true;
    ASSERT_EQ(platform::WriteZipFromMemory(path, list, options), QString());
}

inline QByteArray &entry(std::vector<platform::ZipMemoryEntry> &list, const QString &name)
{
    for (auto &e : list)
        if (e.name == name)
            return e.data;
    list.push_back({name, {}});
    return list.back().data;
}

// A cell as the sheet's XML holds it.
struct Cell
{
    bool exists = false;
    std::string type;  // t
    std::string style; // s
    std::string value; // <v>
    std::string text;  // <is><t>
    bool formula = false;
};

inline Cell cellAt(const QString &path, const QString &sheetPart, const char *ref)
{
    const auto all = entries(path);
    const auto it = all.find(sheetPart);
    if (it == all.end()) {
        ADD_FAILURE() << "no part " << sheetPart.toStdString();
        return {};
    }
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(it->second.constData(), size_t(it->second.size()),
                                pugi::parse_default | pugi::parse_ws_pcdata));
    Cell out;
    for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row"))
        for (pugi::xml_node c : row.children("c"))
            if (std::string(c.attribute("r").value()) == ref) {
                out.exists = true;
                out.type = c.attribute("t").value();
                out.style = c.attribute("s").value();
                out.value = c.child_value("v");
                out.text = c.child("is").child_value("t");
                out.formula = bool(c.child("f"));
            }
    return out;
}

// A write refused by the file system's permissions also when the tests run as root: the
// thread's file-system user is changed for the span of the scope, which takes root's power over
// permissions away.
class AsUnprivileged
{
public:
    AsUnprivileged()
    {
        if (::geteuid() == 0) {
            ::setfsgid(65534); // else the files' group (root's) decides
            ::setfsuid(65534);
        }
    }
    ~AsUnprivileged()
    {
        if (::geteuid() == 0) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
};

} // namespace xlsxtest
