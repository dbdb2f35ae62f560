// The writer of the kill test: the engine's own writer process, killed at random moments or
// ending itself at a chosen write. It works on a KADRS-shaped table with six tags and a memo,
// and reports on stdout, one line each and flushed, what it finished:
//   kill_writer PATH MODE SEED [STEP kill|tear]
//   "start"                  the table is open
//   "posted <ID>"            an appended row was posted (ID is unique)
//   "memo <ID> <version>"    the row's memo now reads "v<version> ..."
//   "reindexed"              a reindex ended
// Modes:
//   shared, exclusive  appends (seven in ten) and memo edits; an exclusive writer also
//                      reindexes now and then;
//   reindex            reindexes over and over, with a few appends between (exclusive);
//   batch              shared, the appends and edits in write batches of up to twenty; a row
//                      is reported when its post returns, as its record is on disk by then;
//   behind             exclusive with write-behind: what it did is reported only once a
//                      flush (every few dozen rows) wrote it.
// With STEP the writer ends itself (SIGKILL) at a write of a table or memo file: "kill" before
// its STEP-th write; "tear" in the middle of its STEP-th write that crosses a boundary of the
// file's pages, after writing the bytes before the boundary, as a kill there leaves the file.
#include "xbase/error.h"
#include "xbase/file_io.h"
#include "xbase/table.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace xbase;

void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Ends the process at the chosen write (see the head of the file).
void endAtWrite(uint64_t step, bool tear)
{
    static uint64_t writes = 0;
    static const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
    setWriteHook([step, tear](int fd, uint64_t offset, std::string_view bytes) {
        const uint64_t boundary = (offset / page + 1) * page;
        if (tear && offset + bytes.size() <= boundary)
            return; // within one page: a kill cannot cut it
        if (++writes < step)
            return;
        if (tear) [[maybe_unused]]
            ssize_t n = ::pwrite(fd, bytes.data(), boundary - offset, off_t(offset));
        ::raise(SIGKILL);
    });
}

std::string label(unsigned seed, uint64_t n)
{
    return "L" + std::to_string(seed) + "-" + std::to_string(n);
}

class Writer
{
public:
    Writer(Table &t, std::mt19937 &rng, bool reportAtFlush)
        : t_(t), rng_(rng), reportAtFlush_(reportAtFlush)
    {
    }

    void appendRow(const std::string &id)
    {
        t_.append();
        t_.setDate(t_.fieldIndex("DATP"), 2459000 + int32_t(rng_() % 3000));
        t_.setText(t_.fieldIndex("NUMP"), std::to_string(rng_() % 900) + "-к");
        t_.setNumber(t_.fieldIndex("TN"), rng_() % 5000);
        static const char *names[] = {"Иванов Иван", "Ёлкина Анна", "петров", "", "Smith"};
        t_.setText(t_.fieldIndex("FIO"), names[rng_() % 5]);
        t_.setText(t_.fieldIndex("PARENT"), std::to_string(rng_() % 50));
        t_.setText(t_.fieldIndex("ID"), id);
        t_.setText(t_.fieldIndex("MSG"), "v0 " + std::string(rng_() % 200, 'x'));
        t_.post();
        report("posted " + id);
    }

    // A random live row written by a writer gets its memo's version raised by one.
    void editMemo()
    {
        uint32_t n = t_.recCount();
        if (n == 0)
            return;
        t_.goTo(1 + rng_() % n);
        if (t_.eof() || t_.isDeleted())
            return;
        std::string id = t_.text(t_.fieldIndex("ID"));
        id.erase(id.find_last_not_of(' ') + 1);
        if (id.empty())
            return;
        const int msg = t_.fieldIndex("MSG");
        int version = std::atoi(t_.memoText(msg).c_str() + 1) + 1;
        t_.edit();
        t_.setText(msg, "v" + std::to_string(version) + " " + std::string(rng_() % 300, 'y'));
        t_.post();
        report("memo " + id + " " + std::to_string(version));
    }

    // An append (seven in ten) or a memo edit.
    void change(const std::string &id)
    {
        if (rng_() % 10 < 7)
            appendRow(id);
        else
            editMemo();
    }

    void flush()
    {
        t_.flush();
        for (const std::string &line : held_)
            say(line);
        held_.clear();
    }

private:
    void report(const std::string &line)
    {
        if (reportAtFlush_)
            held_.push_back(line);
        else
            say(line);
    }

    Table &t_;
    std::mt19937 &rng_;
    bool reportAtFlush_;
    std::vector<std::string> held_;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 6)
        return 2;
    const std::string path = argv[1], mode = argv[2];
    const unsigned seed = unsigned(std::strtoul(argv[3], nullptr, 10));
    if (argc == 6)
        endAtWrite(std::strtoull(argv[4], nullptr, 10), std::strcmp(argv[5], "tear") == 0);
    std::mt19937 rng(seed);
    try {
        Environment env;
        OpenOptions o;
        o.path = path;
        o.exclusive = mode != "shared" && mode != "batch";
        auto t = env.open(o);
        const bool behind = mode == "behind";
        if (behind)
            t->setWriteBehind(true);
        Writer w(*t, rng, behind);
        say("start");
        for (uint64_t i = 0;; ++i) {
            if (mode == "reindex" ? i % 8 != 7 : (mode == "exclusive" && i % 40 == 39)) {
                t->reindex();
                say("reindexed");
            } else if (mode == "batch") {
                Table::WriteBatch batch(*t);
                for (uint64_t n = 1 + rng() % 20; n > 0; --n, ++i)
                    w.change(label(seed, i));
                batch.finish();
            } else {
                w.change(label(seed, i));
                if (behind && rng() % 40 == 0)
                    w.flush();
            }
        }
    } catch (const Error &e) {
        say(std::string("error ") + e.what());
        return 1;
    }
}
