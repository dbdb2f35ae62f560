// Helpers of the start-up tests: reshaping a table of the test base into an older or odd
// layout, and reading rows back by field name.
#pragma once

#include "data_fixture.h"

#include "data/base_files/step_hook.h"
#include "data/table_swap.h"
#include "xbase/error.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace startuptest {

namespace fs = std::filesystem;
using Fields = std::vector<xbase::FieldInfo>;

inline std::unique_ptr<xbase::Table> openExclusive(xbase::Environment &env, const fs::path &dbf,
                                                   xbase::CodePage cp = xbase::CodePage::Cp866)
{
    xbase::OpenOptions o;
    o.path = dbf.string();
    o.exclusive = true;
    o.openIndex = false;
    o.codePage = cp;
    return env.open(o);
}

inline Fields fieldsOf(xbase::Environment &env, const fs::path &dbf)
{
    return openExclusive(env, dbf)->fields();
}

inline int indexOf(const Fields &fields, const std::string &name)
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name)
            return int(i);
    return -1;
}

inline void dropField(Fields &fields, const std::string &name)
{
    fields.erase(fields.begin() + indexOf(fields, name));
}

inline void setWidth(Fields &fields, const std::string &name, int width)
{
    fields[size_t(indexOf(fields, name))].length = width;
}

// Rewrites a table with the layout `change` makes of its own, keeping the rows (values of the
// fields both layouts have, memo texts, deleted marks). Its index file is removed, as a table
// from an older program would have one the program does not trust.
inline void reshape(xbase::Environment &env, const fs::path &dbf,
                    const std::function<void(Fields &)> &change,
                    xbase::CodePage cp = xbase::CodePage::Cp866)
{
    const fs::path fresh = dbf.parent_path() / "reshaped.dbf";
    {
        auto old = openExclusive(env, dbf, cp);
        Fields fields = old->fields();
        change(fields);
        env.createTable(fresh.string(), fields, cp);
        auto out = openExclusive(env, fresh, cp);
        for (uint32_t r = 1; r <= old->recCount(); ++r) {
            old->goTo(r);
            out->append();
            for (size_t i = 0; i < out->fields().size(); ++i) {
                const int s = old->fieldIndex(out->fields()[i].name);
                if (s < 0)
                    continue;
                if (out->fields()[i].type == 'M')
                    out->setMemoBytes(int(i), old->memo(s));
                else
                    out->setText(int(i), old->text(s));
            }
            if (old->isDeleted())
                out->remove();
            out->post();
        }
    }
    fs::path stem = dbf;
    stem.replace_extension();
    for (const char *ext : {".dbf", ".DBF", ".fpt", ".FPT", ".cdx", ".CDX"})
        fs::remove(stem.string() + ext);
    fs::rename(fresh, dbf);
    const bool upper = dbf.extension() == ".DBF";
    if (fs::exists(dbf.parent_path() / "reshaped.fpt"))
        fs::rename(dbf.parent_path() / "reshaped.fpt", stem.string() + (upper ? ".FPT" : ".fpt"));
}

// Every record as field name -> text, memo fields by their text; "*" -> "1" for deleted rows.
using Row = std::map<std::string, std::string>;
inline std::vector<Row> readRows(xbase::Environment &env, const fs::path &dbf,
                                 xbase::CodePage cp = xbase::CodePage::Cp866)
{
    auto t = openExclusive(env, dbf, cp);
    std::vector<Row> rows;
    for (uint32_t r = 1; r <= t->recCount(); ++r) {
        t->goTo(r);
        Row row;
        for (size_t i = 0; i < t->fields().size(); ++i) {
            const auto &f = t->fields()[i];
            row[f.name] = f.type == 'M' ? t->memoText(int(i)) : t->text(int(i));
        }
        row["*"] = t->isDeleted() ? "1" : "0";
        rows.push_back(std::move(row));
    }
    return rows;
}

// Writes values into record `recno` (numbers as digits, logicals T/F).
inline void editRow(xbase::Environment &env, const fs::path &dbf, uint32_t recno,
                    const std::map<std::string, std::string> &values, bool deleted = false)
{
    auto t = openExclusive(env, dbf);
    t->goTo(recno);
    t->edit();
    for (const auto &[name, value] : values)
        t->setText(t->fieldIndex(name), value);
    if (deleted)
        t->remove();
    t->post();
}

// The names of the files in a folder that a rebuild may leave behind by mistake.
inline std::vector<std::string> leftovers(const fs::path &folder)
{
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("~upg-", 0) == 0 || name.find(".upgrade") != std::string::npos ||
            name.find(".bak") != std::string::npos)
            out.push_back(name);
    }
    return out;
}

inline std::vector<std::string> names(const Fields &fields)
{
    std::vector<std::string> out;
    for (const auto &f : fields)
        out.push_back(f.name);
    return out;
}

// Runs `work` in a child process that is killed (exit code 42) right after the swap of a
// table rebuild renamed its `renames`-th file; true when it was.
inline bool killedAfterRename(int renames, const std::function<void()> &work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        int renamed = 0;
        data::SetSwapFaultHook([&](const QString &) {
            if (++renamed == renames)
                ::_exit(42);
        });
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 42;
}

// Runs `work` in a child process that is killed (exit code 42) when it passes the named step
// (step_hook.h); true when it was.
inline bool killedAtStep(const QString &step, const std::function<void()> &work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        data::SetStepHook([step](const QString &passed) {
            if (passed == step)
                ::_exit(42);
        });
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 42;
}

} // namespace startuptest
