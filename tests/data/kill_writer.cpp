// The writer of the kill test: the engine's own writer process, killed at random moments. It
// works on a KADRS-shaped table with six tags and a memo, and reports on stdout, one line each
// and flushed, what it finished:
//   kill_writer PATH shared|exclusive|reindex SEED
//   "start"                  the table is open
//   "posted <ID>"            an appended row was posted (ID is unique)
//   "memo <ID> <version>"    the row's memo now reads "v<version> ..."
//   "reindexed"              a reindex ended
// Shared and exclusive writers append (seven in ten) and edit memos; an exclusive writer also
// reindexes now and then; a reindex writer reindexes over and over, with a few appends between.
#include "xbase/error.h"
#include "xbase/table.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

using namespace xbase;

void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string label(unsigned seed, uint64_t n)
{
    return "L" + std::to_string(seed) + "-" + std::to_string(n);
}

void appendRow(Table &t, std::mt19937 &rng, const std::string &id)
{
    t.append();
    t.setDate(t.fieldIndex("DATP"), 2459000 + int32_t(rng() % 3000));
    t.setText(t.fieldIndex("NUMP"), std::to_string(rng() % 900) + "-к");
    t.setNumber(t.fieldIndex("TN"), rng() % 5000);
    static const char *names[] = {"Иванов Иван", "Ёлкина Анна", "петров", "", "Smith"};
    t.setText(t.fieldIndex("FIO"), names[rng() % 5]);
    t.setText(t.fieldIndex("PARENT"), std::to_string(rng() % 50));
    t.setText(t.fieldIndex("ID"), id);
    t.setText(t.fieldIndex("MSG"), "v0 " + std::string(rng() % 200, 'x'));
    t.post();
}

// A random live row written by a writer gets its memo's version raised by one.
void editMemo(Table &t, std::mt19937 &rng)
{
    uint32_t n = t.recCount();
    if (n == 0)
        return;
    t.goTo(1 + rng() % n);
    if (t.eof() || t.isDeleted())
        return;
    std::string id = t.text(t.fieldIndex("ID"));
    id.erase(id.find_last_not_of(' ') + 1);
    if (id.empty())
        return;
    const int msg = t.fieldIndex("MSG");
    int version = std::atoi(t.memoText(msg).c_str() + 1) + 1;
    t.edit();
    t.setText(msg, "v" + std::to_string(version) + " " + std::string(rng() % 300, 'y'));
    t.post();
    say("memo " + id + " " + std::to_string(version));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const std::string path = argv[1], mode = argv[2];
    const unsigned seed = unsigned(std::strtoul(argv[3], nullptr, 10));
    std::mt19937 rng(seed);
    try {
        Environment env;
        OpenOptions o;
        o.path = path;
        o.exclusive = mode != "shared";
        auto t = env.open(o);
        say("start");
        for (uint64_t i = 0;; ++i) {
            if (mode == "reindex" ? i % 8 != 7 : (mode == "exclusive" && i % 40 == 39)) {
                t->reindex();
                say("reindexed");
            } else if (rng() % 10 < 7) {
                const std::string id = label(seed, i);
                appendRow(*t, rng, id);
                say("posted " + id);
            } else {
                editMemo(*t, rng);
            }
        }
    } catch (const Error &e) {
        say(std::string("error ") + e.what());
        return 1;
    }
}
