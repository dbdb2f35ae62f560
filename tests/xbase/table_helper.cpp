// A second workstation for the sharing and crash tests: reads one command per line on stdin,
// answers one line on stdout ("ok ...", or "error <code> <message>").
//   open PATH shared|exclusive   close   edit N   post   lock N   lockfile   delete N
//   append K                     appends K rows, FAM = "<tag>-<i>", with a memo
//   churn SEED                   appends and edits rows with memos until killed
//   swap PATH                    replaces the table by a new one (restructure-style) and back,
//                                over and over, until killed
//   count                        exit
#include "station_helper.h"
#include "xbase/file_io.h"

#include <random>
#include <unistd.h>

using namespace xbase;
using station::env;
using station::reply;
using station::table;

namespace {

void appendRows(int k, const std::string &tag)
{
    int fam = table->fieldIndex("FAM"), note = table->fieldIndex("NOTE");
    for (int i = 0; i < k; ++i) {
        table->append();
        table->setText(fam, tag + "-" + std::to_string(i));
        if (note >= 0)
            table->setText(note, "memo " + tag + "-" + std::to_string(i));
        table->post();
    }
}

[[noreturn]] void churn(unsigned seed)
{
    std::mt19937 rng(seed);
    int fam = table->fieldIndex("FAM"), note = table->fieldIndex("NOTE");
    for (uint64_t i = 0;; ++i) {
        if (rng() % 3 == 0 || table->recCount() == 0) {
            table->append();
            table->setText(fam, "churn-" + std::to_string(i));
        } else {
            table->goTo(rng() % table->recCount() + 1);
            table->edit();
        }
        table->setText(note, std::string(rng() % 300, 'x') + std::to_string(i));
        table->post();
        if (i == 0)
            reply("ok churning");
    }
}

// Builds a new file with one field more and swaps it in, then the other way round.
[[noreturn]] void swapForever(const std::string &path)
{
    reply("ok swapping");
    for (int round = 0;; ++round) {
        std::string fresh = path + ".new";
        std::vector<FieldInfo> fields = {{"FAM", 'C', 0, 20, 0}};
        if (round % 2)
            fields.push_back({"EXTRA", 'N', 0, 5, 0});
        OpenOptions o;
        o.path = path;
        o.exclusive = true;
        std::unique_ptr<Table> old;
        try {
            old = env.open(o); // held throughout, so nobody opens a half-swapped base
        } catch (const Error &) {
            continue;
        }
        ::unlink(fresh.c_str());
        env.createTable(fresh, fields);
        {
            OpenOptions n;
            n.path = fresh;
            n.exclusive = true;
            auto t = env.open(n);
            for (int i = 0; i < 50; ++i) {
                t->append();
                t->setText(0, "row-" + std::to_string(round));
                t->post();
            }
        }
        replaceFiles({{fresh, old->path()}});
        old->close();
    }
}

// The sharing helper's own commands; open, close and exit are the shared ones.
bool handle(const std::string &cmd, std::istream &in)
{
    if (cmd == "edit") {
        uint32_t n;
        in >> n;
        table->goTo(n);
        table->edit();
        reply("ok");
    } else if (cmd == "delete") {
        uint32_t n;
        in >> n;
        table->goTo(n);
        table->remove();
        reply("ok");
    } else if (cmd == "post") {
        table->post();
        reply("ok");
    } else if (cmd == "lock") {
        uint32_t n;
        in >> n;
        reply(table->lockRecord(n) ? "ok"
                                   : "error " + std::to_string(int(ErrorCode::LockConflict)));
    } else if (cmd == "lockfile") {
        reply(table->lockFile() ? "ok" : "error " + std::to_string(int(ErrorCode::LockConflict)));
    } else if (cmd == "append") {
        int k;
        std::string tag;
        in >> k >> tag;
        appendRows(k, tag);
        reply("ok");
    } else if (cmd == "churn") {
        unsigned seed;
        in >> seed;
        churn(seed);
    } else if (cmd == "swap") {
        std::string path;
        in >> path;
        swapForever(path);
    } else if (cmd == "count") {
        reply("ok " + std::to_string(table->recCount()));
    } else {
        return false;
    }
    return true;
}

} // namespace

int main()
{
    return station::serve(1000, handle);
}
