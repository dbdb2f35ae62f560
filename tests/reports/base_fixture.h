// A small base for the tests of stored definitions: a folder with DBF\MASSOT (with or without
// the field MONTH) and DBF\PS made by the data module, which builds their index tags when it
// first opens them; a data module on it; and a second workstation run as a child process.
#pragma once

#include "printers.h"

#include "../xbase/child_process.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "data/structure_upgrade.h"
#include "xbase/environment.h"
#include "xbase/table.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <unistd.h>

namespace reportstest {

namespace fs = std::filesystem;

inline std::vector<data::StrucDbf> massotFields(bool withMonth)
{
    std::vector<data::StrucDbf> fields = data::ReportsFields();
    if (!withMonth)
        std::erase_if(fields, [](const data::StrucDbf &f) { return f.Name == "MONTH"; });
    return fields;
}

inline std::vector<data::StrucDbf> psFields()
{
    return {{"ID1", "C", 1, 0, ""},
            {"ID2", "N", 5, 0, ""},
            {"TN", "N", 6, 0, ""},
            {"PARMS", "M", 10, 0, ""}};
}

class BaseFolder
{
public:
    BaseFolder()
    {
        static int counter = 0;
        path_ = fs::temp_directory_path() /
                ("reports_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(path_);
        fs::create_directories(path_ / "DBF");
    }
    ~BaseFolder() { fs::remove_all(path_); }
    const fs::path &path() const { return path_; }
    QString qpath() const { return QString::fromStdString(path_.string()); }

private:
    fs::path path_;
};

class ReportsBaseTest : public ::testing::Test
{
protected:
    // `withMonth` false makes MASSOT as older bases have it.
    void makeBase(bool withMonth = true)
    {
        dm.SetBaseFolder(folder.qpath());
        ASSERT_TRUE(dm.CreateDBF(qfile("DBF/MASSOT.dbf"), dm.TableWork, massotFields(withMonth)));
        ASSERT_TRUE(dm.CreateDBF(qfile("DBF/PS.dbf"), dm.TableWork, psFields()));
        // Opened once, as a base's tables are, so that their index files are there.
        for (auto [table, name, tag] :
             {std::tuple{&dm.TableOt, "MASSOT", "ot1"}, std::tuple{&dm.TablePS, "PS", "PS1"}}) {
            data::OpenRequest r;
            r.folder = QStringLiteral("DBF\\");
            r.name = QString::fromLatin1(name);
            r.tag = QString::fromLatin1(tag);
            ASSERT_TRUE(dm.OpenApDBF(*table, r).ok());
            dm.CloseTable(*table);
        }
        ASSERT_TRUE(messenger.messages.empty());
    }
    void SetUp() override { makeBase(); }

    fs::path file(const std::string &relative) const { return folder.path() / relative; }
    QString qfile(const std::string &relative) const
    {
        return QString::fromStdString(file(relative).string());
    }
    std::uintmax_t sizeOf(const std::string &relative) const
    {
        return fs::file_size(file(relative));
    }

    // A cursor of its own on a table of the base, for looking at what was written.
    std::unique_ptr<xbase::Table> openOwn(const std::string &relative)
    {
        xbase::OpenOptions o;
        o.path = file(relative).string();
        return ownEnv.open(o);
    }

    BaseFolder folder;
    xbase::Environment env;
    xbase::Environment ownEnv;
    common::RecordingMessenger messenger;
    data::TDMform dm{env, messenger, folder.qpath()};
};

// The second workstation (reports_station): one command at start, "ok" once it is ready, then
// it waits for a line, does its work, answers and waits for its input to close.
class Station
{
public:
    explicit Station(const std::vector<std::string> &args)
    {
        testproc::ChildPipes child =
            testproc::startChild(MARDIAN_BINARY_DIR "/bin/reports_station", args);
        pid_ = child.pid;
        in_ = child.toChild;
        out_ = child.fromChild;
    }
    ~Station()
    {
        if (in_)
            std::fclose(in_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
        if (out_)
            std::fclose(out_);
    }
    Station(const Station &) = delete;
    Station &operator=(const Station &) = delete;

    std::string answer()
    {
        char line[512] = {};
        if (!out_ || !std::fgets(line, sizeof line, out_))
            return {};
        std::string s = line;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        return s;
    }
    void tell(const std::string &line)
    {
        std::fputs((line + "\n").c_str(), in_);
        std::fflush(in_);
    }

private:
    pid_t pid_ = -1;
    FILE *in_ = nullptr;
    FILE *out_ = nullptr;
};

} // namespace reportstest
