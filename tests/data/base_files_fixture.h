// Fixtures of the tests of the base lock, the replace and the recovery: the generated demo base
// with an extra table the program has no tag list for, a staging folder with a changed copy of
// every table of the base's file list, the bytes of both, and the second workstation
// (data_base_files_tool) run as a child process.
#pragma once

#include "data_fixture.h"
#include "demo_source.h"

#include "common/paths.h"
#include "data/index_marker.h"
#include "data/index_tags.h"
#include "xbase/file_io.h"

#include <QDirIterator>

#include <csignal>
#include <poll.h>

namespace basefiles {

namespace fs = std::filesystem;
using datatest::readBytes;

// The table of the base the data module has no tag list for; its index has a tag of its own.
inline const char *kOwnTable = "DBF/MYTAB.dbf";

inline void addOwnTable(const fs::path &base)
{
    xbase::Environment env;
    const std::string path = (base / kOwnTable).string();
    env.createTable(path, {{"NAME", 'C', 0, 20, 0}, {"NUM", 'N', 0, 5, 0}});
    xbase::OpenOptions o;
    o.path = path;
    o.exclusive = true;
    o.openIndex = false;
    auto t = env.open(o);
    const std::pair<const char *, int> rows[] = {{"Петров", 3}, {"Адамов", 1}, {"Сидоров", 2}};
    for (const auto &[name, num] : rows) {
        t->append();
        t->setText(0, name);
        t->setNumber(1, num);
        t->post();
    }
    t->createTag("MYT1", "upper(NAME)");
    t->close();
}

// The demo base as the generator writes it, with its index files and the own table.
inline void writeDemoBase(const fs::path &out)
{
    mkbase::BaseSource source = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
    mkbase::addDemoRows(source, MARDIAN_SOURCE_DIR "/base/demo");
    mkbase::WriteOptions options;
    options.buildIndex = [](xbase::Table &table, const mkbase::TableSpec &described) {
        if (const data::TableTags *tags =
                data::FindTableTags(QString::fromStdString(described.name)))
            data::BuildTags(table, *tags, nullptr);
    };
    mkbase::writeBase(source, out, options);
    data::WriteOwnIndexMarker(QString::fromStdString(out.string()));
    addOwnTable(out);
    fs::create_directories(out / "WORK");
    fs::create_directories(out / "ARC");
}

inline const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("data_demo_base_", writeDemoBase);
    return base.path();
}

// The tables of the base's file list (and the own table), as paths relative to the base.
inline std::vector<std::string> stagedTables()
{
    static const std::vector<std::string> tables = [] {
        const fs::path copy = testbase::freshCopy(demoBase(), "data_filelist_");
        xbase::Environment env;
        common::RecordingMessenger messenger;
        std::vector<std::string> out;
        {
            data::TDMform dm(env, messenger, QString::fromStdString(copy.string()));
            dm.SetBaseFolder(QString::fromStdString(copy.string()));
            dm.InitFiles();
            for (const data::InfoFiles &f : dm.FileList()) {
                const common::ResolvedPath r =
                    common::ResolveStoredPath(QString::fromStdString(copy.string()),
                                              QStringLiteral("DBF/") + f.Name + ".dbf");
                if (r.ok)
                    out.push_back(QDir(QString::fromStdString(copy.string()))
                                      .relativeFilePath(r.path)
                                      .toStdString());
            }
        }
        fs::remove_all(copy);
        out.push_back(kOwnTable);
        return out;
    }();
    return tables;
}

// A changed copy of every staged table under the same relative path: one row more, with a memo
// text where the table has memo fields, so both its .dbf and its .fpt differ from the base's.
inline void writeStaging(const fs::path &out)
{
    xbase::Environment env;
    for (const std::string &table : stagedTables()) {
        fs::create_directories((out / table).parent_path());
        fs::copy_file(demoBase() / table, out / table);
        const fs::path memo = fs::path(demoBase() / table).replace_extension(".fpt");
        if (fs::exists(memo))
            fs::copy_file(memo, fs::path(out / table).replace_extension(".fpt"));
        xbase::OpenOptions o;
        o.path = (out / table).string();
        o.exclusive = true;
        o.openIndex = false;
        auto t = env.open(o);
        t->append();
        for (size_t i = 0; i < t->fields().size(); ++i)
            if (t->fields()[i].type == 'M')
                t->setText(int(i), "новая запись");
            else if (t->fields()[i].type == 'C')
                t->setText(int(i), "Я");
        t->post();
        t->close();
    }
}

inline const fs::path &staging()
{
    static const testbase::GeneratedBase folder("data_staging_", writeStaging);
    return folder.path();
}

// The files a replace changes (relative path -> bytes), as the base has them before and as
// the staging folder has them after.
struct Snapshot
{
    std::map<std::string, QByteArray> before, after;
};

inline const char *kKeep = "ARC/Zar202501.dbf";

inline const Snapshot &snapshot()
{
    static const Snapshot s = [] {
        Snapshot out;
        QDirIterator it(QString::fromStdString(staging().string()), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const std::string rel = QDir(QString::fromStdString(staging().string()))
                                        .relativeFilePath(it.next())
                                        .toStdString();
            out.before[rel] = readBytes(demoBase() / rel);
            out.after[rel] = readBytes(staging() / rel);
        }
        out.before[kKeep] = QByteArray();
        out.after[kKeep] = readBytes(xbase::resolvePath((demoBase() / "DBF/ZARVX.DBF").string()));
        return out;
    }();
    return s;
}

enum class BaseState
{
    Before,
    After,
    Mixed
};

inline const char *name(BaseState s)
{
    return s == BaseState::Before ? "before" : s == BaseState::After ? "after" : "mixed";
}

// Whether every changed file is as before, or every one as after.
inline BaseState stateOf(const fs::path &base, std::string *detail = nullptr)
{
    bool allBefore = true, allAfter = true;
    for (const auto &[rel, before] : snapshot().before) {
        const QByteArray now = readBytes(base / rel);
        const bool isBefore = now == before, isAfter = now == snapshot().after.at(rel);
        if (!isBefore && !isAfter && detail)
            *detail += rel + " is neither; ";
        allBefore = allBefore && isBefore;
        allAfter = allAfter && isAfter;
    }
    return allBefore ? BaseState::Before : allAfter ? BaseState::After : BaseState::Mixed;
}

// Files that only an unfinished replace leaves: .new copies, journals and their scratch files.
inline std::vector<std::string> leftovers(const fs::path &base)
{
    std::vector<std::string> out;
    for (const auto &e : fs::recursive_directory_iterator(base)) {
        const std::string n = e.path().filename().string();
        if (n.ends_with(".new") || n.ends_with(".tmp") || n.ends_with(".journal") ||
            n.ends_with(".operation"))
            out.push_back(fs::relative(e.path(), base).string());
    }
    return out;
}

// The output lines of one run of the tool, and how it ended.
struct ToolRun
{
    std::vector<std::string> lines;
    bool killed = false;
    int exitCode = -1;

    bool has(const std::string &prefix) const
    {
        for (const std::string &l : lines)
            if (l.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    std::vector<std::string> steps() const
    {
        std::vector<std::string> out;
        for (const std::string &l : lines)
            if (l.rfind("step ", 0) == 0)
                out.push_back(l.substr(5));
        return out;
    }
    std::string text() const
    {
        std::string t;
        for (const std::string &l : lines)
            t += l + "\n";
        return t;
    }
};

inline const std::string kTool = MARDIAN_BINARY_DIR "/bin/data_base_files_tool";

// Reads the child's lines to its end; with `killAfterMs` >= 0 the child is killed then.
inline ToolRun finish(testproc::ChildPipes child, int killAfterMs = -1)
{
    ToolRun run;
    std::fclose(child.toChild);
    if (killAfterMs >= 0) {
        if (killAfterMs > 0)
            ::usleep(useconds_t(killAfterMs) * 1000);
        ::kill(child.pid, SIGKILL);
    }
    char line[8192];
    while (std::fgets(line, sizeof line, child.fromChild)) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        run.lines.push_back(s);
    }
    std::fclose(child.fromChild);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline ToolRun runTool(const std::vector<std::string> &args)
{
    return finish(testproc::startChild(kTool, args));
}

// The replace every kill test runs: all staged tables, ZARVX kept, an operation journal.
inline std::vector<std::string> replaceArgs(const fs::path &base, int killAfter = 0)
{
    std::vector<std::string> a = {"replace",  base.string(),    staging().string(),
                                  "--keep",   "DBF\\ZARVX.DBF", "ARC\\Zar202501.dbf",
                                  "--record", "CloseMonth",     "replaced"};
    if (killAfter > 0) {
        a.push_back("--kill-after");
        a.push_back(std::to_string(killAfter));
    }
    return a;
}

inline std::vector<std::string> recoverArgs(const fs::path &base, int killAfter = 0)
{
    std::vector<std::string> a = {"recover", base.string(), "--finisher", "CloseMonth"};
    if (killAfter > 0) {
        a.push_back("--kill-after");
        a.push_back(std::to_string(killAfter));
    }
    return a;
}

} // namespace basefiles
