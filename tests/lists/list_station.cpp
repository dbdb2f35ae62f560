// A second workstation for the list and reference-book tests: reads one command per line on stdin
// and answers one line on stdout ("ok ..." or "error <message>"). Tables are opened shared by path
// (without extension, so their index is kept) and stay open until the station ends.
//   append PATH FIELD=VALUE|FIELD=VALUE...   answers "ok <record number>"
//   delete PATH RECNO
//   edit PATH RECNO FIELD=VALUE|FIELD=VALUE...  changes the row, answers "ok"
//   lock PATH RECNO                          holds the record lock
//   hold PATH                                takes the header lock and answers "held"; the
//                                            next line "append FIELD=VALUE|..." appends a row
//                                            under that lock, and the lock goes
//   lockfile PATH                            holds the file lock (nobody else writes)
#include "xbase/environment.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

xbase::Environment env;
std::map<std::string, std::unique_ptr<xbase::Table>> tables;

xbase::Table &table(const std::string &path)
{
    auto &t = tables[path];
    if (!t) {
        xbase::OpenOptions o;
        o.path = path;
        t = env.open(o);
    }
    return *t;
}

// FIELD=VALUE|... of the rest of the line into the row being edited or appended.
void setFields(xbase::Table &t, std::istringstream &in)
{
    std::string pairs;
    std::getline(in >> std::ws, pairs);
    std::istringstream each(pairs);
    std::string pair;
    while (std::getline(each, pair, '|')) {
        const size_t eq = pair.find('=');
        t.setText(t.fieldIndex(pair.substr(0, eq)), pair.substr(eq + 1));
    }
}

std::string append(xbase::Table &t, std::istringstream &in)
{
    t.append();
    setFields(t, in);
    t.post();
    return "ok " + std::to_string(t.recno());
}

// Holds the header lock, as a workstation between its check of a new code and its append, until
// the next command, which runs under it.
std::string hold(xbase::Table &t)
{
    std::string answer = "error no append";
    t.withHeaderLock([&] {
        std::cout << "held" << std::endl;
        std::string next, cmd;
        if (!std::getline(std::cin, next))
            return;
        std::istringstream nextIn(next);
        nextIn >> cmd;
        if (cmd == "append")
            answer = append(t, nextIn);
    });
    return answer;
}

std::string run(const std::string &line)
{
    std::istringstream in(line);
    std::string cmd, path;
    in >> cmd >> path;
    xbase::Table &t = table(path);
    if (cmd == "append")
        return append(t, in);
    if (cmd == "hold")
        return hold(t);
    if (cmd == "lockfile")
        return t.lockFile() ? "ok" : "error locked";
    uint32_t recno = 0;
    in >> recno;
    if (cmd == "delete") {
        t.goTo(recno);
        t.remove();
        return "ok";
    }
    if (cmd == "edit") {
        t.goTo(recno);
        t.edit();
        setFields(t, in);
        t.post();
        return "ok";
    }
    if (cmd == "lock")
        return t.lockRecord(recno) ? "ok" : "error locked";
    return "error unknown command";
}

} // namespace

int main()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        try {
            std::cout << run(line) << std::endl;
        } catch (const std::exception &e) {
            std::cout << "error " << e.what() << std::endl;
        }
    }
    tables.clear();
    return 0;
}
