// Fixtures of the data module's tests: a fresh copy of the empty base made by the base
// generator, a data module on it with a recording messenger and progress sink, a second
// workstation process, and small helpers on table files.
#pragma once

#include "data/data_module.h"

#include "../xbase/child_process.h"
#include "base_copies.h"
#include "xbase/table.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace datatest {

namespace fs = std::filesystem;

// The empty base, generated once per test program and copied for each test.
inline const fs::path &pristineBase()
{
    static const testbase::GeneratedBase base("data_test_base_", testbase::writeEmptyBase);
    return base.path();
}

class TempFolder
{
public:
    TempFolder()
    {
        static int counter = 0;
        path_ = fs::temp_directory_path() /
                ("data_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path &path() const { return path_; }
    QString qpath() const { return QString::fromStdString(path_.string()); }

private:
    fs::path path_;
};

// A second workstation holding one table open until it is destroyed; with a record number it
// also holds that record's lock, as a workstation editing the row does.
class Holder
{
public:
    explicit Holder(const fs::path &table, bool exclusive = false, uint32_t lockedRecNo = 0)
    {
        std::vector<std::string> args = {table.string(), exclusive ? "exclusive" : "shared"};
        if (lockedRecNo > 0)
            args.push_back(std::to_string(lockedRecNo));
        testproc::ChildPipes child =
            testproc::startChild(MARDIAN_BINARY_DIR "/bin/data_table_holder", args);
        pid_ = child.pid;
        in_ = child.toChild;
        out_ = child.fromChild;
        char line[512] = {};
        if (out_ && std::fgets(line, sizeof line, out_))
            answer_ = line;
    }
    ~Holder()
    {
        if (in_)
            std::fclose(in_); // end of input tells the holder to let go
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
        if (out_)
            std::fclose(out_);
    }
    bool holding() const { return answer_.rfind("ok", 0) == 0; }

private:
    pid_t pid_ = -1;
    FILE *in_ = nullptr;
    FILE *out_ = nullptr;
    std::string answer_;
};

inline QByteArray readBytes(const fs::path &file)
{
    QFile f(QString::fromStdString(file.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const fs::path &file, const QByteArray &bytes)
{
    QFile f(QString::fromStdString(file.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Overwrites an index file with bytes no index has.
inline void damage(const fs::path &cdx)
{
    writeBytes(cdx, QByteArray(1024, char(0xA5)));
}

inline unsigned char headerByte(const fs::path &dbf, int offset)
{
    return static_cast<unsigned char>(readBytes(dbf).at(offset));
}

// The test with a fresh base: `base` has DBF/, KLADR/ and COMMONDB/ and is both the program
// folder and the chosen base unless a test says otherwise.
class DataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::copy(pristineBase(), folder.path(), fs::copy_options::recursive);
        dm.SetBaseFolder(folder.qpath());
        dm.SetIndexProgress(&progress);
    }

    fs::path file(const std::string &relative) const { return folder.path() / relative; }

    // Appends one row through an own exclusive cursor; values are texts in the field's form
    // (numbers as digits, dates as dd.mm.yyyy).
    void appendRow(const std::string &relative, const std::map<std::string, std::string> &values,
                   xbase::CodePage codePage = xbase::CodePage::Cp866)
    {
        xbase::OpenOptions o;
        o.path = file(relative).string();
        o.exclusive = true;
        o.codePage = codePage;
        auto t = env.open(o);
        t->append();
        for (const auto &[name, value] : values)
            t->setText(t->fieldIndex(name), value);
        t->post();
        t->close();
    }

    // Builds the index of a table with the given tags, in that order.
    void makeIndex(const std::string &relative,
                   const std::vector<std::pair<std::string, std::string>> &tags)
    {
        fs::remove(file(relative).replace_extension(".cdx"));
        xbase::OpenOptions o;
        o.path = file(relative).string();
        o.exclusive = true;
        o.openIndex = false;
        auto t = env.open(o);
        for (const auto &[name, expression] : tags)
            t->createTag(name, expression);
        t->close();
    }

    std::vector<std::string> tagsOf(const data::TableObject &t) const
    {
        return t.isOpen() ? t->tagNames() : std::vector<std::string>{};
    }

    TempFolder folder;
    xbase::Environment env;
    common::RecordingMessenger messenger;
    common::RecordingProgress progress;
    data::TDMform dm{env, messenger, folder.qpath()};
};

inline data::OpenRequest request(const QString &folder, const QString &name,
                                 const QString &tag = {})
{
    data::OpenRequest r;
    r.folder = folder;
    r.name = name;
    r.tag = tag;
    return r;
}

} // namespace datatest
